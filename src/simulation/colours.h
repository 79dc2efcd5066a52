// The colours of the program's screens, each named by its role. A colour is an
// index into the VGA default palette (vga_palette.h); every screen is drawn on
// the background colour.
#pragma once

namespace jackpot::colours {

inline constexpr int background = 0;   // black, behind every character
inline constexpr int text = 15;        // white: the title, the question, the dialogue, the report
inline constexpr int credit = 19;      // dark grey: the credit line below the title
inline constexpr int note = 20;        // grey: the lifetime note below the question
inline constexpr int highlight = 4;    // red: the line of the win, and the Q of the closing prompt
inline constexpr int time_taken = 21;  // light grey: the report's time line
inline constexpr int error = 40;       // bright red: the first line of each error message

}  // namespace jackpot::colours
