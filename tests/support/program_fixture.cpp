/*
 * Runs the program on a thread of its own and lets a test drive it as the user would. The exit
 * callback throws ProgramExit, which the thread catches to store the status in an atomic that
 * program_ended reads. Every wait polls the decoded screen until its condition holds, the program
 * ends or time runs out. Any failed wait goes through fail_hard, which saves the screen, prints it
 * and ends the process, because a program thread still running cannot be joined. Keys go into the
 * screen's key queue under its lock, each one only once the queue has drained.
 */
#include "support/program_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "screen/keyboard/key_queue.h"
#include "support/bounded_wait.h"
#include "support/program_screens.h"
#include "support/screen_report.h"

namespace jackpot::testing {

namespace {

// Carries the status that run_program passed to its exit callback out to the catch in
// start_program's thread.
struct ProgramExit {
    int status;
};

}  // namespace

// Throwing unwinds run_program from wherever it asked to exit, so the thread's function returns
// instead of the process ending.
void ProgramTest::exit_by_throwing(int status) { throw ProgramExit{status}; }

// A thread that is still joinable here was started but never joined by wait_exit. Destroying it
// unjoined would call std::terminate, and joining a program that is still running would hang, so a
// running program fails the process first.
ProgramTest::~ProgramTest() {
    if (program_thread_.joinable()) {
        if (!program_ended()) fail_hard("the program was still running at the end of the test");
        program_thread_.join();
    }
}

void ProgramTest::start_program() {
    // The search runs on several threads, as on a machine of several cores:
    // the runs show the same screens, and the close request during the search
    // ends the program once the other threads have left the search.
    program.search_pool = &search_pool_;
    // The lambda captures this, so the fixture must outlive the thread; the destructor's join
    // makes sure it does.
    program_thread_ = std::thread([this] {
        try {
            run_program(program);
        } catch (const ProgramExit& exit) {
            exit_status_ = exit.status;
        }
    });
}

// Polls every 5 ms; past the timeout fail_hard does not return.
int ProgramTest::wait_exit(std::chrono::seconds timeout) {
    if (!wait_until([this] { return program_ended(); }, timeout, std::chrono::milliseconds(5))) {
        fail_hard("the program did not end");
    }
    // The thread has already stored its status, so this join only waits for it to return.
    program_thread_.join();
    return exit_status_;
}

// std::_Exit skips destructors, so the still-joinable program thread is never destroyed. It may
// also leave streams unflushed, which is why stderr is flushed first.
void ProgramTest::fail_hard(const std::string& why) {
    // The program thread cannot be stopped from outside; end the test process
    // with what the screen shows instead of hanging.
    const DecodedScreen shown = screen_now();
    const std::string file = save_failed_screen(shown, why);
    std::fprintf(stderr, "%s\nthe screen shows:\n%sthe whole screen: %s\n", why.c_str(),
                 describe_rows(shown, 1, screen_rows).c_str(), file.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// fail_hard never returns, so neither failing case falls through to the next.
void ProgramTest::wait_for(const std::function<bool(const DecodedScreen&)>& predicate, const std::string& what,
                           std::chrono::seconds timeout) {
    switch (wait_until([&] { return predicate(screen_now()); }, [this] { return program_ended(); }, timeout,
                       std::chrono::milliseconds(5))) {
    case WaitEnd::condition_met:
        return;
    case WaitEnd::stopped:
        fail_hard("the program ended while waiting for " + what);
    case WaitEnd::timed_out:
        fail_hard("timed out waiting for " + what);
    }
}

// differs keeps the difference found on the most recent look, so the failure message describes the
// last screen that was compared.
void ProgramTest::wait_for(const ExpectedScreen& expected, std::chrono::seconds timeout) {
    std::optional<std::string> differs;
    const WaitEnd end = wait_until(
        [&] {
            differs = difference(screen_now(), expected);
            return !differs;
        },
        [this] { return program_ended(); }, timeout, std::chrono::milliseconds(5));
    if (end == WaitEnd::condition_met) return;
    fail_hard(std::string(end == WaitEnd::stopped ? "the program ended" : "timed out") +
              " waiting for the expected screen; the last screen looked at differs at " + *differs);
}

// Pads to all 80 columns, so the blanks after the text must match too. For example, "abc" gets 77
// blanks; a text of 80 or more gets none, and std::min keeps the count from going negative.
void ProgramTest::wait_for_row(int row, const std::string& text) {
    const std::string padded =
        text + std::string(screen_columns - std::min<std::size_t>(text.size(), screen_columns), ' ');
    wait_for([&](const DecodedScreen& shown) { return shown.text(row, 1, screen_columns) == padded; },
             "row " + std::to_string(row) + " to show \"" + text + "\"");
}

// 0 means the prompt was not found, because closing_prompt_row only gives rows from 1 to 30.
int ProgramTest::wait_for_closing_prompt() {
    int row = 0;
    wait_for(
        [&](const DecodedScreen& shown) {
            row = closing_prompt_row(shown).value_or(0);
            return row > 0;
        },
        "the closing prompt");
    return row;
}

// Rows are searched one at a time from the top, so the first row holding the text wins, and text
// split across a wrap is not found.
int ProgramTest::wait_for_text(const std::string& text) {
    int found = 0;
    wait_for(
        [&](const DecodedScreen& shown) {
            for (int row = 1; row <= 30; ++row) {
                if (shown.row_text(row).find(text) != std::string::npos) {
                    found = row;
                    return true;
                }
            }
            return false;
        },
        "\"" + text + "\"");
    return found;
}

// Polls every 2 ms for up to 30 s; a wait that ends because the program stopped counts as success
// here.
void ProgramTest::wait_queue_empty() {
    // A program that has ended takes no more keys; that is no failure here.
    if (wait_until([this] { return !screen.key_maybe_waiting(); }, [this] { return program_ended(); },
                   std::chrono::seconds(30), std::chrono::milliseconds(2)) == WaitEnd::timed_out) {
        fail_hard("the program took no key");
    }
}

// Each key goes into a queue the program has emptied, and the last wait returns only once the
// final key is taken or the program has ended. The uint8_t cast keeps bytes above 127 as codes 128
// to 255 rather than negative numbers.
void ProgramTest::type(const std::string& bytes) {
    for (char byte : bytes) {
        wait_queue_empty();
        queue_key(static_cast<std::uint8_t>(byte));
    }
    wait_queue_empty();
}

// The lock keeps the program thread from reading the queue while the key is being put in.
void ProgramTest::queue_key(std::int32_t code) {
    ScreenLock hold(screen);
    screen.key_queue.put_key(code);
}

// The close box goes through the platform's event queue, not the key queue.
void ProgramTest::click_close_box() {
    RawEvent event;
    event.kind = RawEventKind::close_box;
    platform.push_event(event);
}

// Waiting two passes lets the window thread make a whole pass with the new key state before the
// test goes on.
void ProgramTest::hold_q(bool held) {
    platform.set_key_held(HidKey::q, held);
    platform.wait_passes(2);
}

}  // namespace jackpot::testing
