// Fuzzes the line editor with key sequences through the headless screen.
//
// Input: a start cell (two bytes), a flag byte, then keys. A byte is the key of
// that code, except 0xF0 to 0xF7 (Home, Up, Left, Right, End, Down, Delete, the
// close request) and 0xFF followed by c (the character c from 0xF0 up, else the
// key without a character whose code character is c). Enter ends a line and the
// next line is edited at once; a final Enter is added.
//
// Each returned line must equal what a plain model of the key table gives, the
// beeps must match, and when the text never reached the bottom-right cell the
// screen must show exactly: the text from its start cell, blanks where it was
// longer, the untouched fill elsewhere, no cursor mark, the cursor after the text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "screen/keyboard/key_queue.h"
#include "screen/platform/platform.h"
#include "screen/text/line_input.h"
#include "screen/text/text_output.h"
#include "screen/text/vga_font.h"
#include "screen/window/screen.h"
#include "support/expected_keys.h"

namespace {

using namespace jackpot;
using jackpot::testing::extended_key;
namespace expected_key = jackpot::testing::expected_key;

constexpr std::size_t max_keys = 1200;
constexpr int columns = 80;
constexpr int rows = 30;
constexpr std::int64_t cells = columns * rows;
constexpr char fill = '.';

// clang-format off
constexpr std::array<std::int32_t, 8> special_keys = {
    expected_key::home, expected_key::up, expected_key::left, expected_key::right,
    expected_key::end, expected_key::down, expected_key::delete_key, expected_key::close_request,
};
// clang-format on

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

std::vector<std::int32_t> decode_keys(const std::uint8_t* data, std::size_t size) {
    std::vector<std::int32_t> keys;
    for (std::size_t i = 0; i < size && keys.size() < max_keys; ++i) {
        const std::uint8_t byte = data[i];
        if (byte >= 0xF0 && byte <= 0xF7) {
            keys.push_back(special_keys[byte - 0xF0]);
        } else if (byte == 0xFF && i + 1 < size) {
            const std::uint8_t next = data[++i];
            keys.push_back(next >= 0xF0 ? next : extended_key(next));
        } else {
            keys.push_back(byte);
        }
    }
    keys.push_back(expected_key::enter);
    return keys;
}

// The editor's key table on the text alone.
struct LineModel {
    std::string text;
    std::size_t p = 0;
    std::size_t longest = 0;  // the most characters the text has held
    int beeps = 0;

    // True when the key ends the line.
    bool apply(std::int32_t code) {
        const std::size_t n = text.size();
        // clang-format off
        switch (code) {
        case expected_key::enter:
        case expected_key::ctrl_enter:
            return true;
        case expected_key::backspace:
            if (p > 0) text.erase(--p, 1);
            break;
        case expected_key::tab:
            text.insert(p, 8 - p % 8, ' ');
            p += 8 - p % 8;
            break;
        case expected_key::escape:
            text.clear();
            p = 0;
            break;
        case expected_key::home: p = 0; break;
        case expected_key::end: p = n; break;
        case expected_key::left: if (p > 0) --p; break;
        case expected_key::right: if (p < n) ++p; break;
        case expected_key::up: if (p >= columns) p -= columns; break;
        case expected_key::down: if (p + columns <= n) p += columns; break;
        case expected_key::delete_key:
            if (p == n) {
                ++beeps;
            } else {
                text.erase(p, 1);
            }
            break;
        default:
            if (code >= 32 && code <= 255) text.insert(p++, 1, static_cast<char>(code));
            break;
        }
        // clang-format on
        longest = std::max(longest, text.size());
        return false;
    }
};

struct ExpectedLine {
    std::string text;
    std::size_t longest;
};

// The screen's platform: no window; beeps are counted.
class BeepCounter : public Platform {
public:
    bool open_window(const std::string&, int, int, const Palette&) override { return false; }
    std::string open_error() const override { return "no window in the fuzzer"; }
    void set_palette(const Palette&) override {}
    void show_rows(const std::uint8_t*, int, int) override {}
    bool poll_event(RawEvent&) override { return false; }
    void held_keys(std::array<bool, platform_key_count>&) override {}
    void close_window() override {}
    void show_text(const ScreenText&) override {}
    void announce(const std::string&) override {}
    void beep(int frequency_hz, int duration_ms) override {
        check(frequency_hz == 1000 && duration_ms == 250, "the beep is 1000 Hz for 250 ms");
        ++beeps;
    }

