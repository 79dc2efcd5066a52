// The screen's text ranges: unit boundaries, moves and the text they read.
#include "screen/platform/text_ranges.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/code_page_437.h"

namespace jackpot {

namespace {

constexpr int columns = ScreenText::columns;

int held_to_text(int place) { return std::clamp(place, 0, text_end); }

char32_t character_at(const ScreenText& text, int place) {
    return glyph_character(text.at(place / columns + 1, place % columns + 1));
}

// A glyph that shows nothing: the space, the blank glyph of byte 0 and the
// no-break space of byte 255.
bool blank(char32_t character) { return character == U' ' || character == U'\u00a0'; }

// The units the text is walked by: a page, a format run and the document are
// all the whole screen, a paragraph is a line.
enum class Walk { character, word, line, document };

Walk walk_of(TextUnit unit) {
    switch (unit) {
    case TextUnit::character:
        return Walk::character;
    case TextUnit::word:
        return Walk::word;
    case TextUnit::line:
    case TextUnit::paragraph:
        return Walk::line;
    case TextUnit::format:
    case TextUnit::page:
    case TextUnit::document:
        break;
    }
    return Walk::document;
}

// Whether a unit starts (or the last one ends) at `place`.
bool boundary(const ScreenText& text, int place, Walk walk) {
    if (place <= 0 || place >= text_end) return true;
    switch (walk) {
    case Walk::character:
        return true;
    case Walk::word:
        return place % columns == 0 || (!blank(character_at(text, place)) && blank(character_at(text, place - 1)));
    case Walk::line:
        return place % columns == 0;
    case Walk::document:
        break;
    }
    return false;
}

// The first boundary after `place` (text_end at most), and the last before it
// (0 at least).
int next_boundary(const ScreenText& text, int place, Walk walk) {
    do {
        ++place;
    } while (!boundary(text, place, walk));
    return place;
}

int previous_boundary(const ScreenText& text, int place, Walk walk) {
    do {
        --place;
    } while (!boundary(text, place, walk));
    return place;
}

// The start of the unit that `place` lies in; the last unit's for text_end.
int unit_start(const ScreenText& text, int place, Walk walk) {
    if (place >= text_end) return previous_boundary(text, text_end, walk);
    return boundary(text, place, walk) ? place : previous_boundary(text, place, walk);
}

// Moves `place` by up to `count` boundaries, not beyond `last` going forward;
// returns how many it moved.
int move_place(const ScreenText& text, int& place, Walk walk, int count, int last) {
    int moved = 0;
    while (moved < count && place < last) {
        const int next = next_boundary(text, place, walk);
        if (next > last) break;
        place = next;
        ++moved;
    }
    while (moved > count && place > 0) {
        place = previous_boundary(text, place, walk);
        --moved;
    }
    return moved;
}

}  // namespace

TextRange whole_text() { return {0, text_end}; }

TextRange range_at_cell(int row, int column) {
    const int place = (std::clamp(row, 1, ScreenText::rows) - 1) * columns + std::clamp(column, 1, columns) - 1;
    return {place, place};
}

TextRange caret_range(const ScreenText& text) { return range_at_cell(text.cursor_row(), text.cursor_column()); }

int range_end(const TextRange& range, RangeEnd end) { return end == RangeEnd::start ? range.start : range.end; }

TextRange enclosing_unit(const ScreenText& text, TextRange range, TextUnit unit) {
    const Walk walk = walk_of(unit);
    const int start = unit_start(text, range.start, walk);
    return {start, next_boundary(text, start, walk)};
}

int move_range(const ScreenText& text, TextRange& range, TextUnit unit, int count) {
    const Walk walk = walk_of(unit);
    if (range.empty()) {
        int place = range.start;
        const int moved = move_place(text, place, walk, count, text_end);
        range = {place, place};
        return moved;
    }
    // A unit must follow the place the range arrives at.
    int place = unit_start(text, range.start, walk);
    const int last_unit = previous_boundary(text, text_end, walk);
    const int moved = move_place(text, place, walk, count, last_unit);
    if (moved != 0) range = {place, next_boundary(text, place, walk)};
    return moved;
}

int move_range_end(const ScreenText& text, TextRange& range, RangeEnd end, TextUnit unit, int count) {
    int place = range_end(range, end);
    const int moved = move_place(text, place, walk_of(unit), count, text_end);
    set_range_end(range, end, place);
    return moved;
}

void set_range_end(TextRange& range, RangeEnd end, int place) {
    place = held_to_text(place);
    if (end == RangeEnd::start) {
        range.start = place;
        range.end = std::max(range.end, place);
    } else {
        range.end = place;
        range.start = std::min(range.start, place);
    }
}

std::u16string range_text(const ScreenText& text, TextRange range, int max_length) {
    std::u16string characters;
    if (range.empty()) return characters;
    for (int row = range.start / columns; row <= (range.end - 1) / columns; ++row) {
        const int row_start = row * columns;
        const int row_stop = row_start + columns;
        const int from = std::max(range.start, row_start);
        int to = std::min(range.end, row_stop);
        if (range.end >= row_stop) {
            while (to > from && blank(character_at(text, to - 1))) --to;
        }
        // Every character a code page 437 glyph shows lies in the Basic
        // Multilingual Plane: one UTF-16 unit.
        for (int place = from; place < to; ++place) characters += static_cast<char16_t>(character_at(text, place));
        if (range.end > row_stop) characters += u"\r\n";
    }
    if (max_length >= 0 && characters.size() > static_cast<std::size_t>(max_length)) {
        characters.resize(static_cast<std::size_t>(max_length));
    }
    return characters;
}

std::optional<TextRange> find_text(const ScreenText& text, TextRange within, std::u16string_view wanted, bool backward,
                                   bool ignore_case) {
    if (wanted.empty() || wanted.find_first_of(u"\r\n") != std::u16string_view::npos) return std::nullopt;
    const int length = static_cast<int>(wanted.size());
    const auto stands_at = [&](int place) {
        if (place / columns != (place + length - 1) / columns) return false;
        for (int i = 0; i < length; ++i) {
            const auto shown = static_cast<int>(character_at(text, place + i));
            const auto sought = static_cast<int>(wanted[static_cast<std::size_t>(i)]);
            if (ignore_case ? !ascii::same_letter(shown, sought) : shown != sought) return false;
        }
        return true;
    };
    const int first = within.start;
    const int last = within.end - length;
    for (int i = 0; i <= last - first; ++i) {
        const int place = backward ? last - i : first + i;
        if (stands_at(place)) return TextRange{place, place + length};
    }
    return std::nullopt;
}

std::vector<RowSpan> row_spans(TextRange range) {
    std::vector<RowSpan> spans;
    if (range.empty()) return spans;
    for (int row = range.start / columns; row <= (range.end - 1) / columns; ++row) {
        const int row_start = row * columns;
        const int from = std::max(range.start, row_start);
        const int to = std::min(range.end, row_start + columns);
        spans.push_back({row + 1, from - row_start + 1, to - row_start});
    }
    return spans;
}

}  // namespace jackpot
