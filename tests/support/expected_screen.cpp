// Compares a decoded screen with a layout table, cell by cell. A blank cell has
// no foreground of its own, so only its background is compared.
#include "support/expected_screen.h"

#include <algorithm>
#include <stdexcept>

#include "support/screen_report.h"

namespace jackpot::testing {

namespace {

// Character, background and cursor mark must match exactly, whatever the cell shows.
bool same(const Cell& actual, const Cell& expected) {
    if (actual.character != expected.character || actual.background != expected.background ||
        actual.cursor_mark != expected.cursor_mark) {
        return false;
    }
    // A blank cell shows no foreground (under a cursor mark, the mark's colour
    // is the line editor's business).
    return expected.character == ' ' || actual.foreground == expected.foreground;
}

// The cells of the expected band, row by row.
std::vector<std::vector<Cell>> expected_cells(const ExpectedScreen& expected) {
    // The band must lie within rows 1 to screen_rows and must not be inverted.
    if (expected.first_row < 1 || expected.last_row > screen_rows || expected.first_row > expected.last_row) {
        throw std::invalid_argument("an expected screen checks rows within 1 to 30");
    }
    const int rows = expected.last_row - expected.first_row + 1;
    // Every cell starts as a space in the band's background, on both sides.
    const Cell blank{' ', expected.background, expected.background, false};
    std::vector<std::vector<Cell>> grid(rows, std::vector<Cell>(screen_columns, blank));
    for (const ExpectedText& item : expected.texts) {
        // The text must fit in the row: at column 75, six characters end at column 80, and seven
        // would reach 81 and throw.
        if (item.row < expected.first_row || item.row > expected.last_row || item.column < 1 ||
            item.column - 1 + static_cast<int>(item.text.size()) > screen_columns) {
            throw std::invalid_argument("expected text \"" + item.text + "\" lies outside the checked rows");
        }
        for (std::size_t i = 0; i < item.text.size(); ++i) {
            Cell& cell = grid[item.row - expected.first_row][item.column - 1 + i];
            // Through unsigned char, so bytes above 127 give codes 128 to 255, as the decoder
            // reports them, not negative values.
            cell.character = static_cast<unsigned char>(item.text[i]);
            cell.foreground = item.text[i] == ' ' ? expected.background : item.foreground;
        }
    }
    if (expected.cursor_mark) {
        const auto [row, column] = *expected.cursor_mark;
        // A mark outside the checked band is ignored; its column is not checked against the row
        // width.
        if (row >= expected.first_row && row <= expected.last_row) {
            grid[row - expected.first_row][column - 1].cursor_mark = true;
        }
    }
    return grid;
}

}  // namespace

std::optional<std::string> difference(const DecodedScreen& screen, const ExpectedScreen& expected) {
    const std::vector<std::vector<Cell>> grid = expected_cells(expected);
    // Stops at the first differing cell in row-major order and reports only that one, with both
    // bands for context.
    for (int row = expected.first_row; row <= expected.last_row; ++row) {
        for (int column = 1; column <= screen_columns; ++column) {
            const Cell& want = grid[row - expected.first_row][column - 1];
            const Cell& got = screen.cell(row, column);
            if (same(got, want)) continue;
            std::string expected_band;
            for (int r = expected.first_row; r <= expected.last_row; ++r) {
                expected_band += describe_row(r, grid[r - expected.first_row]);
            }
            return "row " + std::to_string(row) + ", column " + std::to_string(column) + ": expected " +
                   describe_cell(want) + ", saw " + describe_cell(got) + "\nexpected rows " +
                   std::to_string(expected.first_row) + " to " + std::to_string(expected.last_row) + ":\n" +
                   expected_band + "on the screen:\n" + describe_rows(screen, expected.first_row, expected.last_row);
        }
    }
    return std::nullopt;
}

bool matches(const DecodedScreen& screen, const ExpectedScreen& expected) {
    return !difference(screen, expected).has_value();
}

::testing::AssertionResult shows(const DecodedScreen& screen, const ExpectedScreen& expected) {
    const std::optional<std::string> differs = difference(screen, expected);
    if (!differs) return ::testing::AssertionSuccess();
    // The failure message is followed by the text save_failed_screen returns for the whole screen.
    return ::testing::AssertionFailure() << *differs << "the whole screen: " << save_failed_screen(screen, *differs);
}

ScreenTranscript::ScreenTranscript(const ExpectedScreen& start) {
    // With no texts the transcript starts with no lines. Otherwise each row of the start band
    // becomes one line, empty rows included, so later lines follow the band's last row.
    if (start.texts.empty()) return;
    lines_.resize(static_cast<std::size_t>(start.last_row - start.first_row + 1));
    for (const ExpectedText& text : start.texts) {
        if (text.row >= start.first_row && text.row <= start.last_row) {
            lines_[static_cast<std::size_t>(text.row - start.first_row)].push_back(text);
        }
    }
}

ScreenTranscript& ScreenTranscript::line(int column, const std::string& text, int foreground) {
    lines_.emplace_back();
    return this->text(column, text, foreground);
}

ScreenTranscript& ScreenTranscript::text(int column, const std::string& text, int foreground) {
    if (lines_.empty()) lines_.emplace_back();
    // Row 0 is a placeholder; screen() assigns the real row from the line's position.
    lines_.back().push_back({0, column, text, foreground});
    return *this;
}

ScreenTranscript& ScreenTranscript::empty_lines(int count) {
    for (int i = 0; i < count; ++i) lines_.emplace_back();
    return *this;
}

int ScreenTranscript::row_of(int index) const {
    // Once there are more lines than screen rows, the earliest scroll off: with 35 lines and 30
    // rows, 5 scroll off, index 5 lands on row 1, and indices 0 to 4 get rows 0 or below.
    const int scrolled_off = std::max(0, line_count() - screen_rows);
    return index - scrolled_off + 1;
}

ExpectedScreen ScreenTranscript::screen(std::optional<int> cursor_column) const {
    ExpectedScreen screen;
    screen.first_row = 1;
    screen.last_row = screen_rows;
    for (int index = 0; index < line_count(); ++index) {
        const int row = row_of(index);
        // Lines scrolled off the top are not expected on screen.
        if (row < 1) continue;
        for (ExpectedText text : lines_[static_cast<std::size_t>(index)]) {
            text.row = row;
            screen.texts.push_back(text);
        }
    }
    // The mark goes on the last line's row. With no lines row_of(-1) is 0, so std::max puts it on
    // row 1.
    if (cursor_column) screen.cursor_mark = CursorPosition{std::max(1, row_of(line_count() - 1)), *cursor_column};
    return screen;
}

ExpectedScreen scrolled(const ExpectedScreen& screen, int rows) {
    ExpectedScreen moved = screen;
    moved.texts.clear();
    for (ExpectedText text : screen.texts) {
        // Moves every text up by `rows` and drops those that leave the band. The cursor mark moves
        // too, even out of the band, where expected_cells then ignores it.
        text.row -= rows;
        if (text.row >= moved.first_row && text.row <= moved.last_row) moved.texts.push_back(text);
    }
    if (screen.cursor_mark)
        moved.cursor_mark = CursorPosition{screen.cursor_mark->row - rows, screen.cursor_mark->column};
    return moved;
}

}  // namespace jackpot::testing
