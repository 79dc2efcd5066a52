// The play dialogue in the real window: the answers to the choice prompt, the
// entry of six numbers with its two messages, the ticket shown in ascending
// order, and the answer q that ends the program. Screens are checked whole,
// as the program has printed them line by line, scrolling included.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "jackpot_app.h"
#include "screen_waits.h"

namespace jackpot::e2e {
namespace {

void type_entries(JackpotApp& app, const std::vector<std::string>& entries) {
    for (const auto& entry : entries) app.type(entry + "\n");
}

class PlayDialogueTest : public JackpotTest {
protected:
    void SetUp() override {
        JackpotTest::SetUp();
        ASSERT_TRUE(wait_for_choice_screen(app));
        web_address = shown_web_address(app);
    }

    std::string web_address;
};


// What an answer to the choice prompt leads to.
enum class Outcome { asked_again, own_numbers, random_pick };

struct ChoiceCase {
    const char* name;
    std::string answer;
    Outcome outcome;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class ChoiceAnswerTest : public PlayDialogueTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceAnswerTest, LeadsWhereItShould) {
    app.type(GetParam().answer + "\n");
    ScreenTranscript expected = answered(GetParam().answer, web_address);
    switch (GetParam().outcome) {
    case Outcome::asked_again:
        expected.line(1, choice_prompt_text);
        EXPECT_TRUE(app.wait_for(expected.screen(choice_input_column)));
        break;
    case Outcome::own_numbers:
        add_number_entry(expected, {""});
        EXPECT_TRUE(app.wait_for(expected.screen(number_input_column)));
        break;
    case Outcome::random_pick:
        // The search starts at once; its own tests look at it. A fast one
        // scrolls the pick up, or has ended, before the window is read.
        EXPECT_TRUE(wait_for_random_pick_or_closing_prompt(app));
        app.close_box();
        EXPECT_TRUE(app.exits_with(0));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ChoiceAnswerTest,
                         ::testing::Values(ChoiceCase{"CapitalY", "Y", Outcome::own_numbers},
                                           ChoiceCase{"BlanksBeforeY", "  y", Outcome::own_numbers},
                                           ChoiceCase{"YBeforeACommaAndMore", "y,n", Outcome::own_numbers},
                                           ChoiceCase{"YInDoubleQuotes", "\"y\"", Outcome::own_numbers},
                                           ChoiceCase{"CapitalN", "N", Outcome::random_pick},
                                           ChoiceCase{"YBeforeABlank", "y ", Outcome::asked_again},
                                           ChoiceCase{"Yes", "yes", Outcome::asked_again},
                                           ChoiceCase{"Nothing", "", Outcome::asked_again},
                                           ChoiceCase{"AnotherLetter", "x", Outcome::asked_again}),
                         [](const auto& info) { return std::string(info.param.name); });

class QuitAnswerTest : public PlayDialogueTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(QuitAnswerTest, EndsTheProgramWithStatus0) {
    app.type(std::string(GetParam()) + "\n");
    EXPECT_TRUE(app.exits_with(0));
}

INSTANTIATE_TEST_SUITE_P(Answers, QuitAnswerTest, ::testing::Values("q", "Q"),
                         [](const auto& info) { return std::string(info.param) == "q" ? "SmallQ" : "CapitalQ"; });

// Six entries that fail a test: the message pair of the test that failed,
// then the whole entry again.
struct RejectedCase {
    const char* name;
    std::vector<std::string> entries;
    MessagePair message;
};

void PrintTo(const RejectedCase& c, std::ostream* out) { *out << c.name; }

class RejectedEntryTest : public PlayDialogueTest, public ::testing::WithParamInterface<RejectedCase> {};

TEST_P(RejectedEntryTest, ShowsItsMessagePairAndAsksAgain) {
    app.type("y\n");
    type_entries(app, GetParam().entries);

    ScreenTranscript expected = answered("y", web_address);
    add_number_entry(expected, GetParam().entries);
    add_rejection(expected, GetParam().message);
    EXPECT_TRUE(app.wait_for(expected.screen(number_input_column)));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RejectedEntryTest,
    ::testing::Values(
        RejectedCase{"DuplicateComesBeforeRange", {"5", "5", "20", "30", "40", "60"}, duplicate_message},
        RejectedCase{"Zero", {"0", "10", "20", "30", "40", "49"}, range_message},
        RejectedCase{"Fifty", {"1", "2", "3", "4", "5", "50"}, range_message},
        RejectedCase{"Negative", {"-7", "1", "2", "3", "4", "5"}, range_message},
        RejectedCase{"TwoEmptyEntriesReadAsZeroTwice", {"", "", "1", "2", "3", "4"}, duplicate_message},
        RejectedCase{"OneEmptyEntryReadsAsZero", {"1", "", "2", "3", "4", "5"}, range_message},
        RejectedCase{"TwoNonNumbers", {"abc", "1", "x", "2", "3", "4"}, duplicate_message},
        RejectedCase{"RealsRoundToTheSameNumber", {"7.5", "8", "1", "2", "3", "4"}, duplicate_message},
        RejectedCase{"HexadecimalAndDecimalOfTheSameNumber", {"&H1F", "31", "1", "2", "3", "4"},
                     duplicate_message}),
    [](const auto& info) { return std::string(info.param.name); });

// The row that shows `text` (the whole row), if one does.
std::optional<int> row_showing(const testing::DecodedScreen& screen, const std::string& text) {
    const std::string padded = text + std::string(screen_columns - text.size(), ' ');
    for (int row = 1; row <= screen_rows; ++row) {
        if (screen.text(row, 1, screen_columns) == padded) return row;
    }
    return std::nullopt;
}

// Waits until the screen shows `expected` down to its line `index`, found on
// the screen by its text `anchor` and checked with the line below it: once
// the search runs, its progress lines scroll the screen on.
::testing::AssertionResult wait_for_lines_up_to(JackpotApp& app, const ScreenTranscript& expected, int index,
                                                const std::string& anchor) {
    const ExpectedScreen unscrolled = expected.screen();
    return app.wait_for_screen(
        [&](const testing::DecodedScreen& s) {
            const auto row = row_showing(s, anchor);
            if (!row || *row > expected.row_of(index)) return false;
            ExpectedScreen band = scrolled(unscrolled, expected.row_of(index) - *row);
            band.last_row = std::min(*row + 1, screen_rows);
            return matches(s, band);
        },
        "the lines down to \"" + anchor + "\" and the empty line below it");
}

TEST_F(PlayDialogueTest, TypedNumbersAreShownInAscendingOrderAfterARejectedEntry) {
    const std::vector<std::string> rejected{"5", "5", "20", "30", "40", "60"};
    const std::vector<std::string> accepted{"41", "3", "33", "12", "25", "17"};
    app.type("y\n");
    type_entries(app, rejected);

    ScreenTranscript expected = answered("y", web_address);
    add_number_entry(expected, rejected);
    add_rejection(expected, duplicate_message);
    ASSERT_TRUE(app.wait_for(expected.screen(number_input_column)));

    // The second entry scrolls the screen: its sixth prompt is on the bottom row.
    type_entries(app, {accepted.begin(), accepted.end() - 1});
    app.type(accepted.back());
    expected.text(number_input_column, accepted[0]);
    for (int k = 2; k <= 6; ++k) expected.line(1, number_prompt(k) + accepted[static_cast<std::size_t>(k) - 1]);
    ASSERT_TRUE(app.wait_for(expected.screen(number_input_column + static_cast<int>(accepted.back().size()))));

    app.key("Return");
    const std::string ticket = testing::shown_numbers({3, 12, 17, 25, 33, 41});
    const int ticket_line = add_ticket(expected, ticket);
    expected.empty_lines(1);  // the row the cursor stands on, where the search goes on
    EXPECT_TRUE(wait_for_lines_up_to(app, expected, ticket_line, "  " + ticket));

    // The search would go on for millions of draws; the close box ends it
    // (or, should it have ended already, the closing prompt).
    app.close_box();
    EXPECT_TRUE(app.exits_with(0));
}

// Items of other forms are read as numbers: hexadecimal, a number followed by
// letters, the first of two numbers, a real rounded, a sign, leading blanks.
TEST_F(PlayDialogueTest, EntriesInOtherFormsAreReadAsTheirNumbers) {
    const std::vector<std::string> entries{"&H1F", "12abc", "3 4", "7.5", "+5", "  9"};
    app.type("y\n");
    type_entries(app, entries);

    ScreenTranscript expected = answered("y", web_address);
    add_number_entry(expected, entries);
    const std::string ticket = testing::shown_numbers({3, 5, 8, 9, 12, 31});
    const int ticket_line = add_ticket(expected, ticket);
    expected.empty_lines(1);  // the row the cursor stands on, where the search goes on
    EXPECT_TRUE(wait_for_lines_up_to(app, expected, ticket_line, "  " + ticket));

    app.close_box();
    EXPECT_TRUE(app.exits_with(0));
}

// The close box at a number prompt is dropped like any other key the editor
// ignores: the window stays and the entry goes on.
TEST_F(PlayDialogueTest, CloseBoxAtANumberPromptHasNoEffect) {
    app.type("y\n1");
    app.close_box();
    app.type("2\n");

    ScreenTranscript expected = answered("y", web_address);
    add_number_entry(expected, {"12", ""});
    EXPECT_TRUE(app.wait_for(expected.screen(number_input_column)));
    EXPECT_TRUE(app.running());
}

}  // namespace
}  // namespace jackpot::e2e
