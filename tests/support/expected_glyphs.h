// A few glyphs of the VGA 8 by 16 font as the tests expect to see them, drawn
// out in the tests' own words: 16 pixel rows, top row first, each row's
// leftmost pixel first, '#' for a set pixel and '.' for a clear one. The screen
// decoder reads characters with the program's glyph table; these pictures are
// what checks that table.
#pragma once

#include <array>

namespace jackpot::testing {

struct GlyphPicture {
    int code;  // in code page 437
    std::array<const char*, 16> rows;
};

// Whether the picture sets pixel x (0 to 7, from the left) of row y (0 to 15).
constexpr bool sets(const GlyphPicture& glyph, int x, int y) { return glyph.rows[y][x] == '#'; }

// clang-format off
inline constexpr GlyphPicture glyph_capital_a = {'A', {
    "........",
    "........",
    "...#....",
    "..###...",
    ".##.##..",
    "##...##.",
    "##...##.",
    "#######.",
    "##...##.",
    "##...##.",
    "##...##.",
    "##...##.",
    "........",
    "........",
    "........",
    "........",
}};

inline constexpr GlyphPicture glyph_capital_m = {'M', {
    "........",
    "........",
    "##...##.",
    "###.###.",
    "#######.",
    "#######.",
    "##.#.##.",
    "##...##.",
    "##...##.",
    "##...##.",
    "##...##.",
    "##...##.",
    "........",
    "........",
    "........",
    "........",
}};

// The Q of the closing prompt, its tail below the baseline.
inline constexpr GlyphPicture glyph_capital_q = {'Q', {
    "........",
    "........",
    ".#####..",
    "##...##.",
    "##...##.",
    "##...##.",
    "##...##.",
    "##...##.",
    "##...##.",
    "##.#.##.",
    "##.####.",
    ".#####..",
    "....##..",
    "....###.",
    "........",
    "........",
}};

inline constexpr GlyphPicture glyph_underscore = {'_', {
    "........",
    "........",
    "........",
    "........",
    "........",
    "........",
    "........",
    "........",
    "........",
    "........",
    "........",
    "........",
    "........",
    "########",
    "........",
    "........",
}};

// e acute, character 130.
inline constexpr GlyphPicture glyph_e_acute = {130, {
    "........",
    "....##..",
    "...##...",
    "..##....",
    "........",
    ".#####..",
    "##...##.",
    "#######.",
    "##......",
    "##......",
    "##...##.",
    ".#####..",
    "........",
    "........",
    "........",
    "........",
}};
// clang-format on

inline constexpr std::array<GlyphPicture, 5> glyph_pictures = {
    glyph_capital_a, glyph_capital_m, glyph_capital_q, glyph_underscore, glyph_e_acute,
};

}  // namespace jackpot::testing
