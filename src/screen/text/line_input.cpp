// read_line and the line editor.
//
// The editor keeps the text and the index p of the cursor in it; the screen only
// shows them. Every cursor movement is a move by a number of cells along the
// screen (wrapping between rows), and a move to the cell just past the
// bottom-right one scrolls the screen by writing a line end there. After a
// change only the cells from the point of change to the end of the text are
// written again.
#include "screen/text/line_input.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "base/keys.h"
#include "screen/text/text_output.h"
#include "screen/text/vga_font.h"
#include "screen/window/key_reading.h"
#include "screen/window/screen.h"

namespace jackpot {

namespace {

constexpr auto key_check_interval = std::chrono::milliseconds(25);

constexpr char cursor_mark = '\xff';
constexpr int tab_width = 8;

// Byte 255 written alone draws the cursor mark rather than its glyph, so a typed
// character 255 is echoed as a byte whose glyph is the same (a blank in the VGA
// set); the text itself keeps the 255.
char stand_in_for_255() {
    static const char stand_in = [] {
        if (glyph_set[' '] == glyph_set[255]) return ' ';
        for (int code = 0; code < 255; ++code) {
            if (glyph_set[static_cast<std::size_t>(code)] == glyph_set[255]) return static_cast<char>(code);
        }
        return cursor_mark;
    }();
    return stand_in;
}

class LineEditor {
public:
    explicit LineEditor(Screen& screen)
        : screen_(screen), columns_(get_grid_size(screen).columns), rows_(get_grid_size(screen).rows) {}

    std::string run(const std::function<void()>& idle) {
        // A prompt that filled the bottom-right cell leaves its line end
        // pending; carry it out so that the input starts in a real cell.
        settle_cursor(screen_);
        for (;;) {
            draw_cursor_mark();
            while (!key_waiting(screen_)) idle();
            const std::int32_t code = take_key(screen_);
            if (code == 0) continue;  // 0 is no key
            remove_cursor_mark();
            if (act(code)) return std::move(text_);
        }
    }

private:
    std::int64_t cell_count() const { return std::int64_t{columns_} * rows_; }

    std::int64_t cell_index(CursorPosition position) const {
        return std::int64_t{position.row - 1} * columns_ + (position.column - 1);
    }

    // Puts the cursor on the cell of that index (0 is row 1, column 1). The cell
    // just past the bottom-right one scrolls the screen up a row and leaves the
    // cursor at column 1 of the new bottom row. Any other cell off the screen
    // leaves the cursor where it is.
    void place_cursor(std::int64_t index) {
        if (index >= 0 && index < cell_count()) {
            set_cursor(screen_, static_cast<int>(index / columns_) + 1, static_cast<int>(index % columns_) + 1);
        } else if (index == cell_count()) {
            set_cursor(screen_, rows_, columns_);
            write_text(screen_, "\r\n");
        } else {
            set_cursor(screen_, 0, 0);  // moves nothing; drops a pending line end
        }
    }

    void move_cursor(std::int64_t positions) { place_cursor(cell_index(get_cursor(screen_)) + positions); }

    void put_cursor_back(CursorPosition position) { set_cursor(screen_, position.row, position.column); }

    // Writes characters of the text at the cursor.
    void echo(std::string_view characters) {
        if (characters.find(cursor_mark) == std::string_view::npos) {
            write_text(screen_, characters);
            return;
        }
        std::string shown(characters);
        std::replace(shown.begin(), shown.end(), cursor_mark, stand_in_for_255());
        write_text(screen_, shown);
    }

    void draw_cursor_mark() {
        const CursorPosition here = get_cursor(screen_);
        write_text(screen_, std::string_view(&cursor_mark, 1));
        put_cursor_back(here);
    }

    void remove_cursor_mark() {
        const CursorPosition here = get_cursor(screen_);
        const char under = p_ < text_.size() ? text_[p_] : ' ';
        echo(std::string_view(&under, 1));
        put_cursor_back(here);
    }

