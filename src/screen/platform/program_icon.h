// The program's icon: one picture, drawn at the two sizes a window carries
// (16 and 32 pixels), and the larger sizes desktops and installers ask for,
// scaled from the 32-pixel picture without smoothing. The window (through the
// platform layer), the installed icon theme and the Windows executable all take
// their icon from here.
#pragma once

#include <cstdint>
#include <vector>

namespace jackpot {

inline constexpr int small_icon_size = 16;
inline constexpr int large_icon_size = 32;

// The icon at `size` by `size` pixels, row after row, each pixel 0xAARRGGBB:
// drawn for 16 and 32, scaled from the 32-pixel picture (nearest pixel) for any
// other size.
std::vector<std::uint32_t> program_icon(int size);

}  // namespace jackpot
