// Compares a decoded screen with a layout table, cell by cell. A blank cell has
// no foreground of its own, so only its background is compared.
#include "expected_screen.h"

#include <cstdio>
#include <stdexcept>

#include "screen/window/screen.h"

namespace jackpot::e2e {

namespace {

using testing::Cell;

// Printable ASCII from 32 to 126 is quoted as itself, a negative character reads "no glyph", and
// any other code is given as its number. A blank without a cursor mark reports only its
// background, to match what same() compares. For example, 'A' in 14 on 1 reads "'A' in colour 14
// on 1".
std::string describe_cell(const Cell& cell) {
    std::string text;
    if (cell.character < 0) {
        text = "no glyph";
    } else if (cell.character >= 32 && cell.character < 127) {
        text = {'\'', static_cast<char>(cell.character), '\''};
    } else {
        text = "character " + std::to_string(cell.character);
    }
    if (cell.character == ' ' && !cell.cursor_mark) {
        text += " on colour " + std::to_string(cell.background);
    } else {
        text += " in colour " + std::to_string(cell.foreground) + " on " + std::to_string(cell.background);
    }
    if (cell.cursor_mark) text += " with the cursor mark";
    return text;
}

// Blanks on colour 0 neither start a colour run in describe_row nor break one. A cell with a
// cursor mark is never a plain blank, so its mark is always reported.
bool plain_blank(const Cell& cell) { return cell.character == ' ' && !cell.cursor_mark && cell.background == 0; }

// One row: its text between bars, then the colours of its non-blank cells as
// runs "first-last:foreground/background" (blanks on colour 0 inside a run
// belong to it).
std::string describe_row(int row, const std::vector<Cell>& cells) {
    // Row 5 gives " 5|" and row 12 gives "12|". The eight bytes hold any two-digit row label.
    char label[8];
    std::snprintf(label, sizeof label, "%2d|", row);
    std::string line = label;
    for (const Cell& cell : cells) {
        // A negative character prints as '?'. Every other code is cast to char as it stands.
        line.push_back(cell.character < 0 ? '?' : static_cast<char>(cell.character));
    }
    line += "|";
    for (std::size_t i = 0; i < cells.size();) {
        const Cell& first = cells[i];
        if (plain_blank(first)) {
            ++i;
            continue;
        }
        std::size_t last = i;
        // Plain blanks are skipped over. The run ends before the first other cell whose colours
        // differ, so trailing plain blanks are not part of it.
        for (std::size_t j = i + 1; j < cells.size(); ++j) {
            if (plain_blank(cells[j])) continue;
            if (cells[j].foreground != first.foreground || cells[j].background != first.background) break;
            last = j;
        }
        char run[48];
        // Columns are printed 1-based. A run over cells 4 to 6 in 14 on 1 reads " 5-7:14/1".
        std::snprintf(run, sizeof run, " %zu-%zu:%d/%d", i + 1, last + 1, first.foreground, first.background);
        line += run;
        for (std::size_t k = i; k <= last; ++k) {
            if (cells[k].cursor_mark) {
                std::snprintf(run, sizeof run, " (cursor mark at %zu)", k + 1);
                line += run;
            }
        }
        // Scanning resumes after the run's last non-blank cell. Any plain blanks that were skipped
        // past that cell are checked again and skipped.
        i = last + 1;
    }
    return line + "\n";
}

std::vector<Cell> row_cells(const testing::DecodedScreen& screen, int row) {
    std::vector<Cell> cells;
    // Screen columns are 1-based, so the vector's index i holds column i + 1.
    for (int column = 1; column <= text_columns; ++column) cells.push_back(screen.cell(row, column));
    return cells;
}

// Character, background and cursor mark must all match. The foreground counts only where the
// expected cell is not a space.
bool same(const Cell& actual, const Cell& expected) {
    if (actual.character != expected.character || actual.background != expected.background ||
        actual.cursor_mark != expected.cursor_mark) {
        return false;
    }
    // A blank cell shows no foreground (under a cursor mark, the mark's colour
    // is the line editor's business).
    return expected.character == ' ' || actual.foreground == expected.foreground;
}

}  // namespace

std::string describe_rows(const testing::DecodedScreen& screen, int first_row, int last_row) {
    std::string text;
    // Each row is read from the screen separately and formatted like the expected band in shows(),
    // so the two listings line up.
    for (int row = first_row; row <= last_row; ++row) text += describe_row(row, row_cells(screen, row));
    return text;
}

::testing::AssertionResult shows(const testing::DecodedScreen& screen, const ExpectedScreen& expected) {
    // The band must lie within rows 1 to text_rows and must not be empty.
    if (expected.first_row < 1 || expected.last_row > text_rows || expected.first_row > expected.last_row) {
        throw std::invalid_argument("an expected screen checks rows within 1 to 30");
    }
    const int rows = expected.last_row - expected.first_row + 1;
    // A blank gets the band's background as both of its colours. Every cell not covered by a text
    // is expected to be such a blank.
    const Cell blank{' ', expected.background, expected.background, false};
    std::vector<std::vector<Cell>> grid(rows, std::vector<Cell>(text_columns, blank));
    for (const ExpectedText& item : expected.texts) {
        // Text must fit in its row. With text_columns columns, a text of n characters may start no
        // further right than column text_columns - n + 1.
        if (item.row < expected.first_row || item.row > expected.last_row || item.column < 1 ||
            item.column - 1 + static_cast<int>(item.text.size()) > text_columns) {
            throw std::invalid_argument("expected text \"" + item.text + "\" lies outside the checked rows");
        }
        for (std::size_t i = 0; i < item.text.size(); ++i) {
            Cell& cell = grid[item.row - expected.first_row][item.column - 1 + i];
            // The cast through unsigned char keeps bytes of 128 and above positive, so they
            // compare with decoded character codes. A later text overwrites an earlier one where
            // they overlap.
            cell.character = static_cast<unsigned char>(item.text[i]);
            // A space inside a text is coloured like any other blank, so the foreground it is
            // given never matters to same().
            cell.foreground = item.text[i] == ' ' ? expected.background : item.foreground;
        }
    }
    if (expected.cursor_mark) {
        const auto [row, column] = *expected.cursor_mark;
        // A cursor mark in a row outside the band is ignored and not treated as an error.
        if (row >= expected.first_row && row <= expected.last_row) {
            grid[row - expected.first_row][column - 1].cursor_mark = true;
        }
    }

    // The scan goes row by row and left to right, so the mismatch reported is the topmost,
    // leftmost one.
    for (int row = expected.first_row; row <= expected.last_row; ++row) {
        for (int column = 1; column <= text_columns; ++column) {
            const Cell& want = grid[row - expected.first_row][column - 1];
            const Cell& got = screen.cell(row, column);
            if (same(got, want)) continue;
            std::string expected_band;
            // The expected band is formatted only when a mismatch is found.
            for (int r = expected.first_row; r <= expected.last_row; ++r) {
                expected_band += describe_row(r, grid[r - expected.first_row]);
            }
            return ::testing::AssertionFailure()
                   << "row " << row << ", column " << column << ": expected " << describe_cell(want) << ", saw "
                   << describe_cell(got) << "\nexpected rows " << expected.first_row << " to " << expected.last_row
                   << ":\n"
                   << expected_band << "on the screen:\n"
                   << describe_rows(screen, expected.first_row, expected.last_row);
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace jackpot::e2e
