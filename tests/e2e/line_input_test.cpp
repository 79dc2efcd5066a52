// The line editor in the real window: text typed at the choice prompt through
// XTEST, moved through and changed with the editing keys, and ended with
// Enter. Each case checks the rows from the prompt down, cell by cell, and
// where the editor's cursor mark (the underline under the cell where typing
// goes) stands.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "jackpot_app.h"
#include "screen_waits.h"

namespace jackpot::e2e {
namespace {

// One thing done at the keyboard: text typed, or one key pressed by its
// xdotool name; or a wait until the prompt's line shows `what` with the cursor
// mark before character `cursor` of it, for a case whose end looks like its
// start.
struct Step {
    enum Kind { type, press, wait } kind;
    std::string what;
    std::size_t cursor = 0;
};

Step typed(std::string text) { return {Step::type, std::move(text)}; }
Step pressed(std::string key) { return {Step::press, std::move(key)}; }
Step shown(std::string text, std::size_t cursor) { return {Step::wait, std::move(text), cursor}; }

std::vector<Step> pressed_times(const std::string& key, int times) { return std::vector<Step>(times, pressed(key)); }

::testing::AssertionResult perform(JackpotApp& app, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        switch (step.kind) {
        case Step::type:
            app.type(step.what);
            break;
        case Step::press:
            app.key(step.what);
            break;
        case Step::wait:
            if (auto seen = app.wait_for(choice_input(step.what, step.cursor)); !seen) return seen;
            break;
        }
    }
    return ::testing::AssertionSuccess();
}

std::vector<Step> operator+(std::vector<Step> first, const std::vector<Step>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A line longer than the 45 cells left on the prompt's row, so that it wraps
// onto the next row; every character differs from its neighbours.
const std::string long_line = [] {
    const std::string symbols = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string line;
    for (std::size_t i = 0; i < 85; ++i) line.push_back(symbols[i % symbols.size()]);
    return line;
}();

std::string without(std::string text, std::size_t index) { return text.erase(index, 1); }
std::string with(std::string text, std::size_t index, const std::string& inserted) {
    return text.insert(index, inserted);
}

struct EditCase {
    const char* name;
    std::vector<Step> steps;
    std::string shown;   // the text on the prompt's line afterwards
    std::size_t cursor;  // where in it the cursor mark stands
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

const EditCase edit_cases[] = {
    {"TypingAppendsAtTheCursor", {typed("abc")}, "abc", 3},
    {"HomeThenTypingInsertsAtTheStart", {typed("abc"), pressed("Home"), typed("x")}, "xabc", 1},
    {"LeftTwiceThenDeleteRemovesTheCharacterAtTheCursor",
     {typed("abc"), pressed("Left"), pressed("Left"), pressed("Delete")},
     "ac",
     1},
    {"BackspaceRemovesTheCharacterBeforeTheCursor", {typed("abcd"), pressed("Left"), pressed("BackSpace")}, "abd", 2},
    {"BackspaceAndLeftAtTheStartDoNothing",
     {typed("abc"), pressed("Home"), pressed("BackSpace"), pressed("Left"), typed("x")},
     "xabc",
     1},
    {"BackspaceOnAnEmptyLineDoesNothing", {pressed("BackSpace"), typed("a")}, "a", 1},
    {"DeleteAtTheEndRemovesNothing", {typed("abc"), pressed("Delete"), typed("d")}, "abcd", 4},
    {"EndMovesAfterTheLastCharacter",
     {typed("abc"), pressed("Home"), pressed("Right"), pressed("End"), typed("d")},
     "abcd",
     4},
    {"RightStopsAtTheEnd",
     std::vector<Step>{typed("ab"), pressed("Home")} + pressed_times("Right", 3) + std::vector<Step>{typed("c")}, "abc",
     3},
    {"EscEmptiesTheLineAndPutsTheCursorAtItsStart",
     {typed("hello world"), pressed("Left"), shown("hello world", 10), pressed("Escape")},
     "",
     0},
    {"TypingAfterEscStartsANewText", {typed("hello world"), pressed("Escape"), typed("z")}, "z", 1},
    {"TabAtPosition3InsertsFiveBlanks", {typed("abc"), pressed("Tab"), typed("d")}, "abc     d", 9},
    {"TabAtPosition8InsertsEightBlanks", {typed("abcdefgh"), pressed("Tab"), typed("i")}, "abcdefgh        i", 17},
    {"TabInsideTheTextMovesTheRestOn",
     {typed("abcd"), pressed("Home"), pressed("Right"), pressed("Tab")},
     "a       bcd",
     8},
    {"UpAndDownWithinOneRowDoNothing",
     {typed("abc"), pressed("Left"), pressed("Up"), pressed("Down"), typed("x")},
     "abxc",
     3},
    {"ALongLineWrapsOntoTheNextRow", {typed(long_line)}, long_line, long_line.size()},
    {"UpMovesOneScreenRowBack", {typed(long_line), pressed("Up"), typed("X")}, with(long_line, 5, "X"), 6},
    {"DownMovesOneScreenRowOn",
     {typed(long_line), pressed("Home"), pressed("Down"), typed("X")},
     with(long_line, 80, "X"),
     81},
    {"DownStopsWhereTheTextEnds",
     {typed(long_line), pressed("Up"), pressed("Right"), pressed("Down"), typed("X")},
     with(long_line, 6, "X"),
     7},
    {"BackspaceInAWrappedLinePullsTheRestBackAcrossTheRows",
     {typed(long_line), pressed("Up"), pressed("BackSpace")},
     without(long_line, 4),
     4},
    {"EscAfterAWrappedLineBlanksBothRows",
     {typed(long_line), shown(long_line, long_line.size()), pressed("Escape")},
     "",
     0},
};

class LineEditTest : public JackpotTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(LineEditTest, ShowsTheEditedTextAndTheCursorWhereTypingGoes) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    ASSERT_TRUE(perform(app, GetParam().steps));
    EXPECT_TRUE(app.wait_for(choice_input(GetParam().shown, GetParam().cursor)));
}

INSTANTIATE_TEST_SUITE_P(Keys, LineEditTest, ::testing::ValuesIn(edit_cases),
                         [](const auto& info) { return std::string(info.param.name); });

using LineEndTest = JackpotTest;

// A rejected answer leaves the line as typed, without the cursor mark, and the
// prompt comes back at the start of the row below it.
TEST_F(LineEndTest, EnterEndsTheLineAndTheRejectedAnswerBringsThePromptBackBelowIt) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    app.type("abc");
    app.key("Home");
    app.key("Return");

    EXPECT_TRUE(app.wait_for(choice_asked_again("abc")));
}

// Enter with the cursor in the middle of a wrapped line ends the line after
// its last character: the next prompt goes below both rows of it.
TEST_F(LineEndTest, EnterInsideAWrappedLineEndsItAfterItsLastCharacter) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    app.type(long_line);
    app.key("Up");
    app.key("Return");

    EXPECT_TRUE(app.wait_for(choice_asked_again(long_line)));
}

// An answer edited into shape counts as what it finally reads.
TEST_F(LineEndTest, AnAnswerEditedToYStartsTheNumberEntry) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    app.type("xy");
    app.key("Home");
    app.key("Delete");
    app.key("Return");
    EXPECT_TRUE(app.wait_for_row(choice_row + 1, entry_header_text));
}

}  // namespace
}  // namespace jackpot::e2e
