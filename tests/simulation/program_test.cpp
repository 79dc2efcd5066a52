// Whole runs of the program through the headless screen, with a scripted clock:
// what the user sees at each step, and every way out.
#include <string>
#include <vector>

#include "screen/keyboard/key_queue.h"
#include "screen/keyboard/keys.h"
#include "simulation/draw_generator.h"
#include "support/program_fixture.h"

namespace jackpot::testing {
namespace {

const std::string choice_prompt = "   Use your own numbers (y or n) ?";
const std::string entry_header = "   Please enter 6 numbers (1 to 49) -";

// A clock reading of 1.0093 s seeds the source with the word 5046, whose Lucky
// Dip is matched after about 1.1 million draws; 1.0 s gives the word 5000, whose
// pick takes about 6.4 million. Both are checked against the draws themselves.
constexpr double short_search_reading = 1.0093;
constexpr double long_search_reading = 1.0;

struct LuckyDipOutcome {
    Ticket pick;
    std::int32_t draws;
};

// The pick and the number of draws to match it, straight from the draw
// generator, independently of the search.
LuckyDipOutcome lucky_dip_outcome(double reading) {
    RandomSource source;
    source.seed_random(reading * 5000, 3);
    LuckyDipOutcome outcome{};
    lucky_dip(source, outcome.pick);
    Draw draw{};
    do {
        draw_numbers(source, draw);
        ++outcome.draws;
    } while (draw != outcome.pick);
    return outcome;
}

std::string numbers_text(const Ticket& ticket) {
    std::string text;
    for (std::int32_t number : ticket) {
        text += ' ';
        text += std::to_string(number);
    }
    return text;
}

void expect_colour(const DecodedScreen& shown, int row, int first_column, int last_column, int colour) {
    for (int column = first_column; column <= last_column; ++column) {
        const Cell& cell = shown.cell(row, column);
        if (cell.character != ' ') {
            EXPECT_EQ(cell.foreground, colour) << "row " << row << " column " << column;
        }
    }
}

class RunTest : public ProgramTest {
protected:
    // Starts the program and waits for the first choice prompt.
    void start_at_choice(std::vector<double> readings) {
        clock.set_readings(std::move(readings));
        start_program();
        wait_for_row(14, choice_prompt);
    }

