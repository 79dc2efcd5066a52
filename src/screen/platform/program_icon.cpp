// The icon's picture: a white lottery ball with a red band, on blue.
#include "screen/platform/program_icon.h"

#include <cmath>
#include <cstddef>

namespace jackpot {

namespace {

// Every colour is 0xAARRGGBB with alpha 0xff, so no pixel of the icon is transparent.
constexpr std::uint32_t background = 0xff0000aa;
constexpr std::uint32_t ball = 0xffffffff;
constexpr std::uint32_t band = 0xffff0000;

std::vector<std::uint32_t> drawn_icon(int size) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    // The centre sits between pixels so the disc is symmetric: for 32 it is 15.5, and pixels 15
    // and 16 lie equally far from it.
    const double centre = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            std::uint32_t colour = background;
            // The disc's radius is size / 2 - 1, 15 for 32. Inside it, rows closer than size / 8
            // to the centre form the band: for 32 that is rows 12 to 19, eight rows.
            if (std::hypot(x - centre, y - centre) <= size / 2.0 - 1) {
                colour = std::abs(y - centre) < size / 8.0 ? band : ball;
            }
            pixels[static_cast<std::size_t>(y) * size + x] = colour;
        }
    }
    return pixels;
}

}  // namespace

std::vector<std::uint32_t> program_icon(int size) {
    if (size == small_icon_size || size == large_icon_size) return drawn_icon(size);
    const std::vector<std::uint32_t> source = drawn_icon(large_icon_size);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        // Nearest pixel by integer division: for size 48, y = 47 reads source row 47 * 32 / 48 =
        // 31. Because y stays below size, the source row stays below 32.
        const int from_y = y * large_icon_size / size;
        for (int x = 0; x < size; ++x) {
            const int from_x = x * large_icon_size / size;
            pixels[static_cast<std::size_t>(y) * size + x] =
                source[static_cast<std::size_t>(from_y) * large_icon_size + from_x];
        }
    }
    return pixels;
}

}  // namespace jackpot
