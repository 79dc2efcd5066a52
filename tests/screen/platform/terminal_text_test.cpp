// The screen's text as a screen reader reads it: each row 80 characters and a
// line end, the caret on the cursor's cell, the units it reads by, and the
// edits that bring its copy of the text from one screen to the next.
#include "screen/platform/terminal_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/code_page_437.h"

namespace jackpot {
namespace {

// Offsets in these tests are row * line + column, with row and column counted from 0.
constexpr int line = 81;  // 80 characters and the line end

// Writes ASCII `text` into row `row` from column `column`.
void write(ScreenText& screen, int row, int column, std::string_view text) {
    // The column advances once per character; this helper does no bounds check of its own.
    for (char character : text) screen.put(row, column++, static_cast<std::uint8_t>(character));
}

std::string blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

// A row's text as the terminal has it: `text`, blanks to 80 characters, the
// line end.
std::string row_line(std::string_view text) { return std::string(text) + blanks(80 - int(text.size())) + "\n"; }

std::u32string decoded(std::string_view utf8) {
    std::u32string characters;
    // next_utf8_character advances `at` past the character it returns, which is what ends the
    // loop.
    for (std::size_t at = 0; at < utf8.size();) characters += next_utf8_character(utf8, at);
    return characters;
}

// The text after `edits`, applied in order, each checked against the text it
// meets: a removal must take out the text it names.
::testing::AssertionResult apply(std::u32string& text, const std::vector<TextEdit>& edits) {
    // The edits apply in order, so each offset refers to the text as the earlier edits left it.
    for (const TextEdit& edit : edits) {
        const std::u32string characters = decoded(edit.text);
        // length counts decoded characters, not bytes. For example, "£" is two UTF-8 bytes but
        // length 1.
        if (int(characters.size()) != edit.length) {
            return ::testing::AssertionFailure()
                   << "an edit of length " << edit.length << " carries " << characters.size() << " characters";
        }
        // An offset equal to the text's size is allowed, for an insert at the very end.
        if (edit.offset < 0 || edit.offset > int(text.size())) {
            return ::testing::AssertionFailure() << "an edit at " << edit.offset << " of a text of " << text.size();
        }
        const auto at = static_cast<std::size_t>(edit.offset);
        if (edit.kind == TextEdit::Kind::insert) {
            text.insert(at, characters);
            continue;
        }
        // A removal must name exactly the text at its offset; otherwise the edits would describe a
        // screen other than `before`.
        if (text.compare(at, characters.size(), characters) != 0) {
            return ::testing::AssertionFailure() << "a removal at " << edit.offset << " names text that is not there";
        }
        text.erase(at, characters.size());
    }
    return ::testing::AssertionSuccess();
}

// Whether `edits` make before's whole text into after's.
::testing::AssertionResult edits_carry(const ScreenText& before, const ScreenText& after,
                                       const std::vector<TextEdit>& edits) {
    // An end of -1 asks for the text through to its end.
    std::u32string text = decoded(terminal_text(before, 0, -1));
    if (auto applied = apply(text, edits); !applied) return applied;
    if (text != decoded(terminal_text(after, 0, -1))) {
        return ::testing::AssertionFailure() << "the edits do not give the new screen's text";
    }
    return ::testing::AssertionSuccess();
}

TEST(TerminalTextTest, EachRowIsItsEightyCharactersAndALineEnd) {
    ScreenText screen;
    write(screen, 1, 1, "Top");
    write(screen, 14, 4, "Use");
    // Writing at column 78 fills columns 78 to 80, the row's last three cells.
    write(screen, 30, 78, "end");
    const std::string text = terminal_text(screen, 0, -1);
    // The text is 30 rows of 81 characters each: 80 cells and a line end.
    ASSERT_EQ(text.size(), std::size_t{30 * line});
    EXPECT_EQ(text.substr(0, line), row_line("Top"));
    // Row 14 starts at offset 13 * line. Writing from column 4 leaves three leading blanks.
    EXPECT_EQ(text.substr(13 * line, line), row_line("   Use"));
    EXPECT_EQ(text.substr(29 * line, line), row_line(blanks(77) + "end"));
    // Each row's line end sits at offset row * line - 1.
    for (int row = 1; row <= 30; ++row) EXPECT_EQ(text[std::size_t(row * line - 1)], '\n') << "row " << row;
}

TEST(TerminalTextTest, ACharacterIsFoundByItsRowAndColumn) {
    ScreenText screen;
    write(screen, 14, 4, "Use");
    screen.put(2, 80, 0x9c);  // the pound sign of code page 437
    screen.put(3, 1, 1);      // the smiling face glyph of byte 1
    struct Case {
        int offset;
        char32_t character;
    };
    // 13 * line + 3 is row 14, column 4, where 'U' was written. 1 * line + 79 is row 2, column 80.
    // Offset 80 is row 1's line end. Any offset off the text gives 0.
    const Case cases[] = {
        {13 * line + 3, U'U'},
        {13 * line + 5, U'e'},
        {13 * line + 6, U' '},
        {1 * line + 79, U'\u00a3'},
        {2 * line, U'\u263a'},
        {80, U'\n'},
        {30 * line - 1, U'\n'},
        {0, U' '},
        // Off the text.
        {-1, 0},
        {30 * line, 0},
        {100000, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(terminal_character(screen, c.offset), c.character) << c.offset;
}

TEST(TerminalTextTest, AStretchIsHeldToTheText) {
    ScreenText screen;
    write(screen, 1, 1, "abc");
    screen.put(1, 4, 0x9c);
    struct Case {
        int start;
        int end;
        std::string text;
    };
    // A negative start clamps to 0, an end of -1 or past the text clamps to its end, and a start
    // at or after the end gives an empty stretch. {2,5} reads "c", the UTF-8 pound sign and a
    // blank.
    const Case cases[] = {
        {0, 3, "abc"},       {1, 2, "b"},    {2, 5, "c\u00a3 "},         {3, 3, ""},
        {5, 3, ""},          {-10, 2, "ab"}, {30 * line - 2, -1, " \n"}, {30 * line - 1, 100000, "\n"},
        {30 * line, -1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(terminal_text(screen, c.start, c.end), c.text) << c.start << " " << c.end;
}

TEST(TerminalTextTest, TheCaretIsTheCursorsCellHeldToTheGrid) {
    struct Case {
        int row;
        int column;
        int offset;
    };
    // The row is clamped to 1..30 and the column to 1..80. For example, (0,0) gives 0, (5,200)
    // gives row 5, column 80, and (-3,7) gives row 1, column 7, which is offset 6.
    const Case cases[] = {
        {1, 1, 0}, {14, 36, 13 * line + 35}, {30, 80, 29 * line + 79}, {2, 1, line},
        {0, 0, 0}, {31, 81, 29 * line + 79}, {5, 200, 4 * line + 79},  {-3, 7, 6},
    };
    for (const Case& c : cases) {
        ScreenText screen;
        screen.move_cursor(c.row, c.column);
        EXPECT_EQ(caret_offset(screen), c.offset) << c.row << "," << c.column;
    }
}

TEST(TerminalTextTest, TheUnitsAreThoseOfTheScreensRowsWithTheirLineEnds) {
    ScreenText screen;
    write(screen, 14, 1, "   Use your own numbers (y or n) ? ");
    write(screen, 15, 1, "next");
    const int row14 = 13 * line;
    struct Case {
        const char* what;
        int offset;
        TextUnit unit;
        TextSpan span;
    };
    // A word runs through the blanks after it, and a row's last word runs through the line end. In
    // the prompt, "your" is at 7 to 10 with a blank at 11, so its span is 7 to 12. The '?' is at
    // 33 and takes the rest of the row. Leading blanks and a blank row each form a word of their
    // own, and past the end every unit is empty.
    const Case cases[] = {
        {"a character", row14 + 4, TextUnit::character, {row14 + 4, row14 + 5}},
        {"the line end", row14 + 80, TextUnit::character, {row14 + 80, row14 + 81}},
        {"a line from its start", row14, TextUnit::line, {row14, row14 + line}},
        {"a line from its middle", row14 + 40, TextUnit::line, {row14, row14 + line}},
        {"a line from its line end", row14 + 80, TextUnit::line, {row14, row14 + line}},
        {"the last line", 30 * line - 1, TextUnit::line, {29 * line, 30 * line}},
        // "your " from its o: the word and the blank after it.
        {"a word from its middle", row14 + 8, TextUnit::word, {row14 + 7, row14 + 12}},
        {"a word from its start", row14 + 7, TextUnit::word, {row14 + 7, row14 + 12}},
        // The question mark, and the blanks after it to the row's end.
        {"the row's last word", row14 + 33, TextUnit::word, {row14 + 33, row14 + line}},
        {"blanks after the last word", row14 + 50, TextUnit::word, {row14 + 33, row14 + line}},
        {"a row's leading blanks", row14 + 1, TextUnit::word, {row14, row14 + 3}},
        {"a blank row", 10, TextUnit::word, {0, line}},
        {"a word from its row's line end", row14 + 80, TextUnit::word, {row14 + 33, row14 + line}},
        {"a word on the next row", row14 + line + 2, TextUnit::word, {row14 + line, row14 + 2 * line}},
        {"a paragraph is a line", row14 + 40, TextUnit::paragraph, {row14, row14 + line}},
        {"the document is the whole text", row14 + 40, TextUnit::document, {0, 30 * line}},
        {"past the end", 30 * line, TextUnit::line, {30 * line, 30 * line}},
        {"far past the end", 99999, TextUnit::character, {30 * line, 30 * line}},
    };
    for (const Case& c : cases) EXPECT_EQ(unit_at(screen, c.offset, c.unit), c.span) << c.what;
}

// A screen of numbered lines in rows first to last, as output leaves them.
ScreenText numbered_lines(int first, int last, int first_number) {
    ScreenText screen;
    // Numbers rise by one per row, so two screens whose first numbers differ by k look like one
    // screen scrolled up by k rows.
    for (int row = first; row <= last; ++row) write(screen, row, 1, "line " + std::to_string(first_number++));
    return screen;
}

TEST(TerminalTextTest, TheEditsAreThoseAScreenReaderShouldHear) {
    const int row14 = 13 * line;
    const std::string prompt = "   Use your own numbers (y or n) ? ";
    struct Case {
        const char* what;
        std::function<ScreenText()> before;
        std::function<ScreenText()> after;
        std::vector<TextEdit> edits;
    };
    const auto prompt_screen = [&] {
        ScreenText screen;
        write(screen, 14, 1, prompt);
        return screen;
    };
    const auto answered_screen = [&] {
        ScreenText screen = prompt_screen();
        write(screen, 14, 36, "n");
        return screen;
    };
    const auto moved_cursor = [&] {
        ScreenText screen = prompt_screen();
        screen.move_cursor(14, 36);
        return screen;
    };
    const auto full_of_lines = [] { return numbered_lines(1, 29, 1); };
    // Rows 1 to 29 only, so row 30 stays blank in every one of these screens.
    const auto scrolled_once = [] { return numbered_lines(1, 29, 2); };
    const auto scrolled_thrice = [] { return numbered_lines(1, 29, 4); };
    const auto blank = [] { return ScreenText(); };
    const auto abc_screen = [] {
        ScreenText screen;
        write(screen, 1, 1, "abc");
        return screen;
    };
    const auto lines_on_blank = [] { return numbered_lines(2, 3, 1); };
    const Case cases[] = {
        {"the same text", prompt_screen, prompt_screen, {}},
        {"only the cursor moved", prompt_screen, moved_cursor, {}},
        {"a typed character: the blank it covers out, the character in",
         prompt_screen,
         answered_screen,
         {{TextEdit::Kind::remove, row14 + 35, 1, " "}, {TextEdit::Kind::insert, row14 + 35, 1, "n"}}},
        {"the typed character rubbed out",
         answered_screen,
         prompt_screen,
         {{TextEdit::Kind::remove, row14 + 35, 1, "n"}, {TextEdit::Kind::insert, row14 + 35, 1, " "}}},
        {"a scroll by a row: the top row out, the new line in",
         full_of_lines,
         scrolled_once,
         {{TextEdit::Kind::remove, 0, line, row_line("line 1")},
          {TextEdit::Kind::insert, 28 * line, line, row_line("line 30")}}},
        {"a scroll by three rows",
         full_of_lines,
         scrolled_thrice,
         {{TextEdit::Kind::remove, 0, 3 * line, row_line("line 1") + row_line("line 2") + row_line("line 3")},
          {TextEdit::Kind::insert, 26 * line, 3 * line,
           row_line("line 30") + row_line("line 31") + row_line("line 32")}}},
        {"the screen cleared",
         abc_screen,
         blank,
         {{TextEdit::Kind::remove, 0, 3, "abc"}, {TextEdit::Kind::insert, 0, 3, "   "}}},
        {"lines written on a blank screen",
         blank,
         lines_on_blank,
         {{TextEdit::Kind::remove, line, line + 6, blanks(80) + "\n" + blanks(6)},
          {TextEdit::Kind::insert, line, line + 6, row_line("line 1") + "line 2"}}},
    };
    // Each case checks both the exact edits and that applying them to the old text gives the new
    // one.
    for (const Case& c : cases) {
        const ScreenText before = c.before();
        const ScreenText after = c.after();
        const std::vector<TextEdit> edits = text_edits(before, after);
        EXPECT_EQ(edits, c.edits) << c.what;
        EXPECT_TRUE(edits_carry(before, after, edits)) << c.what;
    }
}

// Screens as the program changes them, at random: characters anywhere (any of
// the 256 glyphs), scrolls by any count, clears; every edit set must carry one
// screen's text into the next.
TEST(TerminalTextTest, TheEditsCarryAnyScreenIntoTheNext) {
    // The fixed seed makes every run produce the same sequence of screens.
    std::mt19937 random(20261212);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    ScreenText screen;
    for (int step = 0; step < 3000; ++step) {
        const ScreenText before = screen;
        // A count of 0 gives steps where the text is unchanged.
        const int changes = pick(0, 6);
        for (int change = 0; change < changes; ++change) {
            const int what = pick(0, 99);
            if (what < 70) {
                // 70 in 100 changes put a random glyph, 15 write a line, 12 scroll and 3 clear.
                screen.put(pick(1, 30), pick(1, 80), static_cast<std::uint8_t>(pick(0, 255)));
            } else if (what < 85) {
                const int row = pick(1, 30);
                write(screen, row, 1, "line " + std::to_string(step));
            } else if (what < 97) {
                // A scroll of 31 rows is more than the screen holds.
                screen.scroll_up(pick(1, 31));
            } else {
                screen.clear();
            }
        }
        // The cursor moves on every step, and the edits must not depend on it.
        screen.move_cursor(pick(1, 30), pick(1, 80));
        const std::vector<TextEdit> edits = text_edits(before, screen);
        ASSERT_TRUE(edits_carry(before, screen, edits)) << "step " << step;
        // However many changes a step makes, its edits number at most three.
        ASSERT_LE(edits.size(), std::size_t{3}) << "step " << step;
    }
}

}  // namespace
}  // namespace jackpot
