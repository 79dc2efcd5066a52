// The glyph table of the text screen: 256 glyphs of 8 by 16 pixels.
#pragma once

#include <array>
#include <cstdint>

namespace jackpot {

inline constexpr int glyph_width = 8;
inline constexpr int glyph_height = 16;

// One glyph: 16 bytes, top pixel row first; bit 0 of a byte is the leftmost pixel.
using Glyph = std::array<std::uint8_t, glyph_height>;
using GlyphSet = std::array<Glyph, 256>;

// The IBM VGA 8 by 16 glyphs in code page 437 order.
extern const GlyphSet glyph_set;

}  // namespace jackpot
