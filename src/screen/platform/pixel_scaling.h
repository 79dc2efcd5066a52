// The frame of palette indices as the display gets it, at any scale of 1 or
// more, drawn by the program itself so that no one smooths it.
//
// Each device pixel takes the colour of the frame's pixels it covers, each by
// the share of its area that pixel covers (an area average). At a whole scale
// every device pixel lies inside one frame pixel, so each frame pixel becomes
// a square of its own colour. At a fractional scale a device pixel that lies
// inside one frame pixel still has exactly its colour, and only one on a
// border, which covers parts of two (or, at a corner, four), mixes theirs: no
// stroke grows wider or narrower by more than that one pixel, as it would by
// a whole pixel under nearest-neighbour at 150 % (strokes of one and two
// pixels in turn), and nothing rings as under a smoother filter.
// Pure: no display, no SDL.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace jackpot {

// Colours as the display's 32-bit pixels: 0x00rrggbb, the top byte left to
// whoever shows them.
using DevicePixel = std::uint32_t;

class PixelScaler {
public:
    // A frame `width` by `height` pixels shown `out_width` by `out_height`
    // device pixels (each at least the frame's own, which it is made up to).
    PixelScaler(int width, int height, int out_width, int out_height);

    int out_width() const { return static_cast<int>(across_.size()); }
    int out_height() const { return static_cast<int>(down_.size()); }

    // The device rows that frame rows first to last (inclusive) reach, border
    // rows they share with their neighbours included.
    int first_out_row(int first_row) const;
    int last_out_row(int last_row) const;

    // Draws the device rows that frame rows first to last reach, into `out`,
    // whose rows are `out_pitch` items apart (device row 0 first); `frame` is
    // the whole frame, each pixel looked up in `colours`.
    void draw_rows(const std::uint8_t* frame, int first_row, int last_row, const std::array<DevicePixel, 256>& colours,
                   DevicePixel* out, std::ptrdiff_t out_pitch) const;

    // One device pixel along an axis: the frame pixel it starts in, and that
    // pixel's share of it in 256ths (256 for a pixel wholly inside it; the
    // rest goes to the next frame pixel).
    struct Tap {
        int from = 0;
        int share = 256;
    };

private:
    int width_;
    int height_;
    std::vector<Tap> across_;
    std::vector<Tap> down_;
    mutable std::vector<DevicePixel> lines_;  // two frame rows drawn across, for border rows
};

// The taps of `out` device pixels over `in` frame pixels along one axis.
std::vector<PixelScaler::Tap> taps_along(int in, int out);

// The colour `share` 256ths of `a` and the rest of `b`, channel by channel;
// the top byte is `a`'s.
DevicePixel mix(DevicePixel a, DevicePixel b, int share);

}  // namespace jackpot
