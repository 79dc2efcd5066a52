// Whole runs of the program in the real window: a random pick searched for
// until a draw matches it, with the progress lines and the report, and the
// closing prompt with its quit test: the close box and a held Q end the
// program, any other key starts the next run on a fresh first screen, and
// keys left over from one run do not reach the next. A search takes a random
// number of draws (millions, typically), so its waits are long but bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "jackpot_app.h"
#include "screen_waits.h"
#include "support/screen_report.h"

namespace jackpot::e2e {
namespace {

constexpr int lucky_dip_label_length = sizeof lucky_dip_label - 1;

// What the random pick's row shows after its label.
std::string numbers_after_label(const std::string& row_text) {
    return row_text.size() > static_cast<std::size_t>(lucky_dip_label_length) ? row_text.substr(lucky_dip_label_length)
                                                                               : "";
}

// The run's first lines: the title screen, the answer n, the random pick and
// the two empty lines after it. `numbers` as the row shows them after the label.
ScreenTranscript random_pick_lines(const std::string& web_address, const std::string& numbers) {
    ScreenTranscript transcript = answered("n", web_address);
    add_lucky_dip(transcript, numbers);
    return transcript;
}

// What the random pick row shows after its label: six numbers from 1 to 49
// in ascending order, each after one blank. Empty when it does.
std::string lucky_dip_problem(const std::string& numbers_text) {
    static const std::regex six_numbers("( [1-9][0-9]?){6}");
    if (!std::regex_match(numbers_text, six_numbers)) {
        return "the random pick reads \"" + numbers_text + "\", not six numbers each after one blank";
    }
    std::istringstream numbers(numbers_text);
    int previous = 0;
    for (int number = 0; numbers >> number; previous = number) {
        if (number < 1 || number > 49 || number <= previous) {
            return "the random pick \"" + numbers_text + "\" is not six ascending numbers from 1 to 49";
        }
    }
    return "";
}

class RunTest : public JackpotTest {
protected:
    void SetUp() override {
        JackpotTest::SetUp();
        ASSERT_TRUE(wait_for_choice_screen(app));
        web_address = shown_web_address(app);
    }

    // Answers n and waits for the search to end in the closing prompt.
    ::testing::AssertionResult run_to_closing_prompt() {
        app.type("n\n");
        return wait_for_closing_prompt(app);
    }

