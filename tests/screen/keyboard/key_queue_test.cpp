// The key queue seen from the program thread: poll_key, take_key, key_waiting,
// wait_key and key_is_down on an opened headless screen, with codes put into the
// queue as the window thread puts them (under the screen lock) or through its
// window events.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "base/keys.h"
#include "screen/keyboard/key_queue.h"
#include "screen/window/key_reading.h"
#include "support/expected_keys.h"
#include "support/screen_fixture.h"

namespace jackpot::testing {
namespace {

class KeyQueueTest : public ScreenTest {
protected:
    // Puts codes as the window thread does: under the screen lock.
    void put(std::initializer_list<std::int32_t> codes) {
        ScreenLock hold(screen);
        for (std::int32_t code : codes) screen.key_queue.put_key(code);
    }

    void click_close_box() {
        RawEvent event;
        event.kind = RawEventKind::close_box;
        platform.push_event(event);
    }

    // True when the wait has not ended within a while.
    static bool still_waiting(std::future<void>& wait) {
        return wait.wait_for(std::chrono::milliseconds(200)) == std::future_status::timeout;
    }

    std::future<void> start_wait_key() {
        return std::async(std::launch::async, [this] { wait_key(screen); });
    }
};

TEST(KeyStringTest, CodesBecomeTheirKeyStrings) {
    EXPECT_EQ(make_key_string(0), "");
    EXPECT_EQ(make_key_string('a'), "a");
    EXPECT_EQ(make_key_string(13), "\r");
    EXPECT_EQ(make_key_string(255), "\xff");
    EXPECT_EQ(make_key_string(extended_key(';')), "\xff;");
    EXPECT_EQ(make_key_string(extended_key(15)), std::string("\xff\x0f"));
    EXPECT_EQ(make_key_string(extended_key(224)), "\xff\xe0");
    EXPECT_EQ(make_key_string(expected_key::close_request), close_request_keys);
    EXPECT_EQ(std::string(close_request), std::string("\xff"
                                                      "k"));
}

TEST_F(KeyQueueTest, EmptyQueueGivesTheEmptyString) {
    EXPECT_EQ(poll_key(screen), "");
    EXPECT_EQ(take_key(screen), 0);
    EXPECT_FALSE(key_waiting(screen));
}

TEST_F(KeyQueueTest, KeysComeOutOldestFirstAsKeyStrings) {
    put({'y', expected_key::up, expected_key::enter});
    EXPECT_TRUE(key_waiting(screen));
    EXPECT_TRUE(key_waiting(screen));  // asking removes nothing
    EXPECT_EQ(poll_key(screen), "y");
    EXPECT_EQ(poll_key(screen), "\xffH");
    EXPECT_EQ(take_key(screen), expected_key::enter);
    EXPECT_FALSE(key_waiting(screen));
    EXPECT_EQ(poll_key(screen), "");
}

TEST_F(KeyQueueTest, SixteenUnreadKeysYieldTheLastFifteenOldestFirst) {
    std::string typed;
    {
        ScreenLock hold(screen);
        for (char c = 'a'; c < 'a' + 16; ++c) {
            screen.key_queue.put_key(c);
            typed.push_back(c);
        }
    }
    std::string read;
    for (std::string key = poll_key(screen); !key.empty(); key = poll_key(screen)) read += key;
    EXPECT_EQ(read, typed.substr(1));
}

TEST_F(KeyQueueTest, QueueKeepsWorkingAcrossTheRingsEnd) {
    // Forty keys, read a few at a time: the indexes wrap round the 16 slots.
    std::string read;
    for (int round = 0; round < 10; ++round) {
        put({'a' + round, 'b' + round, 'c' + round, 'd' + round});
        for (std::string key = poll_key(screen); !key.empty(); key = poll_key(screen)) read += key;
    }
    std::string expected;
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < 4; ++i) expected.push_back(static_cast<char>('a' + round + i));
    }
    EXPECT_EQ(read, expected);
}

TEST_F(KeyQueueTest, WaitKeyReturnsAtOnceForAKeyQueuedAfterTheLastTake) {
    EXPECT_EQ(poll_key(screen), "");
    put({'x'});
    wait_key(screen);
    // The key that ended the wait is still there.
    EXPECT_TRUE(key_waiting(screen));
    EXPECT_EQ(poll_key(screen), "x");
}

