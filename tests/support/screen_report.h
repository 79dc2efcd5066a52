// Decoded screens as people read them, for failure messages and for the files
// a failed screen comparison leaves: rows as text with the colours of their
// cells, colours named by the role the tests give them (expected_colours.h).
//
// A failure writes the whole decoded screen to failed-screens/<test>.txt in
// the test's working directory (the build folder under ctest) and names that
// file in its message.
#pragma once

#include <string>

#include "support/doubles/screen_decoder.h"

namespace jackpot::testing {

// A palette index with the role it has in the program's screens, if any:
// "15 (text)", "19 (credit)", "7".
std::string colour_name(int colour);

// One cell: "'A' in colour 15 (text) on 0 (background)", "' ' on colour 0
// (background)", with the cursor mark where it shows one.
std::string describe_cell(const Cell& cell);

// One row of cells: its number, its text between bars, then the colours of its
// non-blank cells as runs "first-last:foreground/background" (blanks on the
// background colour inside a run belong to it), and the cursor mark.
std::string describe_row(int row, const std::vector<Cell>& cells);

// The rows first to last of a decoded screen, one describe_row line each.
std::string describe_rows(const DecodedScreen& screen, int first_row, int last_row);

// All 30 rows under a column ruler, each row's text followed by a line that
// keys the colours of its cells by letter (blank: a blank on the background
// colour), then the key of the letters and where the cursor mark stands.
std::string describe_whole_screen(const DecodedScreen& screen);

// Writes `why` and the whole screen to failed-screens/<test>.txt in the
// working directory, <test> being the running test's full name (a second
// failure of the same test gets <test>.2.txt, and so on). Returns the file's
// path for the failure message, or why it could not be written.
std::string save_failed_screen(const DecodedScreen& screen, const std::string& why);

}  // namespace jackpot::testing
