// Readable forms of a decoded screen. The short form (describe_rows) goes into
// failure messages; the whole form (describe_whole_screen) into the file a
// failure leaves, where the colours of every cell can be looked at.
#include "support/screen_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#include "support/expected_colours.h"

namespace jackpot::testing {

namespace {

// The foreground is ignored because a blank shows none; such cells are left out of colour runs and
// colour lines.
bool plain_blank(const Cell& cell) {
    return cell.character == ' ' && !cell.cursor_mark && cell.background == expected_colour::background;
}

// A negative character means no glyph matched; it prints as '?', the same as a real question mark.
char shown_character(const Cell& cell) { return cell.character < 0 ? '?' : static_cast<char>(cell.character); }

std::vector<Cell> row_cells(const DecodedScreen& screen, int row) {
    std::vector<Cell> cells;
    for (int column = 1; column <= text_columns; ++column) cells.push_back(screen.cell(row, column));
    return cells;
}

// "%3d |" makes row 5 "  5 |", five characters wide like the "    |" lead of the header lines.
std::string row_label(int row) {
    char label[8];
    std::snprintf(label, sizeof label, "%3d |", row);
    return label;
}

// What a cell's colours are, as the key of describe_whole_screen lists them.
std::string colour_key(const Cell& cell) {
    // A blank without a mark is keyed by its background alone, so blanks with different
    // foregrounds share one key.
    if (cell.character < 0) return "no glyph matched";
    std::string key = cell.character == ' ' && !cell.cursor_mark
                          ? "blank on " + colour_name(cell.background)
                          : colour_name(cell.foreground) + " on " + colour_name(cell.background);
    if (cell.cursor_mark) key += ", with the cursor mark";
    return key;
}

// The running test's full name, fit for a file name.
std::string test_file_stem() {
    // Outside a running test there is no test info, and the stem is just "screen".
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test == nullptr ? "screen" : std::string(test->test_suite_name()) + "." + test->name();
    // Any other character becomes '-': "Suite/Param.Case/0" becomes "Suite-Param.Case-0".
    for (char& c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '-';
        if (!plain) c = '-';
    }
    return name;
}

}  // namespace

// A colour with a named role prints as its number with the role name in brackets; any other colour
// prints as the number alone.
std::string colour_name(int colour) {
    for (const ColourRole& role : colour_roles) {
        if (role.index == colour) return std::to_string(colour) + " (" + role.name + ")";
    }
    return std::to_string(colour);
}

// Printable ASCII, 32 to 126, is quoted; other bytes are shown by their number.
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
        text += " on colour " + colour_name(cell.background);
    } else {
        text += " in colour " + colour_name(cell.foreground) + " on " + colour_name(cell.background);
    }
    if (cell.cursor_mark) text += " with the cursor mark";
    return text;
}

std::string describe_row(int row, const std::vector<Cell>& cells) {
    char label[8];
    std::snprintf(label, sizeof label, "%2d|", row);
    std::string line = label;
    for (const Cell& cell : cells) line.push_back(shown_character(cell));
    line += "|";
    // A run starts at a cell that is not a plain blank and stretches over later cells of the same
    // two colours, passing over plain blanks. It ends at the last matching cell before one of
    // other colours. For example, 7/1 text at columns 3 to 5 and again at 20 to 22, with only
    // plain blanks between, gives the single run " 3-22:7/1".
    for (std::size_t i = 0; i < cells.size();) {
        const Cell& first = cells[i];
        if (plain_blank(first)) {
            ++i;
            continue;
        }
        std::size_t last = i;
        for (std::size_t j = i + 1; j < cells.size(); ++j) {
            if (plain_blank(cells[j])) continue;
            if (cells[j].foreground != first.foreground || cells[j].background != first.background) break;
            last = j;
        }
        char run[48];
        std::snprintf(run, sizeof run, " %zu-%zu:%d/%d", i + 1, last + 1, first.foreground, first.background);
        line += run;
        // Only cells inside the run's span are checked for the mark; plain blanks never carry one.
        for (std::size_t k = i; k <= last; ++k) {
            if (cells[k].cursor_mark) {
                std::snprintf(run, sizeof run, " (cursor mark at %zu)", k + 1);
                line += run;
            }
        }
        // Plain blanks inside the run were already passed over, so the next run starts right after
        // last.
        i = last + 1;
    }
    return line + "\n";
}