TEST_F(KeyQueueTest, CloseRequestEndsWaitKeyAfterOlderKeys) {
    // Two keys; taking the first clears the arrival, so the second, older than
    // the take, does not end the wait.
    put({'a', 'b'});
    EXPECT_EQ(poll_key(screen), "a");
    std::future<void> wait = start_wait_key();
    EXPECT_TRUE(still_waiting(wait));

    click_close_box();
    wait.get();
    EXPECT_EQ(poll_key(screen), "b");
    EXPECT_EQ(poll_key(screen), close_request_keys);
    EXPECT_EQ(poll_key(screen), "");
}

TEST_F(KeyQueueTest, WaitKeyConsumesTheArrival) {
    put({'a'});
    wait_key(screen);
    // The same key does not end a second wait; a new one does.
    std::future<void> wait = start_wait_key();
    EXPECT_TRUE(still_waiting(wait));
    put({'b'});
    wait.get();
    EXPECT_EQ(poll_key(screen), "a");
    EXPECT_EQ(poll_key(screen), "b");
}

TEST_F(KeyQueueTest, TakingFromAnEmptyQueueClearsTheArrival) {
    // The arrival flag set on an empty queue: a take that finds no code
    // still clears it, so a following wait waits for a new key.
    {
        ScreenLock hold(screen);
        ASSERT_TRUE(screen.key_queue.empty_locked());
        screen.key_queue.key_arrived = true;
    }
    EXPECT_EQ(take_key(screen), 0);
    {
        ScreenLock hold(screen);
        EXPECT_FALSE(screen.key_queue.key_arrived);
    }
    std::future<void> wait = start_wait_key();
    EXPECT_TRUE(still_waiting(wait));
    click_close_box();
    wait.get();
    EXPECT_EQ(poll_key(screen), close_request_keys);
}

TEST_F(KeyQueueTest, KeyIsDownReadsTheHeldKeyTable) {
    // The window thread refreshes the table every pass while the window is
    // active; make it inactive so that the flags set here stay.
    RawEvent inactive;
    inactive.kind = RawEventKind::deactivated;
    platform.push_event(inactive);
    platform.wait_passes();
    {
        ScreenLock hold(screen);
        screen.key_state[set1::q] = 1;
        screen.key_state[127] = 1;
        screen.key_state[0] = 1;
    }
    EXPECT_EQ(key_is_down(screen, set1::q), -1);
    EXPECT_EQ(key_is_down(screen, 127), -1);
    EXPECT_EQ(key_is_down(screen, 0), -1);
    EXPECT_EQ(key_is_down(screen, 17), 0);
    EXPECT_EQ(key_is_down(screen, -1), 0);
    EXPECT_EQ(key_is_down(screen, 128), 0);
    EXPECT_EQ(key_is_down(screen, 1 << 30), 0);
}

TEST(KeyQueueWithoutWindowTest, KeyIsDownGivesZeroWithoutAWindow) {
    HeadlessPlatform platform(true);
    Screen screen(platform);
    open_program_screen(screen);
    ASSERT_FALSE(screen.has_window());
    screen.key_state[set1::q] = 1;
    EXPECT_EQ(key_is_down(screen, set1::q), 0);
}

TEST_F(KeyQueueTest, KeysTypedWhileTheProgramPollsArriveInOrder) {
    // The window thread queues typed keys while the program thread polls
    // without pause, as the search loop does. Batches stay below the queue's
    // capacity, so nothing is lost.
    constexpr int batches = 30;
    constexpr int batch_size = 10;
    std::future<std::string> reader = std::async(std::launch::async, [this] {
        std::string read;
        while (read.size() < static_cast<std::size_t>(batches * batch_size)) read += poll_key(screen);
        return read;
    });
    std::string typed;
    for (int batch = 0; batch < batches; ++batch) {
        for (int i = 0; i < batch_size; ++i) {
            const char c = static_cast<char>('a' + (batch + i) % 26);
            RawEvent event;
            event.kind = RawEventKind::text;
            event.text = std::string(1, c);
            platform.push_event(event);
            typed.push_back(c);
        }
        platform.wait_passes();
        while (key_waiting(screen)) std::this_thread::yield();
    }
    EXPECT_EQ(reader.get(), typed);
}

}  // namespace
}  // namespace jackpot::testing