    // From the closing prompt: hold Q and press it, which ends the program.
    void quit_with_q() {
        hold_q(true);
        type("q");
        EXPECT_EQ(wait_exit(), 0);
    }
};

TEST_F(RunTest, LuckyDipRunToItsReport) {
    const LuckyDipOutcome expected = lucky_dip_outcome(short_search_reading);
    ASSERT_GT(expected.draws, 1000000);
    ASSERT_LT(expected.draws, 2000000);
    start_at_choice({short_search_reading, 2.0, 3.5});
    type("n\r");
    const int prompt_row = wait_for_text("Press Q");
    DecodedScreen shown = screen_now();
    const std::vector<std::string> expected_rows = {
        choice_prompt + " n",
        "   'Lucky Dip' = " + numbers_text(expected.pick),
        "",
        "",
        "   1000000 draws",
        "",
        "  Numbers matched - JACKPOT WON!",
        "  Draws until match =  " + std::to_string(expected.draws),
        "",
        "  Time taken =  1.50 seconds",
        "",
        "",
        "  Press Q to quit or any other key to re-run...",
        "",
    };
    EXPECT_EQ(prompt_row, 26);
    EXPECT_EQ(rows_of(shown, 14, 27), expected_rows) << shown.dump();
    expect_colour(shown, 15, 1, 80, 15);
    expect_colour(shown, 18, 1, 80, 15);
    expect_colour(shown, 20, 1, 80, 4);
    expect_colour(shown, 21, 1, 80, 15);
    expect_colour(shown, 23, 1, 80, 21);
    expect_colour(shown, 26, 1, 8, 15);
    expect_colour(shown, 26, 9, 9, 4);
    expect_colour(shown, 26, 10, 80, 15);
    // The closing prompt's line has ended; nothing else is on the screen.
    EXPECT_EQ(get_cursor(screen), (CursorPosition{27, 1}));
    quit_with_q();
}

TEST_F(RunTest, TypedTicketMatchedOnTheFirstDrawReportsOneAndNoProgressLine) {
    // The seed 0 gives the first draw 15 17 27 32 37 48.
    start_at_choice({0.0, 10.0, 10.25});
    type("y\r");
    for (const char* entry : {"48", "15", "37", "17", "32", "27"}) type(std::string(entry) + "\r");
    wait_for_text("Press Q");
    DecodedScreen shown = screen_now();
    const std::vector<std::string> expected_rows = {
        choice_prompt + " y",
        entry_header,
        "",
        "    1: 48",
        "    2: 15",
        "    3: 37",
        "    4: 17",
        "    5: 32",
        "    6: 27",
        "",
        "   15 17 27 32 37 48",
        "",
        "",
        "  Numbers matched - JACKPOT WON!",
        "  Draws until match =  1",
        "",
        "  Time taken =  0.25 seconds",
        "",
        "",
        "  Press Q to quit or any other key to re-run...",
        "",
    };
    // The report has scrolled the screen up by four rows.
    EXPECT_EQ(rows_of(shown, 10, 30), expected_rows) << shown.dump();
    quit_with_q();
}

TEST_F(RunTest, OwnNumbersAreShownSortedAndTheCloseBoxEndsTheSearch) {
    // The close box is clicked as the search reads its start time: the search
    // takes it with its first poll.
    clock.on_reading(2, [this] { queue_key(close_request_code); });
    start_at_choice({long_search_reading});
    type("y\r");
    for (const char* entry : {"49", "1", "25", "7", "33", "12"}) type(std::string(entry) + "\r");
    EXPECT_EQ(wait_exit(), 0);
    DecodedScreen shown = screen_now();
    EXPECT_EQ(shown.row_text(24), "   1 7 12 25 33 49") << shown.dump();
    // Nothing is printed after the ticket: no progress line, no report.
    for (int row = 25; row <= 30; ++row) EXPECT_EQ(shown.row_text(row), "") << shown.dump();
}

struct RejectedEntry {
    const char* name;
    std::vector<std::string> entries;
    bool duplicate;  // else the range message
};

class RejectedEntryTest : public RunTest, public ::testing::WithParamInterface<RejectedEntry> {};

TEST_P(RejectedEntryTest, ShowsItsMessagePairAndAsksForAllSixAgain) {
    const RejectedEntry& c = GetParam();
    start_at_choice({0.0});
    type("y\r");
    for (const std::string& entry : c.entries) type(entry + "\r");
    wait_for_row(26, entry_header);
    DecodedScreen shown = screen_now();
    const std::vector<std::string> message =
        c.duplicate ? std::vector<std::string>{"   Number duplication or non-numbers present!", "   6 unique numbers required."}
                    : std::vector<std::string>{"   Incorrect number range used!", "   Numbers must be in the range 1 to 49."};
    EXPECT_EQ(rows_of(shown, 23, 27), (std::vector<std::string>{"", message[0], message[1], entry_header, ""}))
        << shown.dump();
    expect_colour(shown, 24, 1, 80, 40);
    expect_colour(shown, 25, 1, 80, 15);
    expect_colour(shown, 26, 1, 80, 15);
    // The new entry works: six valid numbers go on to the search.
    for (const char* entry : {"15", "17", "27", "32", "37", "48"}) type(std::string(entry) + "\r");
    wait_for_text("Draws until match =  1");
    quit_with_q();
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RejectedEntryTest,
    ::testing::Values(RejectedEntry{"DuplicateBeforeRange", {"5", "5", "20", "30", "40", "60"}, true},
                      RejectedEntry{"Zero", {"0", "10", "20", "30", "40", "49"}, false},
                      RejectedEntry{"Fifty", {"1", "2", "3", "4", "5", "50"}, false},
                      RejectedEntry{"Negative", {"-7", "2", "3", "4", "5", "6"}, false},
                      RejectedEntry{"TwoEmptyEntries", {"", "", "3", "4", "5", "6"}, true},
                      RejectedEntry{"OneEmptyEntry", {"", "2", "3", "4", "5", "6"}, false},
                      RejectedEntry{"RoundedToTheSameNumber", {"7.5", "8", "3", "4", "5", "6"}, true}),
    [](const ::testing::TestParamInfo<RejectedEntry>& info) { return std::string(info.param.name); });

TEST_F(RunTest, EntriesReadAsNumbersThroughTheItemRules) {
    start_at_choice({0.0});
    type("y\r");
    for (const char* entry : {"&H1F", "12abc", "3 4", "1e1", "+5", "\"6\""}) type(std::string(entry) + "\r");
    wait_for_text("   3 5 6 10 12 31");
    wait_for_text("Press Q");
    quit_with_q();
}

TEST_F(RunTest, RejectedAnswersRepeatThePromptOnTheNextLine) {
    start_at_choice({0.0});
    type("yes\r");
    wait_for_row(15, choice_prompt);
    type("y \r");
    wait_for_row(16, choice_prompt);
    type("\r");
    wait_for_row(17, choice_prompt);
    // The close box has no effect while the prompt waits.
    click_close_box();
    platform.wait_passes(3);
    type("maybe\r");
    wait_for_row(18, choice_prompt);
    EXPECT_EQ(rows_of(screen_now(), 14, 18),
              (std::vector<std::string>{choice_prompt + " yes", choice_prompt + " y", choice_prompt,
                                        choice_prompt + " maybe", choice_prompt}));
    type("Q\r");
    EXPECT_EQ(wait_exit(), 0);
    // Nothing more is printed on the way out.
    EXPECT_EQ(screen_now().row_text(19), "");
}

TEST_F(RunTest, AcceptedSpellingsOfYes) {
    start_at_choice({0.0});
    for (const char* answer : {"Y", "  y", "y,n", "\"y\""}) {
        SCOPED_TRACE(answer);
        type(std::string(answer) + "\r");
        wait_for_row(15, entry_header);
        for (const char* entry : {"15", "17", "27", "32", "37", "48"}) type(std::string(entry) + "\r");
        wait_for_text("Press Q");
        // Any key other than a held Q starts the next run on a clean screen.
        type("x");
        wait_for_row(14, choice_prompt);
    }
    type("q\r");
    EXPECT_EQ(wait_exit(), 0);
}

TEST_F(RunTest, CapitalNGivesALuckyDip) {
    start_at_choice({short_search_reading, 1.0, 1.0});
    type("N\r");
    wait_for_row(15, "   'Lucky Dip' = " + numbers_text(lucky_dip_outcome(short_search_reading).pick));
    wait_for_text("Press Q");
    quit_with_q();
}

TEST_F(RunTest, AnotherKeyStartsTheNextRunOnABlankScreenWithTheSameTitle) {
    start_at_choice({0.0});
    const std::vector<std::string> first_screen = rows_of(screen_now(), 1, 30);
    type("y\r");
    for (const char* entry : {"15", "17", "27", "32", "37", "48"}) type(std::string(entry) + "\r");
    wait_for_text("Press Q");
    type("x");
    wait_for_row(14, choice_prompt);
    EXPECT_EQ(rows_of(screen_now(), 1, 30), first_screen);
    type("q\r");
    EXPECT_EQ(wait_exit(), 0);
}

// Each run seeds the random source from its own first clock reading: the
// second run's Lucky Dip is the one of its reading, not the continuation of
// the first run's sequence.
TEST_F(RunTest, EveryRunReseedsFromItsOwnClockReading) {
    // Readings: run 1 starts, its search starts and ends; run 2 starts, and
    // its search is ended by the close box as it reads its start time.
    clock.on_reading(5, [this] { queue_key(close_request_code); });
    start_at_choice({short_search_reading, 2.0, 3.5, long_search_reading});
    type("n\r");
    wait_for_row(15, "   'Lucky Dip' = " + numbers_text(lucky_dip_outcome(short_search_reading).pick));
    wait_for_text("Press Q");
    type("x");
    wait_for_row(14, choice_prompt);
    type("n\r");
    wait_for_row(15, "   'Lucky Dip' = " + numbers_text(lucky_dip_outcome(long_search_reading).pick));
    EXPECT_EQ(wait_exit(), 0);
}

TEST_F(RunTest, QuickTapOfQCountsAsAnyOtherKey) {
    start_at_choice({0.0});
    type("y\r");
    for (const char* entry : {"15", "17", "27", "32", "37", "48"}) type(std::string(entry) + "\r");
    wait_for_text("Press Q");
    type("q");  // typed, but not held when the wait ends
    wait_for_row(14, choice_prompt);
    type("q\r");
    EXPECT_EQ(wait_exit(), 0);
}

TEST_F(RunTest, CloseBoxAtTheClosingPromptEnds) {
    start_at_choice({0.0});
    type("y\r");
    for (const char* entry : {"15", "17", "27", "32", "37", "48"}) type(std::string(entry) + "\r");
    wait_for_text("Press Q");
    click_close_box();
    EXPECT_EQ(wait_exit(), 0);
}

// Ctrl+Alt+F4 is the close request typed on the keyboard: it ends the search
// and the closing prompt as the close box does.
void press_ctrl_alt_f4(HeadlessPlatform& platform) {
    RawEvent f4;
    f4.kind = RawEventKind::key_down;
    f4.key_position = HidKey::f4;
    f4.modifiers = modifier_ctrl | modifier_alt;
    platform.push_event(f4);
}

TEST_F(RunTest, CtrlAltF4DuringTheSearchEndsTheProgram) {
    // Pressed as the search reads its start time, and queued before it goes on.
    clock.on_reading(2, [this] {
        press_ctrl_alt_f4(platform);
        platform.wait_passes(2);
    });
    start_at_choice({long_search_reading});
    type("n\r");
    EXPECT_EQ(wait_exit(), 0);
    EXPECT_EQ(screen_now().row_text(18), "");  // no progress line, no report
}

TEST_F(RunTest, CtrlAltF4AtTheClosingPromptEndsTheProgram) {
    start_at_choice({0.0});
    type("y\r");
    for (const char* entry : {"15", "17", "27", "32", "37", "48"}) type(std::string(entry) + "\r");
    wait_for_text("Press Q");
    press_ctrl_alt_f4(platform);
    EXPECT_EQ(wait_exit(), 0);
}

TEST_F(RunTest, KeysLeftAtTheEndOfARunAndAQueuedCloseRequestAreDropped) {
    start_at_choice({0.0});
    type("y\r");
    for (const char* entry : {"15", "17", "27", "32", "37", "48"}) type(std::string(entry) + "\r");
    wait_for_text("Press Q");
    {
        // Three keys at once: the first answers the closing prompt; the second
        // and the close request are still queued when the next run starts.
        ScreenLock hold(screen);
        screen.key_queue.put_key('x');
        screen.key_queue.put_key('q');
        screen.key_queue.put_key(close_request_code);
    }
    wait_for_row(14, choice_prompt);
    wait_queue_empty();
    type("n\r");
    // The new run goes on: the queued q did not answer its prompt.
    wait_for_row(14, choice_prompt + " n");
    click_close_box();
    EXPECT_EQ(wait_exit(), 0);
}

TEST_F(RunTest, KeysTypedDuringTheSearchAreTakenAndHaveNoEffect) {
    const LuckyDipOutcome expected = lucky_dip_outcome(long_search_reading);
    // Two keys arrive as the search reads its start time.
    clock.on_reading(2, [this] {
        queue_key('a');
        queue_key('b');
    });
    start_at_choice({long_search_reading});
    type("n\r");
    wait_for_text("Draws until match =  " + std::to_string(expected.draws));
    wait_for_text("Press Q");
    // The search took both keys; the closing prompt still waits for one.
    EXPECT_FALSE(screen.key_queue.maybe_waiting());
    platform.wait_passes(3);
    EXPECT_FALSE(program_ended());
    quit_with_q();
}

struct TimeCase {
    double start;
    double end;
    const char* shown;
};

class ReportedTimeTest : public RunTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(ReportedTimeTest, IsTheSinglePrecisionDifferenceOfTheReadings) {
    const TimeCase& c = GetParam();
    start_at_choice({0.0, c.start, c.end});
    type("y\r");
    for (const char* entry : {"15", "17", "27", "32", "37", "48"}) type(std::string(entry) + "\r");
    wait_for_text(std::string("Time taken = ") + c.shown + " seconds");
    quit_with_q();
}

INSTANTIATE_TEST_SUITE_P(
    Readings, ReportedTimeTest,
    ::testing::Values(
        // Near 5,000,000 s a single-precision reading is a multiple of 0.5 s.
        TimeCase{5000000.3, 5000001.1, " 0.50"}, TimeCase{5000000.0, 5000000.2, " 0.00"},
        TimeCase{100.0, 101.234, " 1.23"}, TimeCase{0.0, 99.995, "%100.00"}, TimeCase{3.5, 2.0, "-1.50"}));

}  // namespace
}  // namespace jackpot::testing
