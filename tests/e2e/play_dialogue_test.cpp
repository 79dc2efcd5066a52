// The play dialogue in the real window: the answers to the choice prompt, the
// entry of six numbers with its two messages, the ticket shown in ascending
// order, and the answer q that ends the program. Screens are checked whole,
// as the program has printed them line by line, scrolling included.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "jackpot_app.h"
#include "run_checks.h"
#include "screen_waits.h"

namespace jackpot::e2e {
namespace {

using PlayDialogueTest = FirstScreenTest<JackpotTest>;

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
        RejectedCase{"HexadecimalAndDecimalOfTheSameNumber", {"&H1F", "31", "1", "2", "3", "4"}, duplicate_message}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayDialogueTest, TypedNumbersAreShownInAscendingOrderAfterARejectedEntry) {
    ASSERT_NO_FATAL_FAILURE(check_own_numbers_after_a_rejected_entry(app, web_address));
}

// Items of other forms are read as numbers: hexadecimal, a number followed by
// letters, the first of two numbers, a real rounded, a sign, leading blanks.
TEST_F(PlayDialogueTest, EntriesInOtherFormsAreReadAsTheirNumbers) {
    const std::vector<std::string> entries{"&H1F", "12abc", "3 4", "7.5", "+5", "  9"};
    app.type("y\n");
    type_entries(app, entries);

    ScreenTranscript expected = answered("y", web_address);
    add_number_entry(expected, entries);
    check_ticket_and_close(app, expected, testing::shown_numbers({3, 5, 8, 9, 12, 31}));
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
