// Reads a frame of palette indices back into what a person sees: the character,
// foreground and background of each of the 80 by 30 cells, matched against the
// glyph table, and where the line editor's cursor mark stands.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "screen/text/text_output.h"
#include "screen/window/screen.h"

namespace jackpot::testing {

struct Cell {
    // The character code whose glyph the cell shows; -1 when no glyph matches.
    int character = -1;
    int foreground = 0;
    int background = 0;
    // True when the bottom pixel row is painted over a glyph that ends blank
    // there: the editor's cursor mark.
    bool cursor_mark = false;
};

class DecodedScreen {
public:
    // frame: 640 * 480 palette indices.
    explicit DecodedScreen(std::span<const std::uint8_t> frame);

    const Cell& cell(int row, int column) const;  // row 1-30, column 1-80
    // The characters of a row as text (cells with no glyph read as '?'),
    // trailing blanks dropped.
    std::string row_text(int row) const;
    // The row's text with blanks kept, columns first to last.
    std::string text(int row, int first_column, int last_column) const;
    // The position of the cursor mark, if a cell shows one.
    std::optional<CursorPosition> cursor_mark() const;
    // The whole screen, one line per row, for failure messages.
    std::string dump() const;

private:
    std::vector<Cell> cells_;
};

// Decodes the screen's frame_buffer under its lock.
DecodedScreen decode_screen(Screen& screen);

}  // namespace jackpot::testing
