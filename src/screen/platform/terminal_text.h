// The screen's text as assistive technology reads it (the terminal of the ATK
// bridge, atk_screen.cpp): the 30 rows one after another, each its 80
// characters and a line end ("\n"). The cell of row r and column c (from 1) is
// then always character (r - 1) * 81 + (c - 1): the caret is the cursor's cell
// wherever it stands, also past the last character a row shows, and a change
// of the screen is a change of rows at offsets known beforehand. Rows keep
// their blanks: a screen reader says nothing for the blanks that end a line.
//
// Pure: offsets and lengths count characters (one a cell, as the glyph shows
// it), text is UTF-8.
#pragma once

#include <string>
#include <vector>

#include "base/screen_text.h"
#include "screen/platform/text_ranges.h"

namespace jackpot {

inline constexpr int terminal_line_length = ScreenText::columns + 1;
inline constexpr int terminal_length = ScreenText::rows * terminal_line_length;

// Characters start to end of the text, end excluded.
struct TextSpan {
    int start = 0;
    int end = 0;

    bool operator==(const TextSpan&) const = default;
};

// The character at `offset`: a cell's, or '\n' at the end of a line; 0 off the
// text.
char32_t terminal_character(const ScreenText& text, int offset);

// Characters start to end (end excluded) in UTF-8, both held to the text; an
// end below 0 is the end of the text.
std::string terminal_text(const ScreenText& text, int start, int end);

// The offset of the cursor's cell, its row and column held to the grid.
int caret_offset(const ScreenText& text);

// The unit at `offset` (text_ranges.h says what each one is): the character
// there; the word there, with the line end when it runs to its row's end; the
// line there (a paragraph too: each row stands alone), with its line end; the
// whole text for the units larger than a row. Past the last character, an
// empty span at the end.
TextSpan unit_at(const ScreenText& text, int offset, TextUnit unit);

// One change of the text as assistive technology hears of it: `length`
// characters (`text`, in UTF-8) taken out at `offset`, or put in there.
struct TextEdit {
    enum class Kind { remove, insert };

    Kind kind = Kind::remove;
    int offset = 0;
    int length = 0;
    std::string text;

    bool operator==(const TextEdit&) const = default;
};

// The edits that make `before`'s text into `after`'s, applied one after the
// other. Where the screen scrolled, the rows that left at the top are taken
// out first; then the one stretch in which the texts still differ, from its
// first differing character to its last, is taken out and the new text of that
// stretch put in. So a scroll that brings a new line is heard as that line,
// and a typed character as that character. Of the ways to read the change as a
// scroll by some rows, the one that takes out and puts in the fewest rows is
// taken. No edit when the texts are the same (the cursor is no part of them).
std::vector<TextEdit> text_edits(const ScreenText& before, const ScreenText& after);

}  // namespace jackpot
