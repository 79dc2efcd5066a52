// The text mirror's cells and cursor.
#include "base/screen_text.h"

#include <algorithm>
#include <cstring>

#include "base/code_page_437.h"

namespace jackpot {

namespace {

// True only for rows 1 to 30 and columns 1 to 80; at and put check it so that no off-grid cell
// indexes the array.
bool on_grid(int row, int column) {
    return row >= 1 && row <= ScreenText::rows && column >= 1 && column <= ScreenText::columns;
}

// Row-major from 1: row 2, column 1 gives 1 * 80 + 0 = 80, the first cell of the second row.
std::size_t index_of(int row, int column) {
    return static_cast<std::size_t>((row - 1) * ScreenText::columns + (column - 1));
}

}  // namespace

std::uint8_t ScreenText::at(int row, int column) const {
    return on_grid(row, column) ? cells_[index_of(row, column)] : std::uint8_t{' '};
}

void ScreenText::put(int row, int column, std::uint8_t glyph) {
    if (!on_grid(row, column)) return;
    std::uint8_t& cell = cells_[index_of(row, column)];
    // Writing the glyph already there is not counted, so redrawing the same text leaves changes()
    // as it was.
    if (cell == glyph) return;
    cell = glyph;
    ++changes_;
}

void ScreenText::scroll_up(int count) {
    if (count <= 0) return;
    // moved is the count of rows kept: a count of 3 copies rows 4 to 30 up and blanks rows 28 to
    // 30. A count of 30 or more keeps none and blanks the grid. The copy's ranges overlap, hence
    // memmove.
    const int moved = std::max(0, rows - count);
    std::memmove(cells_.data(), cells_.data() + static_cast<std::size_t>(rows - moved) * columns,
                 static_cast<std::size_t>(moved) * columns);
    std::memset(cells_.data() + static_cast<std::size_t>(moved) * columns, ' ',
                static_cast<std::size_t>(rows - moved) * columns);
    ++changes_;
}

void ScreenText::clear() {
    cells_.fill(' ');
    ++changes_;
}

void ScreenText::move_cursor(int row, int column) {
    // The new cursor cell is not checked against the grid.
    if (row == cursor_row_ && column == cursor_column_) return;
    cursor_row_ = row;
    cursor_column_ = column;
    ++changes_;
}

std::string ScreenText::row_utf8(int row) const {
    std::string text;
    text.reserve(columns);
    // A row off the grid reads as 80 spaces through at.
    for (int column = 1; column <= columns; ++column) append_utf8(text, glyph_character(at(row, column)));
    return text;
}

}  // namespace jackpot
