// The frame as the display gets it at a desktop's scale, and the scale a
// desktop's resolution asks for.
#include "screen/platform/pixel_scaling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace jackpot {
namespace {

// A frame of 3 by 2 pixels: indices 1 2 3 over 4 5 6.
const std::uint8_t frame[] = {1, 2, 3, 4, 5, 6};

std::array<std::uint32_t, 256> colours_times_ten() {
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<std::uint32_t>(i * 10);
    return colours;
}

TEST(PixelScalingTest, EachPixelBecomesASquareOfItsColourAtEveryScale) {
    for (int scale : {1, 2, 3}) {
        const int across = 3 * scale;
        const int down = 2 * scale;
        std::vector<std::uint32_t> out(static_cast<std::size_t>(across * down), 0xdead);
        scale_rows(frame, 3, 0, 1, scale, colours_times_ten(), out.data(), across);
        for (int y = 0; y < down; ++y) {
            for (int x = 0; x < across; ++x) {
                const std::uint32_t expected = 10u * static_cast<std::uint32_t>(1 + (y / scale) * 3 + x / scale);
                ASSERT_EQ(out[static_cast<std::size_t>(y * across + x)], expected)
                    << "scale " << scale << ", device pixel " << x << ", " << y;
            }
        }
    }
}

TEST(PixelScalingTest, OnlyTheBandIsWrittenAndRowsKeepThePitch) {
    // Scale 2 into rows 8 items apart: only frame row 1 (device rows 2 and 3),
    // and only the first 6 items of each.
    const int pitch = 8;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(pitch * 4), 99);
    scale_rows(frame, 3, 1, 1, 2, identity_colours(), out.data(), pitch);
    const std::vector<std::uint8_t> expected = {
        99, 99, 99, 99, 99, 99, 99, 99,
        99, 99, 99, 99, 99, 99, 99, 99,
        4, 4, 5, 5, 6, 6, 99, 99,
        4, 4, 5, 5, 6, 6, 99, 99,
    };
    EXPECT_EQ(out, expected);
}

TEST(PixelScalingTest, TheScaleForAResolutionIsItsWholePartOver96) {
    const std::pair<const char*, int> cases[] = {
        {"96", 1},  {"144", 1}, {"191.9", 1}, {"192", 2}, {"240", 2}, {"288", 3},
        {"72", 1},  {"0", 1},   {"-192", 1},  {"768", 8}, {"9600", 8}, {"", 1},
        {"high", 1}, {"nan", 1}, {"inf", 1},
    };
    for (const auto& [dpi, scale] : cases) EXPECT_EQ(scale_for_dpi(dpi), scale) << "Xft.dpi " << dpi;
}

}  // namespace
}  // namespace jackpot
