#include "screen/platform/pixel_scaling.h"

#include <algorithm>
#include <cstring>

namespace jackpot {

namespace {

constexpr int whole = 256;

}  // namespace

std::vector<PixelScaler::Tap> taps_along(int in, int out) {
    out = std::max(out, in);
    std::vector<PixelScaler::Tap> taps(static_cast<std::size_t>(out));
    // In units of 1/out of a frame pixel: device pixel x spans [x*in, x*in+in)
    // and frame pixel i spans [i*out, i*out+out). As out >= in, a device pixel
    // meets at most two frame pixels.
    for (int x = 0; x < out; ++x) {
        const long long start = static_cast<long long>(x) * in;
        const int from = static_cast<int>(start / out);
        const long long inside = std::min<long long>(static_cast<long long>(from + 1) * out - start, in);
        const int share = from + 1 >= in ? whole : static_cast<int>((inside * whole + in / 2) / in);
        taps[static_cast<std::size_t>(x)] = PixelScaler::Tap{from, share};
    }
    return taps;
}

DevicePixel mix(DevicePixel a, DevicePixel b, int share) {
    if (share >= whole || a == b) return a;
    const std::uint32_t rest = static_cast<std::uint32_t>(whole - share);
    const std::uint32_t s = static_cast<std::uint32_t>(share);
    // The top byte is the first colour's. Red and blue together, then green: each channel's sum stays below 2^16.
    const std::uint32_t red_blue = ((a & 0xff00ffu) * s + (b & 0xff00ffu) * rest + 0x800080u) >> 8 & 0xff00ffu;
    const std::uint32_t green = ((a & 0x00ff00u) * s + (b & 0x00ff00u) * rest + 0x008000u) >> 8 & 0x00ff00u;
    return (a & 0xff000000u) | red_blue | green;
}

PixelScaler::PixelScaler(int width, int height, int out_width, int out_height)
    : width_(width),
      height_(height),
      across_(taps_along(width, out_width)),
      down_(taps_along(height, out_height)),
      lines_(2 * across_.size()) {}

int PixelScaler::first_out_row(int first_row) const {
    // The first device row that any of frame row first_row reaches.
    const auto row = std::find_if(down_.begin(), down_.end(), [&](const Tap& t) {
        return t.from == first_row || (t.from + 1 == first_row && t.share < whole);
    });
    return static_cast<int>(row - down_.begin());
}

int PixelScaler::last_out_row(int last_row) const {
    const auto row = std::find_if(down_.rbegin(), down_.rend(), [&](const Tap& t) { return t.from <= last_row; });
    return static_cast<int>(down_.rend() - row) - 1;
}

void PixelScaler::draw_rows(const std::uint8_t* frame, int first_row, int last_row,
                            const std::array<DevicePixel, 256>& colours, DevicePixel* out,
                            std::ptrdiff_t out_pitch) const {
    first_row = std::max(first_row, 0);
    last_row = std::min(last_row, height_ - 1);
    if (last_row < first_row) return;
    const std::size_t across = across_.size();
    // A frame row drawn across into one of the two lines; the line keeps
    // which row it holds, so that the device rows of one frame row share it.
    int held[2] = {-1, -1};
    const auto line_of = [&](int row) -> const DevicePixel* {
        const int slot = row & 1;
        DevicePixel* line = lines_.data() + static_cast<std::size_t>(slot) * across;
        if (held[slot] == row) return line;
        const std::uint8_t* in = frame + static_cast<std::ptrdiff_t>(row) * width_;
        for (std::size_t x = 0; x < across; ++x) {
            const Tap tap = across_[x];
            const DevicePixel left = colours[in[tap.from]];
            line[x] = tap.share >= whole ? left : mix(left, colours[in[tap.from + 1]], tap.share);
        }
        held[slot] = row;
        return line;
    };
    const int first = first_out_row(first_row);
    const int last = last_out_row(last_row);
    for (int y = first; y <= last; ++y) {
        const Tap tap = down_[static_cast<std::size_t>(y)];
        DevicePixel* row = out + static_cast<std::ptrdiff_t>(y) * out_pitch;
        const DevicePixel* upper = line_of(tap.from);
        if (tap.share >= whole) {
            std::memcpy(row, upper, across * sizeof(DevicePixel));
            continue;
        }
        const DevicePixel* lower = line_of(tap.from + 1);
        for (std::size_t x = 0; x < across; ++x) row[x] = mix(upper[x], lower[x], tap.share);
    }
}

}  // namespace jackpot
