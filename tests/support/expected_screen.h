// What a screen should show, written as a layout table: a band of rows that
// is checked in full, the texts in it with their columns and colours, and
// blanks in the background colour everywhere else in the band. Comparing a
// decoded screen with it names the first cell that differs, with both values,
// and shows the expected band beside the one on the screen; a failed
// assertion also leaves the whole screen in a file (screen_report.h).
//
// ScreenTranscript writes a screen as the program prints it, line by line,
// scrolling included. The program's own screens are in program_screens.h.
//
//     EXPECT_TRUE(shows(decoded(), title_screen()));
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "screen/text/text_output.h"
#include "support/doubles/screen_decoder.h"
#include "support/expected_colours.h"

namespace jackpot::testing {

// The text screen as the tests expect it: 30 rows of 80 columns.
inline constexpr int screen_rows = 30;
inline constexpr int screen_columns = 80;

struct ExpectedText {
    int row;
    int column;
    std::string text;  // a blank in it stands for an empty cell
    int foreground = expected_colour::text;
};

struct ExpectedScreen {
    // The rows checked, first to last; rows outside are not looked at.
    int first_row = 1;
    int last_row = screen_rows;
    std::vector<ExpectedText> texts{};
    int background = expected_colour::background;
    // Where the line editor's cursor mark stands, if it is in the band; no
    // other cell of the band may show one.
    std::optional<CursorPosition> cursor_mark{};
};

// How `screen` differs from `expected`: the first differing cell with both
// values, then both bands. Nothing when the screen shows what is expected.
std::optional<std::string> difference(const DecodedScreen& screen, const ExpectedScreen& expected);

// Whether `screen` shows `expected`, quietly: for waits that look again and
// again until it does.
bool matches(const DecodedScreen& screen, const ExpectedScreen& expected);

// For assertions: EXPECT_TRUE(shows(screen, expected)). A mismatch fails with
// the difference and writes the whole screen to a file, which the message names.
::testing::AssertionResult shows(const DecodedScreen& screen, const ExpectedScreen& expected);

// A screen written line by line, as the program prints it: each new line goes
// below the last, and once a line would go below row 30 the screen scrolls, so
// the window shows the last 30 lines. The last line is the one the cursor
// stands on. Blanks inside texts stand for empty cells.
class ScreenTranscript {
public:
    // Starts with the rows first_row to last_row of `start` as its lines; row
    // numbers of `start` above first_row are ignored.
    explicit ScreenTranscript(const ExpectedScreen& start = {});

    // Starts a new line holding `text` from `column`.
    ScreenTranscript& line(int column, const std::string& text, int foreground = expected_colour::text);
    // Adds `text` to the last line, from `column`.
    ScreenTranscript& text(int column, const std::string& text, int foreground = expected_colour::text);
    // Adds `count` empty lines.
    ScreenTranscript& empty_lines(int count = 1);

    int line_count() const { return static_cast<int>(lines_.size()); }
    // The row of line `index` (0-based) on the screen, as scrolled now; 0 or
    // less when it has scrolled off.
    int row_of(int index) const;

    // The whole screen (rows 1 to 30) as it stands, with the line editor's
    // cursor mark on the last line at `cursor_column`, if given.
    ExpectedScreen screen(std::optional<int> cursor_column = std::nullopt) const;

private:
    std::vector<std::vector<ExpectedText>> lines_;
};

// `screen` moved up by `rows` rows, as scrolling moves it: texts that leave
// the top are dropped, the band keeps its rows.
ExpectedScreen scrolled(const ExpectedScreen& screen, int rows);

}  // namespace jackpot::testing
