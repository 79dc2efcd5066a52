// The screen's text by offsets, its units, and the edits between two screens.
#include "screen/platform/terminal_text.h"

#include <algorithm>
#include <limits>

#include "base/code_page_437.h"

namespace jackpot {

namespace {

constexpr int rows = ScreenText::rows;
constexpr int columns = ScreenText::columns;

// The place of text_ranges.h (cells counted without line ends) of an offset,
// a line end standing with its row's last cell; and the offset of a place.
int place_of(int offset) {
    const int column = std::min(offset % terminal_line_length, columns - 1);
    return offset / terminal_line_length * columns + column;
}

int offset_of(int place) { return place / columns * terminal_line_length + place % columns; }

// Whether row `row_a` of `a` reads as row `row_b` of `b`.
bool same_row(const ScreenText& a, int row_a, const ScreenText& b, int row_b) {
    for (int column = 1; column <= columns; ++column) {
        if (glyph_character(a.at(row_a, column)) != glyph_character(b.at(row_b, column))) return false;
    }
    return true;
}

// The edit of `before` into `after` read as a scroll by `shift` rows: before's
// rows shift + 1 to 30 stand at rows 1 to 30 - shift once the top ones are
// taken out, and the first `prefix` and last `suffix` of them read as after's
// rows there. Its cost is the count of rows taken out and put in.
struct Reading {
    int shift = 0;
    int prefix = 0;
    int suffix = 0;
    int cost = std::numeric_limits<int>::max();
};

Reading read_as_scroll(const ScreenText& before, const ScreenText& after, int shift) {
    const int kept = rows - shift;
    Reading reading{shift, 0, 0, 0};
    while (reading.prefix < kept && same_row(before, shift + reading.prefix + 1, after, reading.prefix + 1)) {
        ++reading.prefix;
    }
    while (reading.suffix < kept - reading.prefix &&
           same_row(before, rows - reading.suffix, after, rows - reading.suffix)) {
        ++reading.suffix;
    }
    reading.cost = shift + (kept - reading.prefix - reading.suffix) + (rows - reading.prefix - reading.suffix);
    return reading;
}

}  // namespace

char32_t terminal_character(const ScreenText& text, int offset) {
    if (offset < 0 || offset >= terminal_length) return 0;
    const int column = offset % terminal_line_length + 1;
    if (column > columns) return U'\n';
    return glyph_character(text.at(offset / terminal_line_length + 1, column));
}

std::string terminal_text(const ScreenText& text, int start, int end) {
    if (end < 0 || end > terminal_length) end = terminal_length;
    start = std::clamp(start, 0, end);
    std::string utf8;
    utf8.reserve(static_cast<std::size_t>(end - start));
    for (int offset = start; offset < end; ++offset) append_utf8(utf8, terminal_character(text, offset));
    return utf8;
}

int caret_offset(const ScreenText& text) {
    const int row = std::clamp(text.cursor_row(), 1, rows);
    const int column = std::clamp(text.cursor_column(), 1, columns);
    return (row - 1) * terminal_line_length + (column - 1);
}

TextSpan unit_at(const ScreenText& text, int offset, TextUnit unit) {
    if (offset >= terminal_length) return {terminal_length, terminal_length};
    offset = std::max(offset, 0);
    switch (unit) {
    case TextUnit::character:
        return {offset, offset + 1};
    case TextUnit::line:
    case TextUnit::paragraph: {
        const int start = offset - offset % terminal_line_length;
        return {start, start + terminal_line_length};
    }
    case TextUnit::word: {
        const TextRange word = enclosing_unit(text, {place_of(offset), place_of(offset)}, TextUnit::word);
        return {offset_of(word.start), offset_of(word.end)};
    }
    case TextUnit::format:
    case TextUnit::page:
    case TextUnit::document:
        break;
    }
    return {0, terminal_length};
}

std::vector<TextEdit> text_edits(const ScreenText& before, const ScreenText& after) {
    Reading best;
    for (int shift = 0; shift < rows && best.cost > 0; ++shift) {
        const Reading reading = read_as_scroll(before, after, shift);
        if (reading.cost < best.cost) best = reading;
    }
    std::vector<TextEdit> edits;
    if (best.shift > 0) {
        const int length = best.shift * terminal_line_length;
        edits.push_back({TextEdit::Kind::remove, 0, length, terminal_text(before, 0, length)});
    }
    // The stretch that differs: before's rows from shift + prefix + 1 and
    // after's from prefix + 1, each to its row 30 - suffix; narrowed to the
    // characters that differ.
    int old_start = (best.shift + best.prefix) * terminal_line_length;
    int old_end = (rows - best.suffix) * terminal_line_length;
    int new_start = best.prefix * terminal_line_length;
    int new_end = old_end;
    while (old_start < old_end && new_start < new_end &&
           terminal_character(before, old_start) == terminal_character(after, new_start)) {
        ++old_start;
        ++new_start;
    }
    while (old_end > old_start && new_end > new_start &&
           terminal_character(before, old_end - 1) == terminal_character(after, new_end - 1)) {
        --old_end;
        --new_end;
    }
    // With the top rows out, before's stretch starts where after's does.
    if (old_end > old_start) {
        edits.push_back(
            {TextEdit::Kind::remove, new_start, old_end - old_start, terminal_text(before, old_start, old_end)});
    }
    if (new_end > new_start) {
        edits.push_back(
            {TextEdit::Kind::insert, new_start, new_end - new_start, terminal_text(after, new_start, new_end)});
    }
    return edits;
}

}  // namespace jackpot
