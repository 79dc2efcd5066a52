// The colours of the 256 palette indices, as the screen keeps them and the
// display is handed them.
#pragma once

#include <array>
#include <cstdint>

namespace jackpot {

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

using Palette = std::array<Rgb, 256>;

}  // namespace jackpot
