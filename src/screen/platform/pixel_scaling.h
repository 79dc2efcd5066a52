// The frame of palette indices as the display gets it: each pixel an N by N
// square of device pixels, N the desktop's whole scale, drawn by the program
// itself so that no one smooths it; and the scale an X11 desktop asks for.
// Pure: no display, no SDL.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace jackpot {

// Rows first to last (inclusive) of a frame `width` pixels wide, each pixel
// looked up in `colours` and written `scale` times across and `scale` times
// down into `out`, whose rows are `out_pitch` items apart: frame row y becomes
// out rows y * scale to y * scale + scale - 1.
template <typename Pixel>
void scale_rows(const std::uint8_t* frame, int width, int first_row, int last_row, int scale,
                const std::array<Pixel, 256>& colours, Pixel* out, std::ptrdiff_t out_pitch) {
    for (int y = first_row; y <= last_row; ++y) {
        const std::uint8_t* in = frame + static_cast<std::ptrdiff_t>(y) * width;
        Pixel* row = out + static_cast<std::ptrdiff_t>(y) * scale * out_pitch;
        Pixel* pixel = row;
        for (int x = 0; x < width; ++x) {
            const Pixel colour = colours[in[x]];
            for (int i = 0; i < scale; ++i) *pixel++ = colour;
        }
        for (int copy = 1; copy < scale; ++copy) {
            Pixel* to = row + copy * out_pitch;
            for (int x = 0; x < width * scale; ++x) to[x] = row[x];
        }
    }
}

// The colour of each palette index as itself, for frames kept as indices.
std::array<std::uint8_t, 256> identity_colours();

// The whole scale a desktop asks for with a resolution of `dpi` (the text of
// an X11 desktop's Xft.dpi resource): dpi over 96, rounded down, from 1 to 8;
// 1 for a text that is no number.
int scale_for_dpi(std::string_view dpi);

}  // namespace jackpot
