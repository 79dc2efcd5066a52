// Decodes a frame of palette indices into cells: for each 8 by 16 cell, the two
// colours it holds and the glyph whose set pixels are painted in one of them.
#include "support/doubles/screen_decoder.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "screen/text/vga_font.h"

namespace jackpot::testing {

namespace {

// The character for each glyph pattern, preferring printable ASCII, then the
// lowest code.
const std::map<Glyph, int>& glyph_index() {
    // Built once. emplace never overwrites, so the first loop lets printable codes claim their
    // patterns, and the second loop, in ascending order, gives each remaining pattern its lowest
    // code; if code 0 and the space shared a pattern, the space would win.
    static const std::map<Glyph, int> index = [] {
        std::map<Glyph, int> built;
        for (int code = 32; code < 127; ++code) built.emplace(glyph_set[code], code);
        for (int code = 0; code < 256; ++code) built.emplace(glyph_set[code], code);
        return built;
    }();
    return index;
}

int match(const Glyph& pattern) {
    auto found = glyph_index().find(pattern);
    return found == glyph_index().end() ? -1 : found->second;
}

bool printable(int code) { return code >= 32 && code < 127; }

Cell decode_cell(std::span<const std::uint8_t> frame, int row, int column) {
    // Pixel offsets of the cell's top-left corner, from 1-based positions: row 2 starts 16 * 640 =
    // 10240 pixels in, and column 3 starts 2 * 8 = 16 pixels in.
    const std::size_t top = static_cast<std::size_t>(row - 1) * glyph_height * screen_width;
    const std::size_t left = static_cast<std::size_t>(column - 1) * glyph_width;
    std::array<std::array<std::uint8_t, glyph_width>, glyph_height> pixels;
    for (int y = 0; y < glyph_height; ++y) {
        for (int x = 0; x < glyph_width; ++x) pixels[y][x] = frame[top + y * screen_width + left + x];
    }

    // Reads the top `rows` pixel rows as a glyph in two colours; the rows below
    // count as blank. Prefers printable characters, then a background of 0.
    auto read_glyph = [&](int rows, Cell& cell) {
        // Distinct colours in the order first seen, top-left first.
        std::vector<int> colours;
        for (int y = 0; y < rows; ++y) {
            for (std::uint8_t p : pixels[y]) {
                if (std::find(colours.begin(), colours.end(), p) == colours.end()) colours.push_back(p);
            }
        }
        // A cell in one colour reads as a space in that colour on both sides.
        if (colours.size() == 1) {
            cell.character = ' ';
            cell.foreground = cell.background = colours[0];
            return true;
        }
        // Three or more colours cannot be split into glyph and background.
        if (colours.size() != 2) return false;
        int best_score = -1;
        // Each colour is tried as the foreground. Bit x of a glyph row is pixel x from the left,
        // and rows from `rows` down stay clear.
        for (int a = 0; a < 2; ++a) {
            Glyph glyph{};
            for (int y = 0; y < rows; ++y) {
                for (int x = 0; x < glyph_width; ++x) {
                    if (pixels[y][x] == colours[a]) glyph[y] |= static_cast<std::uint8_t>(1u << x);
                }
            }
            const int code = match(glyph);
            if (code < 0) continue;
            const int background = colours[1 - a];
            // A printable match scores 2, and a background of 0 adds 1, so a printable character
            // on a coloured background beats an unprintable one on 0. On a tie the first colour
            // seen keeps the foreground.
            const int score = (printable(code) ? 2 : 0) + (background == 0 ? 1 : 0);
            if (score > best_score) {
                best_score = score;
                cell.character = code;
                cell.foreground = colours[a];
                cell.background = background;
            }
        }
        return best_score >= 0;
    };

    Cell cell;
    if (read_glyph(glyph_height, cell)) return cell;
    // The cursor mark: the bottom pixel row painted in one colour over a glyph
    // whose own bottom row is blank.
    const auto& bottom = pixels[glyph_height - 1];
    // A cursor mark needs the whole bottom row in one colour; the glyph above is then read without
    // that row.
    const bool uniform = std::all_of(bottom.begin(), bottom.end(), [&](std::uint8_t p) { return p == bottom[0]; });
    if (uniform && read_glyph(glyph_height - 1, cell)) {
        cell.cursor_mark = true;
        // A blank cell under the mark came back with both colours equal; the mark's colour becomes
        // its foreground.
        if (cell.character == ' ') cell.foreground = bottom[0];
        return cell;
    }
    // Neither reading matched, so the cell keeps character -1.
    return Cell{};
}

}  // namespace

DecodedScreen::DecodedScreen(std::span<const std::uint8_t> frame) {
    if (frame.size() != static_cast<std::size_t>(screen_width) * screen_height) {
        throw std::invalid_argument("a frame is 640 by 480 palette indices");
    }
    cells_.reserve(text_columns * text_rows);
    // Cells are stored row by row, which cell() relies on to index them.
    for (int row = 1; row <= text_rows; ++row) {
        for (int column = 1; column <= text_columns; ++column) cells_.push_back(decode_cell(frame, row, column));
    }
}

const Cell& DecodedScreen::cell(int row, int column) const {
    if (row < 1 || row > text_rows || column < 1 || column > text_columns) {
        throw std::out_of_range("no such cell");
    }
    return cells_[static_cast<std::size_t>((row - 1) * text_columns + (column - 1))];
}

std::string DecodedScreen::text(int row, int first_column, int last_column) const {
    std::string result;
    for (int column = first_column; column <= last_column; ++column) {
        const int code = cell(row, column).character;
        // Codes 128 to 255 go through char unchanged as single bytes.
        result.push_back(code < 0 ? '?' : static_cast<char>(code));
    }
    return result;
}

std::string DecodedScreen::row_text(int row) const {
    std::string result = text(row, 1, text_columns);
    // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row
    // is erased and the result is empty.
    result.erase(result.find_last_not_of(' ') + 1);
    return result;
}

std::optional<CursorPosition> DecodedScreen::cursor_mark() const {
    for (int row = 1; row <= text_rows; ++row) {
        for (int column = 1; column <= text_columns; ++column) {
            // Scans row by row, so the topmost, then leftmost, mark is reported.
            if (cell(row, column).cursor_mark) return CursorPosition{row, column};
        }
    }
    return std::nullopt;
}

std::string DecodedScreen::dump() const {
    std::string result;
    for (int row = 1; row <= text_rows; ++row) {
        char label[8];
        // Row numbers are right-aligned to two places, e.g. " 7|".
        std::snprintf(label, sizeof label, "%2d|", row);
        result += label + text(row, 1, text_columns) + "|\n";
    }
    return result;
}

DecodedScreen decode_screen(Screen& screen) {
    // The constructor reads every pixel before hold goes out of scope, so the whole decode happens
    // under the screen's lock.
    ScreenLock hold(screen);
    return DecodedScreen(screen.frame_buffer);
}

}  // namespace jackpot::testing