std::string describe_rows(const DecodedScreen& screen, int first_row, int last_row) {
    std::string text;
    for (int row = first_row; row <= last_row; ++row) text += describe_row(row, row_cells(screen, row));
    return text;
}

std::string describe_whole_screen(const DecodedScreen& screen) {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<std::string> keys;  // keys[i] is the colours of letters[i]
    // Letters are handed out in the order each colour key first appears; the 53rd distinct key and
    // later ones all show '*'.
    auto letter_of = [&](const Cell& cell) {
        if (plain_blank(cell)) return ' ';
        if (cell.character < 0) return '?';
        const std::string key = colour_key(cell);
        std::size_t index = 0;
        while (index < keys.size() && keys[index] != key) ++index;
        if (index == keys.size()) keys.push_back(key);
        return index < sizeof letters - 1 ? letters[index] : '*';
    };

    // Two header lines: the tens digit at every tenth column and the units digit at each column,
    // so column 30 shows '3' above '0'.
    std::string tens(text_columns, ' ');
    std::string units;
    for (int column = 1; column <= text_columns; ++column) {
        if (column % 10 == 0) tens[column - 1] = static_cast<char>('0' + column / 10 % 10);
        units.push_back(static_cast<char>('0' + column % 10));
    }
    std::string text = "    |" + tens + "\n    |" + units + "|\n";
    for (int row = 1; row <= text_rows; ++row) {
        std::string characters;
        std::string colours_line;
        for (const Cell& cell : row_cells(screen, row)) {
            characters.push_back(shown_character(cell));
            colours_line.push_back(letter_of(cell));
        }
        text += row_label(row) + characters + "|\n";
        // The colour line is written only when the row has a cell that is not a plain blank, which
        // keeps empty rows to one line.
        if (colours_line.find_first_not_of(' ') != std::string::npos) text += "    |" + colours_line + "|\n";
    }
    text += "colours (below each row; blank: a blank on colour " + colour_name(expected_colour::background) + "):\n";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        text += "  ";
        text += i < sizeof letters - 1 ? letters[i] : '*';
        text += " = " + keys[i] + "\n";
    }
    if (const auto mark = screen.cursor_mark()) {
        text += "cursor mark: row " + std::to_string(mark->row) + ", column " + std::to_string(mark->column) + "\n";
    } else {
        text += "cursor mark: none\n";
    }
    return text;
}

std::string save_failed_screen(const DecodedScreen& screen, const std::string& why) {
    // The mutex and map are static, so failures anywhere in the process share one count per test.
    // A test's second failure writes "Suite.Case.2.txt" and does not overwrite the first.
    static std::mutex mutex;
    static std::map<std::string, int> saved;  // failures so far, by test
    const std::string stem = test_file_stem();
    std::string file_name = stem;
    {
        const std::lock_guard<std::mutex> hold(mutex);
        const int count = ++saved[stem];
        if (count > 1) file_name += '.' + std::to_string(count);
    }
    file_name += ".txt";
    std::error_code error;
    // The folder is resolved against the current working directory. On any error a note comes back
    // in place of a path, so callers print it where the path would go.
    const std::filesystem::path folder = std::filesystem::absolute("failed-screens", error);
    if (!error) std::filesystem::create_directories(folder, error);
    if (error) return "(the screen could not be saved: " + error.message() + ")";
    const std::filesystem::path path = folder / file_name;
    std::ofstream out(path);
    out << stem << "\n\n" << why << "\n\n" << describe_whole_screen(screen);
    out.close();
    // The stream is checked after close, so failures while writing or flushing are reported too.
    if (!out) return "(the screen could not be written to " + path.string() + ")";
    return path.string();
}

}  // namespace jackpot::testing
