// The colours of the 256 palette indices.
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

// The IBM VGA default 256-colour palette in 8-bit components.
extern const Palette default_palette;

}  // namespace jackpot
