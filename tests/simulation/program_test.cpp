// Whole runs of the program through the headless screen, with a scripted clock:
// what the user sees at each step, and every way out.
#include <string>
#include <vector>

#include "base/keys.h"
#include "screen/keyboard/key_queue.h"
#include "search/draw_generator.h"
#include "support/expected_keys.h"
#include "support/program_fixture.h"
#include "support/program_screens.h"

namespace jackpot::testing {
namespace {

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
    outcome.pick = lucky_dip(source);
    Draw draw{};
    do {
        draw_numbers(source, draw);
        ++outcome.draws;
    } while (draw != outcome.pick);
    return outcome;
}

// The seed 0 gives the first draw 15 17 27 32 37 48: these entries match it at
// once.
const std::vector<std::string> first_draw_entries = {"15", "17", "27", "32", "37", "48"};

class RunTest : public ProgramTest {
protected:
    // Starts the program and waits for the first screen of the run.
    void start_at_choice(std::vector<double> readings) {
        clock.set_readings(std::move(readings));
        start_program();
        wait_for(choice_screen());
    }

    // Types each entry at its number prompt, with Enter.
    void type_entries(const std::vector<std::string>& entries) {
        for (const std::string& entry : entries) type(entry + "\r");
    }

    // From the choice prompt: y, the entries, and the search until the
    // closing prompt.
    void run_own_numbers(const std::vector<std::string>& entries = first_draw_entries) {
        type("y\r");
        type_entries(entries);
        wait_for_closing_prompt();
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
    EXPECT_EQ(wait_for_closing_prompt(), 26);
    ScreenTranscript run = answered("n");
    add_lucky_dip(run, shown_numbers(expected.pick));
    add_search(run, expected.draws, " 1.50");
    // The closing prompt's line has ended; nothing else is on the screen.
    EXPECT_TRUE(shows(screen_now(), run.screen()));
    EXPECT_EQ(get_cursor(screen), (CursorPosition{27, 1}));
    // The report is handed to a screen reader to be spoken whole, as it shows.
    platform.wait_passes(2);
    EXPECT_EQ(platform.announcements(),
              (std::vector<std::string>{
                  "Numbers matched - JACKPOT WON!\nDraws until match =  " + std::to_string(expected.draws) +
                  "\nTime taken =  1.50 seconds\nPress Q to quit or any other key to re-run..."}));
    quit_with_q();
}

TEST_F(RunTest, TypedTicketMatchedOnTheFirstDrawReportsOneAndNoProgressLine) {
    const std::vector<std::string> entries = {"48", "15", "37", "17", "32", "27"};
    start_at_choice({0.0, 10.0, 10.25});
    run_own_numbers(entries);
    ScreenTranscript run = answered("y");
    add_number_entry(run, entries);
    add_ticket(run, shown_numbers({15, 17, 27, 32, 37, 48}));
    add_search(run, 1, " 0.25");
    // The report has scrolled the screen up by four rows.
    EXPECT_EQ(run.row_of(0), -3);
    EXPECT_TRUE(shows(screen_now(), run.screen()));
    quit_with_q();
}

TEST_F(RunTest, OwnNumbersAreShownSortedAndTheCloseBoxEndsTheSearch) {
    // The close box is clicked as the search reads its start time: the search
    // takes it with its first poll.
    clock.on_reading(2, [this] { queue_key(expected_key::close_request); });
    start_at_choice({long_search_reading});
    const std::vector<std::string> entries = {"49", "1", "25", "7", "33", "12"};
    type("y\r");
    type_entries(entries);
    EXPECT_EQ(wait_exit(), 0);
    // Nothing is printed after the ticket: no progress line, no report.
    ScreenTranscript run = answered("y");
    add_number_entry(run, entries);
    add_ticket(run, shown_numbers({1, 7, 12, 25, 33, 49}));
    EXPECT_TRUE(shows(screen_now(), run.screen()));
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
    type_entries(c.entries);
    ScreenTranscript run = answered("y");
    add_number_entry(run, c.entries);
    add_rejection(run, c.duplicate ? duplicate_message : range_message);
    wait_for(run.screen(number_input_column));
    // Both lines of the message are handed to a screen reader to be spoken
    // whole.
    platform.wait_passes(2);
    EXPECT_EQ(
        platform.announcements(),
        std::vector<std::string>{c.duplicate ? "Number duplication or non-numbers present!\n6 unique numbers required."
                                             : "Incorrect number range used!\nNumbers must be in the range 1 to 49."});
    // The new entry works: six valid numbers go on to the search.
    type_entries(first_draw_entries);
    wait_for_text(draws_line(1));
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
    type_entries({"&H1F", "12abc", "3 4", "1e1", "+5", "\"6\""});
    wait_for_text("   3 5 6 10 12 31");
    wait_for_closing_prompt();
    quit_with_q();
}

TEST_F(RunTest, RejectedAnswersRepeatThePromptOnTheNextLine) {
    // The choice prompt after each rejected answer, and the last answer typed.
    const auto answers = [](const std::string& last) {
        ScreenTranscript run = answered("yes");
        run.line(1, choice_prompt_text + std::string("y "));
        run.line(1, choice_prompt_text);
        run.line(1, choice_prompt_text + std::string("maybe"));
        run.line(1, choice_prompt_text + last);
        return run;
    };
    start_at_choice({0.0});
    type("yes\r");
    wait_for_row(15, choice_prompt_text);
    type("y \r");
    wait_for_row(16, choice_prompt_text);
    type("\r");
    wait_for_row(17, choice_prompt_text);
    // The close box has no effect while the prompt waits.
    click_close_box();
    platform.wait_passes(3);
    type("maybe\r");
    wait_for(answers("").screen(choice_input_column));
    type("Q\r");
    EXPECT_EQ(wait_exit(), 0);
    // Nothing more is printed on the way out.
    EXPECT_TRUE(shows(screen_now(), answers("Q").screen()));
}

TEST_F(RunTest, AcceptedSpellingsOfYes) {
    start_at_choice({0.0});
    for (const char* answer : {"Y", "  y", "y,n", "\"y\""}) {
        SCOPED_TRACE(answer);
        type(std::string(answer) + "\r");
        wait_for_row(15, entry_header_text);
        type_entries(first_draw_entries);
        wait_for_closing_prompt();
        // Any key other than a held Q starts the next run on a clean screen.
        type("x");
        wait_for(choice_screen());
    }
    type("q\r");
    EXPECT_EQ(wait_exit(), 0);
}

TEST_F(RunTest, CapitalNGivesALuckyDip) {
    start_at_choice({short_search_reading, 1.0, 1.0});
    type("N\r");
    wait_for_row(15, lucky_dip_label + shown_numbers(lucky_dip_outcome(short_search_reading).pick));
    wait_for_closing_prompt();
    quit_with_q();
}

TEST_F(RunTest, AnotherKeyStartsTheNextRunOnABlankScreenWithTheSameTitle) {
    start_at_choice({0.0});
    run_own_numbers();
    type("x");
    // The same first screen as the first run's (start_at_choice waited for it).
    wait_for(choice_screen());
    type("q\r");
    EXPECT_EQ(wait_exit(), 0);
}

// Each run seeds the random source from its own first clock reading: the
// second run's Lucky Dip is the one of its reading, not the continuation of
// the first run's sequence.
TEST_F(RunTest, EveryRunReseedsFromItsOwnClockReading) {
    // Readings: run 1 starts, its search starts and ends; run 2 starts, and
    // its search is ended by the close box as it reads its start time.
    clock.on_reading(5, [this] { queue_key(expected_key::close_request); });
    start_at_choice({short_search_reading, 2.0, 3.5, long_search_reading});
    type("n\r");
    wait_for_row(15, lucky_dip_label + shown_numbers(lucky_dip_outcome(short_search_reading).pick));
    wait_for_closing_prompt();
    type("x");
    wait_for_row(choice_row, choice_prompt_text);
    type("n\r");
    wait_for_row(15, lucky_dip_label + shown_numbers(lucky_dip_outcome(long_search_reading).pick));
    EXPECT_EQ(wait_exit(), 0);
}

TEST_F(RunTest, QuickTapOfQCountsAsAnyOtherKey) {
    start_at_choice({0.0});
    run_own_numbers();
    type("q");  // typed, but not held when the wait ends
    wait_for_row(choice_row, choice_prompt_text);
    type("q\r");
    EXPECT_EQ(wait_exit(), 0);
}

TEST_F(RunTest, CloseBoxAtTheClosingPromptEnds) {
    start_at_choice({0.0});
    run_own_numbers();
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
    // No progress line, no report.
    ScreenTranscript run = answered("n");
    add_lucky_dip(run, shown_numbers(lucky_dip_outcome(long_search_reading).pick));
    EXPECT_TRUE(shows(screen_now(), run.screen()));
}

TEST_F(RunTest, CtrlAltF4AtTheClosingPromptEndsTheProgram) {
    start_at_choice({0.0});
    run_own_numbers();
    press_ctrl_alt_f4(platform);
    EXPECT_EQ(wait_exit(), 0);
}

TEST_F(RunTest, KeysLeftAtTheEndOfARunAndAQueuedCloseRequestAreDropped) {
    start_at_choice({0.0});
    run_own_numbers();
    {
        // Three keys at once: the first answers the closing prompt; the second
        // and the close request are still queued when the next run starts.
        ScreenLock hold(screen);
        screen.key_queue.put_key('x');
        screen.key_queue.put_key('q');
        screen.key_queue.put_key(expected_key::close_request);
    }
    wait_for_row(choice_row, choice_prompt_text);
    wait_queue_empty();
    type("n\r");
    // The new run goes on: the queued q did not answer its prompt.
    wait_for_row(choice_row, choice_prompt_text + std::string("n"));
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
    wait_for_text(draws_line(expected.draws));
    wait_for_closing_prompt();
    // The search took both keys; the closing prompt still waits for one.
    EXPECT_FALSE(screen.key_maybe_waiting());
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
    run_own_numbers();
    wait_for_text(time_line(c.shown));
    quit_with_q();
}

INSTANTIATE_TEST_SUITE_P(Readings, ReportedTimeTest,
                         ::testing::Values(
                             // Near 5,000,000 s a single-precision reading is a multiple of 0.5 s.
                             TimeCase{5000000.3, 5000001.1, " 0.50"}, TimeCase{5000000.0, 5000000.2, " 0.00"},
                             TimeCase{100.0, 101.234, " 1.23"}, TimeCase{0.0, 99.995, "%100.00"},
                             TimeCase{3.5, 2.0, "-1.50"}));

// Where no window can be opened, no key can ever arrive: the program says why
// on one line of stderr and ends with status 1 instead of waiting for ever.
TEST(RunProgramTest, WithoutAWindowSaysWhyOnOneLineAndEndsWithStatus1) {
    HeadlessPlatform platform(/*fail_open=*/true);
    Screen screen(platform);
    ScriptedClock clock;
    RandomSource random;
    Program program(screen, random, clock, [](int status) { throw status; });
    ::testing::internal::CaptureStderr();
    int status = -1;
    try {
        run_program(program);
    } catch (int exit_status) {
        status = exit_status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "jackpot: cannot open the window: no display in this test\n");
}

}  // namespace
}  // namespace jackpot::testing
