// The text the screen shows, as characters: a mirror of the 80 by 30 grid of
// cells beside the pixels, each cell the code page 437 byte whose glyph was
// drawn there, and the cursor's cell. Text output keeps it true, under the
// screen lock, with every character it draws, every scroll and every clear;
// assistive technology reads it, never the pixels. Pure: no lock of its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace jackpot {

class ScreenText {
public:
    static constexpr int columns = 80;
    static constexpr int rows = 30;

    ScreenText() { cells_.fill(' '); }

    // Rows and columns from 1. A cell off the grid is left alone (put) or
    // reads as a space (at).
    std::uint8_t at(int row, int column) const;
    void put(int row, int column, std::uint8_t glyph);
    // Rows k + 1 to 30 move up to rows 1 to 30 - k; blank rows come in below.
    void scroll_up(int count);
    void clear();
    void move_cursor(int row, int column);

    int cursor_row() const { return cursor_row_; }
    int cursor_column() const { return cursor_column_; }
    // Counts the changes to the cells and the cursor, so that a reader can
    // tell whether the text has changed since it last looked.
    std::uint64_t changes() const { return changes_; }

    // A row's 80 characters in UTF-8, as its glyphs show them.
    std::string row_utf8(int row) const;

    bool operator==(const ScreenText& other) const {
        return cells_ == other.cells_ && cursor_row_ == other.cursor_row_ && cursor_column_ == other.cursor_column_;
    }

private:
    std::array<std::uint8_t, columns * rows> cells_;
    int cursor_row_ = 1;
    int cursor_column_ = 1;
    std::uint64_t changes_ = 0;
};

}  // namespace jackpot
