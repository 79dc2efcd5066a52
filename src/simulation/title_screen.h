// The title screen of every run.
#pragma once

namespace jackpot {

class Screen;

// Prints the title screen from row 1, column 1: the title on row 3, the credit
// line on row 4, the question on row 8 and the lifetime note on row 9; leaves the
// cursor at row 14, column 1, in the text colour (colours.h).
void show_title(Screen& screen);

}  // namespace jackpot
