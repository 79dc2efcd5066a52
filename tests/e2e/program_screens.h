// The layout tables of the program's own screens, shared by the end-to-end
// tests that meet them, and the waits for them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "expected_screen.h"
#include "jackpot_app.h"

namespace jackpot::e2e {

// The title screen, rows 1 to 13 (row 14 on belongs to the play dialogue).
// The credit line ends in the maker's web address, the program's own choice of
// 15 characters.
ExpectedScreen title_screen(const std::string& web_address);

// Waits until the window shows the title screen, with a web address of 15
// characters, no blanks and at least one dot in the credit line.
::testing::AssertionResult wait_for_title_screen(JackpotApp& app);

// The choice prompt as it stands on row 14, the question mark included; the
// answer is typed from column 36.
inline constexpr char choice_prompt_text[] = "   Use your own numbers (y or n) ? ";
inline constexpr int choice_row = 14;
inline constexpr int choice_input_column = 36;

// The first screen of every run, all 30 rows: the title screen, the choice
// prompt on row 14 with the editor's cursor mark at column 36, nothing else.
ExpectedScreen choice_screen(const std::string& web_address);

// Rows 14 to 30 while the choice prompt waits with `text` typed and the
// editor's cursor before character `cursor` of it (at its end when `cursor`
// is the text's length). The text runs on from column 36 and wraps at column
// 80 onto the rows below.
ExpectedScreen choice_input(const std::string& text, std::size_t cursor);

// Waits until the window shows the first screen of a run (title screen and an
// empty choice prompt waiting for its answer).
::testing::AssertionResult wait_for_choice_screen(JackpotApp& app);

// The web address in the credit line of the title screen as the window shows
// it now (row 4, columns 38 to 52).
std::string shown_web_address(JackpotApp& app);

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
    ScreenTranscript& line(int column, const std::string& text, int foreground = 15);
    // Adds `text` to the last line, from `column`.
    ScreenTranscript& text(int column, const std::string& text, int foreground = 15);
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

// The closing prompt that ends every run's report.
inline constexpr char closing_prompt_text[] = "  Press Q to quit or any other key to re-run... ";

// The row that shows the closing prompt (the whole row), if one does.
std::optional<int> closing_prompt_row(const testing::DecodedScreen& screen);

// Waits until the closing prompt is on the screen; a search takes a random
// number of draws, so the default wait is long.
inline constexpr auto search_wait = std::chrono::seconds(120);
::testing::AssertionResult wait_for_closing_prompt(JackpotApp& app,
                                                   std::chrono::milliseconds timeout = search_wait);

}  // namespace jackpot::e2e
