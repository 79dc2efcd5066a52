// Whole runs of the program in the real window: a random pick searched for
// until a draw matches it, with the progress lines and the report, and the
// closing prompt with its quit test: the close box and a held Q end the
// program, any other key starts the next run on a fresh first screen, and
// keys left over from one run do not reach the next. A search takes a random
// number of draws (millions, typically), so its waits are long but bounded.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "jackpot_app.h"
#include "run_checks.h"
#include "screen_waits.h"
#include "support/screen_report.h"

namespace jackpot::e2e {
namespace {

using RunTest = FirstScreenTest<JackpotTest>;

TEST_F(RunTest, RandomPickIsSearchedForUntilADrawMatchesIt) {
    ASSERT_NO_FATAL_FAILURE(check_lucky_dip_run(app, web_address));
    EXPECT_TRUE(app.running());
}

TEST_F(RunTest, CloseBoxAtTheClosingPromptEndsTheProgramWithStatus0) {
    ASSERT_TRUE(run_to_closing_prompt(app));
    app.close_box();
    EXPECT_TRUE(app.exits_with(0));
}

// The quit test looks at the Q key held down when the wait for a key ends.
class HeldQTest : public RunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HeldQTest, AtTheClosingPromptEndsTheProgramWithStatus0) {
    ASSERT_TRUE(run_to_closing_prompt(app));
    const HeldKeys held(app, GetParam());
    EXPECT_TRUE(app.exits_with(0));
}

INSTANTIATE_TEST_SUITE_P(Keys, HeldQTest, ::testing::Values("q", "shift+q"),
                         [](const auto& info) { return std::string(info.param) == "q" ? "Q" : "ShiftQ"; });

TEST_F(RunTest, AnotherKeyAtTheClosingPromptStartsTheNextRunOnTheSameFirstScreen) {
    const testing::DecodedScreen first = app.screen();
    ASSERT_TRUE(run_to_closing_prompt(app));

    app.type("x");

    ASSERT_TRUE(app.wait_for(choice_screen(web_address)));
    const testing::DecodedScreen second = app.screen();
    for (int row = 1; row <= screen_rows; ++row) {
        for (int column = 1; column <= screen_columns; ++column) {
            const testing::Cell& a = first.cell(row, column);
            const testing::Cell& b = second.cell(row, column);
            ASSERT_TRUE(a.character == b.character && a.foreground == b.foreground && a.background == b.background &&
                        a.cursor_mark == b.cursor_mark)
                << "row " << row << ", column " << column << " differs from the first run's first screen\nfirst:\n"
                << testing::describe_rows(first, 1, screen_rows) << "second:\n"
                << testing::describe_rows(second, 1, screen_rows)
                << "the whole second screen: " << testing::save_failed_screen(second, "differs from the first");
        }
    }
    // The new run takes answers as the first did.
    app.type("q\n");
    EXPECT_TRUE(app.exits_with(0));
}

// Shift, Ctrl, Alt, Caps Lock and Num Lock alone queue nothing, so the
// closing prompt still waits, and the close box that follows is the key it
// takes. Had one of them ended the wait, the next run would have started and
// its choice prompt would drop the close request.
TEST_F(RunTest, ModifierKeysAloneDoNotAnswerTheClosingPrompt) {
    ASSERT_TRUE(run_to_closing_prompt(app));
    // Caps Lock and Num Lock twice each, to leave them as they were.
    for (const char* key :
         {"Shift_L", "Shift_R", "Control_L", "Control_R", "Alt_L", "Caps_Lock", "Caps_Lock", "Num_Lock", "Num_Lock"}) {
        app.key(key);
    }
    app.close_box();
    EXPECT_TRUE(app.exits_with(0));
}

// Keys and clicks that are still queued when a run ends are dropped as the
// next run starts. The program is stopped while they are given, so that they
// all arrive at once.
class LeftOverInputTest : public RunTest {
protected:
    struct Resume {
        JackpotApp& app;
        ~Resume() { app.resume(); }
    };
};

TEST_F(LeftOverInputTest, KeysQueuedBehindTheAnswerToTheClosingPromptDoNotReachTheNextRun) {
    ASSERT_TRUE(run_to_closing_prompt(app));
    {
        app.suspend();
        const Resume resume{app};
        app.type("xn\n");
    }
    ASSERT_TRUE(app.wait_for(choice_screen(web_address)));
    // Had n and Enter reached the choice prompt, the random pick would be
    // searched for; had n alone, it would stand before what is typed now.
    app.type("abc");
    EXPECT_TRUE(app.wait_for(choice_input("abc", 3)));
}

TEST_F(LeftOverInputTest, ACloseBoxClickQueuedBehindTheAnswerToTheClosingPromptIsDropped) {
    ASSERT_TRUE(run_to_closing_prompt(app));
    {
        app.suspend();
        const Resume resume{app};
        app.type("x");
        app.close_box();
    }
    ASSERT_TRUE(app.wait_for(choice_screen(web_address)));
    app.type("abc");
    EXPECT_TRUE(app.wait_for(choice_input("abc", 3)));
    EXPECT_TRUE(app.running());
}

}  // namespace
}  // namespace jackpot::e2e
