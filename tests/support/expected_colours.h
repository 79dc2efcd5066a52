// The colours the tests expect, in their own words: the palette index of each
// role a colour plays on the program's screens, and the VGA default palette
// that the screen opens with. Nothing here is read from the program, so that a
// wrong colour in the program fails the tests that look at it.
#pragma once

#include <array>
#include <cstdint>

#include "base/palette.h"

namespace jackpot::testing {

// The palette index of each role.
namespace expected_colour {
inline constexpr int background = 0;   // behind every character
inline constexpr int text = 15;        // the title, the question, the dialogue, the report
inline constexpr int credit = 19;      // the credit line below the title
inline constexpr int note = 20;        // the lifetime note below the question
inline constexpr int highlight = 4;    // the win line, and the Q of the closing prompt
inline constexpr int time_taken = 21;  // the report's time line
inline constexpr int error = 40;       // the first line of each error message
}  // namespace expected_colour

// The roles by name, for failure messages and reports.
struct ColourRole {
    int index;
    const char* name;
};
inline constexpr std::array<ColourRole, 7> colour_roles = {{
    {expected_colour::background, "background"},
    {expected_colour::text, "text"},
    {expected_colour::credit, "credit"},
    {expected_colour::note, "note"},
    {expected_colour::highlight, "highlight"},
    {expected_colour::time_taken, "time taken"},
    {expected_colour::error, "error"},
}};

// The VGA default palette as the VGA builds it from 6-bit components (0 to
// 63), each widened to 8 bits as v * 255 / 63 rounded down: the 16 colours of
// the text modes, 16 greys, then nine rings of 24 hues (three brightnesses,
// each in three saturations), and 8 black entries.
inline Palette vga_default_palette() {
    Palette palette{};
    const auto widen = [](int v) { return static_cast<std::uint8_t>(v * 255 / 63); };
    const auto set = [&](int index, int red, int green, int blue) {
        palette[static_cast<std::size_t>(index)] = Rgb{widen(red), widen(green), widen(blue)};
    };
    // The 16 colours: blue, green and red at 42 (bright: 63) with 21 added to
    // all three for the bright half; brown is dark yellow with green at 21.
    for (int i = 0; i < 16; ++i) {
        const int low = i >= 8 ? 21 : 0;
        const int high = i >= 8 ? 63 : 42;
        set(i, (i & 4) ? high : low, (i & 2) ? high : low, (i & 1) ? high : low);
    }
    set(6, 42, 21, 0);
    const int greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) set(16 + i, greys[i], greys[i], greys[i]);
    // Each ring goes from blue through magenta, red, yellow and green to cyan
    // and back towards blue, in 24 steps over five levels of a component,
    // from the ring's lowest level to its highest.
    // clang-format off
    const int levels[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
    };
    // clang-format on
    for (int ring = 0; ring < 9; ++ring) {
        const int* level = levels[ring];
        const int top = level[4];
        const int first = 32 + ring * 24;
        for (int step = 0; step < 4; ++step) {
            set(first + step, level[step], level[0], top);           // red rises: blue to magenta
            set(first + 4 + step, top, level[0], level[4 - step]);   // blue falls: magenta to red
            set(first + 8 + step, top, level[step], level[0]);       // green rises: red to yellow
            set(first + 12 + step, level[4 - step], top, level[0]);  // red falls: yellow to green
            set(first + 16 + step, level[0], top, level[step]);      // blue rises: green to cyan
            set(first + 20 + step, level[0], level[4 - step], top);  // green falls: cyan to blue
        }
    }
    for (int i = 248; i < 256; ++i) set(i, 0, 0, 0);
    return palette;
}

}  // namespace jackpot::testing