    int beeps = 0;
};

using Frame = std::array<std::uint8_t, screen_width * screen_height>;

std::uint8_t* cell_pixels(Frame& frame, std::int64_t index) {
    return frame.data() + static_cast<std::size_t>(index / columns) * glyph_height * screen_width +
           static_cast<std::size_t>(index % columns) * glyph_width;
}

// Paints a character into a cell of frame in colour 15 on 0.
void paint(Frame& frame, std::int64_t index, std::uint8_t character) {
    const Glyph& glyph = glyph_set[character];
    std::uint8_t* pixel = cell_pixels(frame, index);
    for (int y = 0; y < glyph_height; ++y, pixel += screen_width) {
        for (int x = 0; x < glyph_width; ++x) pixel[x] = (glyph[y] >> x) & 1 ? 15 : 0;
    }
}

bool same_cell(Frame& a, Frame& b, std::int64_t index) {
    const std::uint8_t* pa = cell_pixels(a, index);
    const std::uint8_t* pb = cell_pixels(b, index);
    for (int y = 0; y < glyph_height; ++y) {
        if (std::memcmp(pa + y * screen_width, pb + y * screen_width, glyph_width) != 0) return false;
    }
    return true;
}

// The screen must show the filled frame with the text from its start cell and
// blanks where the text was longer; the cell after the longest text is blank
// once the cursor has stood there, else still filled.
void check_screen(Screen& screen, const Frame& filled, std::int64_t start, const ExpectedLine& line) {
    static Frame expected;
    static Frame with_blank;
    ScreenLock hold(screen);
    Frame& shown = screen.frame_buffer;
    const auto n = static_cast<std::int64_t>(line.text.size());
    const auto longest = static_cast<std::int64_t>(line.longest);
    expected = filled;
    for (std::int64_t index = start; index < start + longest; ++index) {
        paint(expected, index, index < start + n ? static_cast<std::uint8_t>(line.text[index - start]) : ' ');
    }
    with_blank = expected;
    paint(with_blank, start + longest, ' ');
    if (same_cell(shown, with_blank, start + longest)) paint(expected, start + longest, ' ');
    if (expected != shown) {
        for (std::int64_t index = 0; index < cells; ++index) {
            if (same_cell(shown, expected, index)) continue;
            std::fprintf(stderr, "cell at row %lld, column %lld differs; the text starts at row %lld, column %lld\n",
                         static_cast<long long>(index / columns + 1), static_cast<long long>(index % columns + 1),
                         static_cast<long long>(start / columns + 1), static_cast<long long>(start % columns + 1));
            break;
        }
        check(false, "the screen shows the text, blanks after it and the fill elsewhere");
    }
    check(screen.text.cursor_row == (start + n) / columns + 1 && screen.text.cursor_column == (start + n) % columns + 1,
          "the cursor stands just after the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::int64_t first_start = (data[0] % rows) * columns + data[1] % columns;
    const bool pending_start = (data[2] & 1) != 0;
    const std::vector<std::int32_t> keys = decode_keys(data + 3, size - 3);

    std::vector<ExpectedLine> expected;
    LineModel model;
    int beeps = 0;
    for (std::int32_t code : keys) {
        if (model.apply(code)) {
            expected.push_back({model.text, model.longest});
            beeps += model.beeps;
            model = LineModel{};
        }
    }

    // One screen for every input, never opened (no window thread), on a
    // platform that only counts beeps. The filled frame is drawn once and
    // copied in before each line.
    static BeepCounter* platform = new BeepCounter();
    static Screen* screen = new Screen(*platform);
    static const Frame* filled = [] {
        write_text(*screen, std::string(cells, fill));
        ScreenLock hold(*screen);
        return new Frame(screen->frame_buffer);
    }();
    platform->beeps = 0;

    std::size_t next_key = 0;
    auto feed = [&] {
        check(next_key < keys.size(), "the editor asks for keys after the last Enter");
        ScreenLock hold(*screen);
        for (int i = 0; i < 15 && next_key < keys.size(); ++i) screen->key_queue.put_key(keys[next_key++]);
    };

    for (std::size_t line = 0; line < expected.size(); ++line) {
        const std::int64_t start = (first_start + static_cast<std::int64_t>(line) * 977) % cells;
        const bool pending = pending_start && line == 0;
        {
            ScreenLock hold(*screen);
            screen->frame_buffer = *filled;
        }
        if (pending) {
            // The prompt filled the bottom-right cell: its line end is pending.
            set_cursor(*screen, rows, static_cast<int>(start % columns) + 1);
            write_text(*screen, std::string(columns - start % columns, '*'));
        } else {
            set_cursor(*screen, static_cast<int>(start / columns) + 1, static_cast<int>(start % columns) + 1);
        }

        const std::string typed = edit_line(*screen, feed);
        check(typed == expected[line].text, "the returned line follows the key table");
        const CursorPosition cursor = get_cursor(*screen);
        check(cursor.row >= 1 && cursor.row <= rows && cursor.column >= 1 && cursor.column <= columns,
              "the cursor stays on the screen");
        if (!pending && start + static_cast<std::int64_t>(expected[line].longest) < cells) {
            check_screen(*screen, *filled, start, expected[line]);
        }
    }
    check(next_key == keys.size(), "every key was taken");
    check(platform->beeps == beeps, "Delete at the end beeps, nothing else does");
    return 0;
}