    // Acts on one key; true when it ends the input.
    bool act(std::int32_t code) {
        const std::size_t n = text_.size();
        const auto columns = static_cast<std::size_t>(columns_);
        switch (code) {
        case key_code::enter:
        case key_code::ctrl_enter:
            move_to(n);
            return true;
        case key_code::backspace:
            if (p_ > 0) {
                move_to(p_ - 1);
                remove_at_cursor();
            }
            break;
        case key_code::tab:
            insert(std::string(tab_width - p_ % tab_width, ' '));
            break;
        case key_code::escape:
            clear_text();
            break;
        case key_code::home:
            move_to(0);
            break;
        case key_code::end:
            move_to(n);
            break;
        case key_code::left:
            if (p_ > 0) move_to(p_ - 1);
            break;
        case key_code::right:
            if (p_ < n) move_to(p_ + 1);
            break;
        case key_code::up:
            if (p_ >= columns) move_to(p_ - columns);
            break;
        case key_code::down:
            if (p_ + columns <= n) move_to(p_ + columns);
            break;
        case key_code::delete_key:
            if (p_ == n) {
                beep(screen_);
            } else {
                remove_at_cursor();
            }
            break;
        default:
            if (code >= 32 && code <= 255) insert(std::string(1, static_cast<char>(code)));
            break;
        }
        return false;
    }

    // Moves the cursor along the screen to the cell of text index target.
    void move_to(std::size_t target) {
        move_cursor(static_cast<std::int64_t>(target) - static_cast<std::int64_t>(p_));
        p_ = target;
    }

    // Removes the character at p, writes the rest of the text again with a
    // blank over the cell its last character left, and puts the cursor back.
    void remove_at_cursor() {
        text_.erase(p_, 1);
        const CursorPosition here = get_cursor(screen_);
        std::string rest = text_.substr(p_);
        rest.push_back(' ');
        echo(rest);
        put_cursor_back(here);
    }

    // Esc: the cursor to the start of the text, whose cells become blank.
    void clear_text() {
        move_to(0);
        if (text_.empty()) return;
        const CursorPosition start = get_cursor(screen_);
        write_text(screen_, std::string(text_.size(), ' '));
        put_cursor_back(start);
        text_.clear();
        text_.shrink_to_fit();
    }

    // Inserts characters at p and writes the text from there to its end, which
    // may wrap and scroll; the cursor then goes just after the inserted ones.
    void insert(const std::string& characters) {
        const auto inserted = static_cast<std::int64_t>(characters.size());
        const bool appended = p_ == text_.size();
        const std::int64_t noted = cell_index(get_cursor(screen_));
        text_.insert(p_, characters);
        echo(std::string_view(text_).substr(p_));
        const auto following = static_cast<std::int64_t>(text_.size() - p_) - inserted;
        p_ += characters.size();

        // One past the last cell written, counted on the screen as it was
        // before the write. Ending exactly in the bottom-right cell leaves the
        // line end pending: no scroll.
        const std::int64_t end = noted + inserted + following;
        if (appended || end <= cell_count()) {
            place_cursor(noted + inserted);
            return;
        }
        // The write scrolled the screen up by this many rows; the cells of the
        // text moved up with it.
        const std::int64_t scrolled = (end + columns_ - 1) / columns_ - rows_;
        place_cursor(noted + inserted - scrolled * columns_);
    }

    Screen& screen_;
    const int columns_;
    const int rows_;
    std::string text_;
    std::size_t p_ = 0;  // the cursor's index in text_, 0 to its length
};

}  // namespace

std::string edit_line(Screen& screen, const std::function<void()>& idle) { return LineEditor(screen).run(idle); }

std::string edit_line(Screen& screen) {
    return edit_line(screen, [] { std::this_thread::sleep_for(key_check_interval); });
}

void read_line(Screen& screen, InputLine& line, std::string_view prompt, bool add_question, bool end_line) {
    settle_cursor(screen);
    print_text(screen, prompt, without_line_end);
    if (add_question) print_text(screen, "? ", without_line_end);
    std::string typed = edit_line(screen);
    if (end_line) print_newline(screen);
    line.text = std::move(typed);
    line.position = 0;
}

}  // namespace jackpot