    std::string web_address;
};

TEST_F(RunTest, RandomPickIsSearchedForUntilADrawMatchesIt) {
    // The random pick, found wherever the search's progress lines have
    // scrolled it by now, with the lines above it. A long search can scroll it
    // off the top before a look at the window catches it; that run is then
    // finished with another key and the next run tried.
    constexpr int attempts = 5;
    std::string lucky_dip_row;
    for (int attempt = 1; attempt <= attempts && lucky_dip_row.empty(); ++attempt) {
        if (attempt > 1) {
            app.type("x");
            ASSERT_TRUE(wait_for_choice_screen(app));
        }
        app.type("n\n");
        bool run_ended = false;
        ASSERT_TRUE(app.wait_for_screen(
            [&](const testing::DecodedScreen& s) {
                for (int row = 1; row <= screen_rows; ++row) {
                    if (s.text(row, 1, lucky_dip_label_length) != lucky_dip_label) continue;
                    const ScreenTranscript lines = random_pick_lines(web_address, numbers_after_label(s.row_text(row)));
                    const int expected_row = lines.row_of(lines.line_count() - 3);
                    ExpectedScreen band = scrolled(lines.screen(), expected_row - row);
                    band.last_row = std::min(row + 2, screen_rows);
                    if (row <= expected_row && matches(s, band)) {
                        lucky_dip_row = s.row_text(row);
                        return true;
                    }
                }
                run_ended = closing_prompt_row(s).has_value();
                return run_ended;
            },
            "the random pick after the answer n", search_wait));
        if (run_ended) {
            ASSERT_TRUE(wait_for_closing_prompt(app));
        }
    }
    ASSERT_FALSE(lucky_dip_row.empty()) << "the random pick scrolled away unseen in " << attempts << " runs";
    EXPECT_EQ(lucky_dip_problem(numbers_after_label(lucky_dip_row)), "");

    ASSERT_TRUE(wait_for_closing_prompt(app));
    const testing::DecodedScreen screen = app.screen();
    const int prompt_row = *closing_prompt_row(screen);

    // The count and the time vary from run to run: their form is checked, and
    // the count decides which progress lines the screen shows.
    static const std::regex count_line(std::string(testing::draws_label) + " ([1-9][0-9]{0,9})");
    static const std::regex time_line(std::string(testing::time_label) +
                                      "( [0-9]\\.[0-9]{2}|[0-9]{2}\\.[0-9]{2}|%[0-9]{3,5}\\.[0-9]{2})" +
                                      testing::time_unit);
    std::smatch count_match;
    const std::string count_text = screen.row_text(prompt_row - 5);
    ASSERT_TRUE(std::regex_match(count_text, count_match, count_line))
        << "row " << prompt_row - 5 << " reads \"" << count_text << "\"\n"
        << screen.dump();
    std::smatch time_match;
    const std::string time_text = screen.row_text(prompt_row - 3);
    ASSERT_TRUE(std::regex_match(time_text, time_match, time_line))
        << "row " << prompt_row - 3 << " reads \"" << time_text << "\"\n"
        << screen.dump();
    const long long draws = std::stoll(count_match[1]);
    ASSERT_LE(draws, 2147483647LL);

    // A progress line after every million draws; the count lies between the
    // last one shown and the next million.
    ScreenTranscript expected = random_pick_lines(web_address, numbers_after_label(lucky_dip_row));
    add_search(expected, draws, time_match[1].str());
    EXPECT_TRUE(shows(screen, expected.screen()));
    EXPECT_TRUE(app.running());
}

TEST_F(RunTest, CloseBoxAtTheClosingPromptEndsTheProgramWithStatus0) {
    ASSERT_TRUE(run_to_closing_prompt());
    app.close_box();
    EXPECT_TRUE(app.exits_with(0));
}

// The quit test looks at the Q key held down when the wait for a key ends.
class HeldQTest : public RunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HeldQTest, AtTheClosingPromptEndsTheProgramWithStatus0) {
    ASSERT_TRUE(run_to_closing_prompt());
    const HeldKeys held(app, GetParam());
    EXPECT_TRUE(app.exits_with(0));
}

INSTANTIATE_TEST_SUITE_P(Keys, HeldQTest, ::testing::Values("q", "shift+q"),
                         [](const auto& info) { return std::string(info.param) == "q" ? "Q" : "ShiftQ"; });

TEST_F(RunTest, AnotherKeyAtTheClosingPromptStartsTheNextRunOnTheSameFirstScreen) {
    const testing::DecodedScreen first = app.screen();
    ASSERT_TRUE(run_to_closing_prompt());

    app.type("x");

    ASSERT_TRUE(app.wait_for(choice_screen(web_address)));
    const testing::DecodedScreen second = app.screen();
    for (int row = 1; row <= screen_rows; ++row) {
        for (int column = 1; column <= screen_columns; ++column) {
            const testing::Cell& a = first.cell(row, column);
            const testing::Cell& b = second.cell(row, column);
            ASSERT_TRUE(a.character == b.character && a.foreground == b.foreground &&
                        a.background == b.background && a.cursor_mark == b.cursor_mark)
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
    ASSERT_TRUE(run_to_closing_prompt());
    // Caps Lock and Num Lock twice each, to leave them as they were.
    for (const char* key : {"Shift_L", "Shift_R", "Control_L", "Control_R", "Alt_L", "Caps_Lock", "Caps_Lock",
                            "Num_Lock", "Num_Lock"}) {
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
    ASSERT_TRUE(run_to_closing_prompt());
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
    ASSERT_TRUE(run_to_closing_prompt());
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
