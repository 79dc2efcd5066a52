// Text output on the 80 by 30 grid of 8 by 16 cells.
//
// Every character reaches the pixels through write_text, which draws runs of
// printable bytes a row piece at a time, acts on the control bytes 7, 8, 9, 10 and
// 13, wraps at column 80 and scrolls at row 30. A character that lands in the
// bottom-right cell leaves its line end pending instead of scrolling at once.
// Each operation takes the screen lock once (print_text once for its text and
// once for its line end) and marks the pixel rows it changed; the work inside
// an operation is done by functions that require the lock. A caller that
// already holds the lock may still call them: the lock nests.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

namespace jackpot {

class Screen;

struct CursorPosition {
    int row;
    int column;
    friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
    friend std::ostream& operator<<(std::ostream& out, const CursorPosition& p) {
        return out << "row " << p.row << ", column " << p.column;
    }
};

struct GridSize {
    int columns;
    int rows;
};

// Moves the cursor; 0 leaves a coordinate unchanged; an invalid call moves
// nothing. Always drops a pending line end.
void set_cursor(Screen& screen, int row, int column);
// Sets the foreground to the low 8 bits of colour.
void set_color(Screen& screen, int colour);
// Writes text at the cursor, then ends the line when end_line is set.
void print_text(Screen& screen, std::string_view text, bool end_line);
// The end_line of print_text and read_line, by name.
inline constexpr bool with_line_end = true;
inline constexpr bool without_line_end = false;
void print_newline(Screen& screen);
// Moves the cursor to column (taken mod 80 above 80), on the next line when the
// cursor is already past it.
void print_tab(Screen& screen, int column);
// Fills the screen with the background colour; cursor to row 1, column 1.
void clear_screen(Screen& screen);
// The screen's beep (as byte 7 sounds it): 1000 Hz for a quarter of a second.
void beep(Screen& screen);

// Hands assistive technology the text of the `count` rows that end with the
// cursor's row (with the row above when the cursor stands at the start of its
// row, after a line end), to be spoken whole, as the rows show it now: each
// row without its leading and trailing blanks, blank rows left out. For a
// message or a report, which a screen reader would otherwise take for more of
// the same output. The screen shows nothing of it.
void announce_rows(Screen& screen, int count);

// The one path of every character to the screen.
void write_text(Screen& screen, std::string_view bytes);
// Carries out a pending line end, if any, writing nothing.
void settle_cursor(Screen& screen);
CursorPosition get_cursor(Screen& screen);
GridSize get_grid_size(Screen& screen);

}  // namespace jackpot
