// Whole runs of the program on the headless platform, with a scripted clock and
// an exit that the test observes. The program runs on a thread of its own, as
// the program thread; the test acts as the user: it waits for what the screen
// shows and types keys into the key queue.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "random/random_source.h"
#include "screen/window/screen.h"
#include "search/search_pool.h"
#include "simulation/clock.h"
#include "simulation/program.h"
#include "support/doubles/headless_platform.h"
#include "support/doubles/screen_decoder.h"
#include "support/doubles/scripted_clock.h"
#include "support/expected_screen.h"

namespace jackpot::testing {

class ProgramTest : public ::testing::Test {
protected:
    ~ProgramTest() override;

    // Starts run_program on its own thread.
    void start_program();
    // Waits until the program has ended and returns its exit status. A program
    // still running after the timeout fails the test process at once, with the
    // screen, rather than hang.
    int wait_exit(std::chrono::seconds timeout = std::chrono::seconds(30));
    bool program_ended() const { return exit_status_.load() >= 0; }

    // Waits until predicate holds for the decoded screen; gives up with the
    // screen after the timeout (fatal, as above).
    void wait_for(const std::function<bool(const DecodedScreen&)>& predicate, const std::string& what,
                  std::chrono::seconds timeout = std::chrono::seconds(30));
    // Until the screen shows `expected`; gives up with the difference.
    void wait_for(const ExpectedScreen& expected, std::chrono::seconds timeout = std::chrono::seconds(30));
    // Until row `row` reads `text` from column 1 and blanks after it.
    void wait_for_row(int row, const std::string& text);
    // Waits until some row shows text, and returns that row.
    int wait_for_text(const std::string& text);
    // Until the closing prompt is on the screen, the whole of it; returns its row.
    int wait_for_closing_prompt();

    // Types the bytes as key codes, one at a time, each once the queue is empty.
    void type(const std::string& bytes);
    // Queues one key code without waiting.
    void queue_key(std::int32_t code);
    // The key queue is empty (the program has taken every key).
    void wait_queue_empty();
    void click_close_box();
    void hold_q(bool held);

    DecodedScreen screen_now() { return decode_screen(screen); }
    // Ends the test process at once with `why`, the screen, and the file the
    // whole screen is written to.
    [[noreturn]] void fail_hard(const std::string& why);

    HeadlessPlatform platform;
    Screen screen{platform};
    ScriptedClock clock;
    RandomSource random;
    // The search on four threads, as on a machine of several cores.
    SearchPool search_pool_{4};
    Program program{screen, random, clock, &exit_by_throwing};

private:
    static void exit_by_throwing(int status);
    std::thread program_thread_;
    std::atomic<int> exit_status_{-1};
};

}  // namespace jackpot::testing
