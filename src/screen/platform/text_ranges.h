// Ranges of the screen's text as a screen reader walks them: by character, by
// word, by line or the whole screen at once, as UI Automation's text pattern
// asks for them (ITextRangeProvider). Pure: no Windows, no SDL, so that the
// rules are tested on every system; the Windows bridge
// (windows_accessibility.cpp) only wraps them in COM objects.
//
// The text is the 30 rows of 80 cells, each cell the character its glyph
// shows. A place in the text is the cell it stands before, counted from 0 row
// by row (row * 80 + column, both from 0), or text_end after the last cell; a
// range runs from one place to another. Read as text, a row that a range
// covers to its end loses its trailing blanks, and a range that goes on past
// a row's end has a line end ("\r\n") there: the whole screen reads as its 30
// rows, each without the blanks at its end, lines apart.
//
// Units: a character is a cell; a word starts at a row's start or at a
// character that is no blank after a blank, and takes the blanks after it up
// to the next word or the row's end; a line (and a paragraph, as each row of
// the screen stands alone) is a row; a page, a format run (every cell reads
// with the same attributes) and the document are the whole screen.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/screen_text.h"

namespace jackpot {

// The units, numbered as UI Automation's TextUnit.
enum class TextUnit { character = 0, format = 1, word = 2, line = 3, paragraph = 4, page = 5, document = 6 };

// A range's two ends, numbered as UI Automation's TextPatternRangeEndpoint.
enum class RangeEnd { start = 0, end = 1 };

// The place after the last cell.
inline constexpr int text_end = ScreenText::rows * ScreenText::columns;

// From start to end, 0 <= start <= end <= text_end; empty (degenerate) where
// they meet, as the caret is.
struct TextRange {
    int start = 0;
    int end = 0;

    bool empty() const { return start == end; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The whole screen.
TextRange whole_text();
// The empty range before a cell (row and column from 1, each held to the
// grid): the caret at the cursor's cell, a point's cell.
TextRange range_at_cell(int row, int column);
TextRange caret_range(const ScreenText& text);

// The place at one end of the range.
int range_end(const TextRange& range, RangeEnd end);

// The unit the range's start lies in (the last one, for a start at text_end),
// whatever the range's length: UI Automation's ExpandToEnclosingUnit.
TextRange enclosing_unit(const ScreenText& text, TextRange range, TextUnit unit);

// Moves the range by `count` units, forward when positive, back when negative,
// and returns how many it moved (fewer where the text ends): an empty range
// moves from unit boundary to unit boundary and stays empty; another range
// goes back to the start of its start's unit, moves from there and becomes
// the unit it arrives at, never the empty place after the last unit. A range
// that cannot move stays as it was. UI Automation's Move.
int move_range(const ScreenText& text, TextRange& range, TextUnit unit, int count);

// Moves one end of the range by `count` unit boundaries and returns how many
// it moved; an end that passes the other takes it along.
// MoveEndpointByUnit.
int move_range_end(const ScreenText& text, TextRange& range, RangeEnd end, TextUnit unit, int count);

// Puts one end of the range at `place` (held to the text); an end put past
// the other takes it along. MoveEndpointByRange.
void set_range_end(TextRange& range, RangeEnd end, int place);

// The range's characters, in UTF-16 (every character a glyph shows is one
// unit), at most `max_length` of them when that is not negative.
std::u16string range_text(const ScreenText& text, TextRange range, int max_length = -1);

// Where `wanted` first stands within the range (the last place, going
// backward), in the cells of one row: the range it covers. ASCII letters
// match in either case when `ignore_case`. Nothing for text that is not
// there, that is empty, or that holds a line end. FindText.
std::optional<TextRange> find_text(const ScreenText& text, TextRange within, std::u16string_view wanted, bool backward,
                                   bool ignore_case);

// Where a range lies on the screen: a row (from 1) and its cells from first
// to last (columns from 1), for each row the range holds a cell of.
struct RowSpan {
    int row = 0;
    int first_column = 0;
    int last_column = 0;

    friend bool operator==(const RowSpan&, const RowSpan&) = default;
};
std::vector<RowSpan> row_spans(TextRange range);

}  // namespace jackpot
