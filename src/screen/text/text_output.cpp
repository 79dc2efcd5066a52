// Text output on the 80 by 30 grid. write_text is the one path of every character
// to the pixels: printable bytes gather into runs of at most 1024 bytes, a run is
// drawn one row piece at a time, wrapping at column 80 and scrolling the view up
// when the cursor has gone below row 30. A character drawn into the bottom-right
// cell leaves its line end pending, so that a full last row does not scroll the
// screen until something more is written.
#include "screen/text/text_output.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "screen/text/vga_font.h"
#include "screen/window/screen.h"

namespace jackpot {

namespace {

constexpr int max_run_length = 1024;
constexpr std::uint8_t cursor_mark_byte = 255;
constexpr int beep_frequency_hz = 1000;
constexpr int beep_duration_ms = 250;

// Every call to the platform is made under the screen lock, which serialises them.
void sound_beep(Screen& screen) REQUIRES(screen.mutex()) {
    screen.platform().beep(beep_frequency_hz, beep_duration_ms);
}

// One drawing operation: holds the screen lock and collects the band of pixel
// rows it changed, which it marks when it lets go of the lock. The functions
// that draw require the lock and report the rows they change to the Drawing.
class SCOPED_CAPABILITY Drawing {
public:
    explicit Drawing(Screen& screen) ACQUIRE(screen.mutex()) : screen_(screen) { screen_.lock(); }
    ~Drawing() RELEASE() {
        if (last_changed_ < 0) {
            screen_.unlock_unchanged();
        } else {
            screen_.unlock(first_changed_, last_changed_);
        }
    }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    void changed(int first_pixel_row, int last_pixel_row) {
        first_changed_ = std::min(first_changed_, first_pixel_row);
        last_changed_ = std::max(last_changed_, last_pixel_row);
    }

private:
    Screen& screen_;
    int first_changed_ = screen_height;  // an empty band until something is drawn
    int last_changed_ = -1;
};

void paint_cell(Screen& screen, Drawing& drawing, int row, int column, std::uint8_t character)
    REQUIRES(screen.mutex()) {
    const Glyph& glyph = glyph_set[character];
    const TextState& text = screen.text;
    const int top = (row - 1) * glyph_height;
    std::uint8_t* pixel = screen.frame_buffer.data() + top * screen_width + (column - 1) * glyph_width;
    for (int y = 0; y < glyph_height; ++y, pixel += screen_width) {
        const std::uint8_t bits = glyph[y];
        for (int x = 0; x < glyph_width; ++x) {
            pixel[x] = (bits >> x) & 1 ? text.foreground : text.background;
        }
    }
    drawing.changed(top, top + glyph_height - 1);
    screen.mirror.put(row, column, character);
}

// The line editor's cursor mark: only the bottom pixel row of the cell, in the
// foreground colour, over whatever the cell shows.
void paint_cursor_mark(Screen& screen, Drawing& drawing, int row, int column) REQUIRES(screen.mutex()) {
    const int y = row * glyph_height - 1;
    std::memset(screen.frame_buffer.data() + y * screen_width + (column - 1) * glyph_width, screen.text.foreground,
                glyph_width);
    drawing.changed(y, y);
}

// Moves text rows k + 1 to 30 up into rows 1 to 30 - k and fills the rows
// brought in at the bottom with the background colour.
void scroll_up(Screen& screen, Drawing& drawing, int rows) REQUIRES(screen.mutex()) {
    const int moved = std::max(0, text_rows - rows);
    const std::size_t row_bytes = std::size_t{screen_width} * glyph_height;
    std::uint8_t* frame = screen.frame_buffer.data();
    if (moved > 0) std::memmove(frame, frame + rows * row_bytes, moved * row_bytes);
    std::memset(frame + moved * row_bytes, screen.text.background, (text_rows - moved) * row_bytes);
    drawing.changed(0, screen_height - 1);
    screen.mirror.scroll_up(rows);
    screen.text.cursor_row = text_rows;
}

// The cursor has gone below the bottom row: bring it back by scrolling.
void scroll_to_cursor(Screen& screen, Drawing& drawing) REQUIRES(screen.mutex()) {
    if (screen.text.cursor_row > text_rows) scroll_up(screen, drawing, screen.text.cursor_row - text_rows);
}

void carry_out_pending_line_end(Screen& screen, Drawing& drawing) REQUIRES(screen.mutex()) {
    TextState& text = screen.text;
    text.line_end_pending = false;
    text.cursor_column = 1;
    ++text.cursor_row;
    scroll_to_cursor(screen, drawing);
}

// Draws a run of printable bytes from the cursor, one row piece at a time.
// Returns true when the last piece's last character went into the bottom-right
// cell.
bool draw_run(Screen& screen, Drawing& drawing, const std::uint8_t* run, int length) REQUIRES(screen.mutex()) {
    TextState& text = screen.text;
    bool ended_bottom_right = false;
    while (length > 0) {
        scroll_to_cursor(screen, drawing);
        const int piece = std::min(length, text_columns - text.cursor_column + 1);
        if (piece == 1 && run[0] == cursor_mark_byte) {
            paint_cursor_mark(screen, drawing, text.cursor_row, text.cursor_column);
        } else {
            for (int i = 0; i < piece; ++i) {
                paint_cell(screen, drawing, text.cursor_row, text.cursor_column + i, run[i]);
            }
        }
        run += piece;
        length -= piece;
        text.cursor_column += piece;
        ended_bottom_right = false;
        if (text.cursor_column > text_columns) {
            ended_bottom_right = text.cursor_row == text_rows;
            text.cursor_column = 1;
            ++text.cursor_row;
        }
    }
    return ended_bottom_right;
}

// write_text with the lock held.
void write_text_locked(Screen& screen, Drawing& drawing, std::string_view bytes) REQUIRES(screen.mutex()) {
    TextState& text = screen.text;
    if (text.line_end_pending) carry_out_pending_line_end(screen, drawing);

    std::array<std::uint8_t, max_run_length> run;
    int run_length = 0;
    bool ended_bottom_right = false;  // the last thing done put a character there
    auto flush = [&]() REQUIRES(screen.mutex()) {
        if (run_length == 0) return;
        ended_bottom_right = draw_run(screen, drawing, run.data(), run_length);
        run_length = 0;
    };
    auto add_to_run = [&](std::uint8_t byte) REQUIRES(screen.mutex()) {
        run[run_length++] = byte;
        if (run_length == max_run_length) flush();
    };

    for (char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        switch (byte) {
        case 7:
            sound_beep(screen);
            break;
        case 8:
            flush();
            if (text.cursor_column > 1) --text.cursor_column;
            ended_bottom_right = false;
            break;
        case 9: {
            // The column the tab starts from, counting the run not yet drawn.
            const int column = (text.cursor_column - 1 + run_length) % text_columns + 1;
            for (int i = 8 - (column - 1) % 8; i > 0; --i) add_to_run(' ');
            break;
        }
        case 10:
            flush();
            text.cursor_column = 1;
            ++text.cursor_row;
            ended_bottom_right = false;
            break;
        case 13:
            flush();
            text.cursor_column = 1;
            ended_bottom_right = false;
            break;
        default:
            add_to_run(byte);
            break;
        }
    }
    flush();

    if (ended_bottom_right) {
        text.cursor_row = text_rows;
        text.cursor_column = text_columns;
        text.line_end_pending = true;
    } else {
        scroll_to_cursor(screen, drawing);
    }
}

// settle_cursor with the lock held.
void settle_cursor_locked(Screen& screen, Drawing& drawing) REQUIRES(screen.mutex()) {
    if (screen.text.line_end_pending) carry_out_pending_line_end(screen, drawing);
}

// set_cursor with the lock held.
void set_cursor_locked(Screen& screen, int row, int column) REQUIRES(screen.mutex()) {
    TextState& text = screen.text;
    text.line_end_pending = false;
    const bool row_valid = row >= 0 && row <= text_rows;
    const bool column_valid = column >= 0 && column <= text_columns;
    if (!row_valid || !column_valid) return;
    if (column >= 1) text.cursor_column = column;
    if (row >= 1) text.cursor_row = row;
}

}  // namespace

void write_text(Screen& screen, std::string_view bytes) {
    if (bytes.empty()) return;
    Drawing drawing(screen);
    write_text_locked(screen, drawing, bytes);
}

void settle_cursor(Screen& screen) {
    Drawing drawing(screen);
    settle_cursor_locked(screen, drawing);
}

void set_cursor(Screen& screen, int row, int column) {
    ScreenLock hold(screen);
    set_cursor_locked(screen, row, column);
}

void set_color(Screen& screen, int colour) {
    ScreenLock hold(screen);
    screen.text.foreground = static_cast<std::uint8_t>(colour & 0xff);
}

void print_text(Screen& screen, std::string_view text, bool end_line) {
    if (!text.empty()) write_text(screen, text);
    if (end_line) write_text(screen, "\r\n");
}

void print_newline(Screen& screen) { write_text(screen, "\r\n"); }

void print_tab(Screen& screen, int column) {
    Drawing drawing(screen);
    settle_cursor_locked(screen, drawing);
    if (column > text_columns) column %= text_columns;
    if (column < screen.text.cursor_column) write_text_locked(screen, drawing, "\r\n");
    set_cursor_locked(screen, 0, column);
}

void clear_screen(Screen& screen) {
    Drawing drawing(screen);
    screen.frame_buffer.fill(screen.text.background);
    screen.mirror.clear();
    screen.text.line_end_pending = false;
    screen.text.cursor_row = 1;
    screen.text.cursor_column = 1;
    drawing.changed(0, screen_height - 1);
}

CursorPosition get_cursor(Screen& screen) {
    ScreenLock hold(screen);
    return {screen.text.cursor_row, screen.text.cursor_column};
}

GridSize get_grid_size(Screen&) { return {text_columns, text_rows}; }

void announce_rows(Screen& screen, int count) {
    ScreenLock hold(screen);
    const bool after_line_end = screen.text.cursor_column == 1 && !screen.text.line_end_pending;
    const int last = after_line_end ? screen.text.cursor_row - 1 : screen.text.cursor_row;
    std::string rows;
    for (int row = std::max(1, last - count + 1); row <= last; ++row) {
        std::string shown = screen.mirror.row_utf8(row);
        // Each row without its leading and trailing blanks; blank rows left out.
        const std::size_t first = shown.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        shown = shown.substr(first, shown.find_last_not_of(' ') - first + 1);
        if (!rows.empty()) rows += '\n';
        rows += shown;
    }
    if (rows.empty()) return;
    if (!screen.announcement.empty()) screen.announcement += '\n';
    screen.announcement += rows;
}

void beep(Screen& screen) {
    ScreenLock hold(screen);
    sound_beep(screen);
}

}  // namespace jackpot
