// The frame as the display gets it at a desktop's scale: whole scales give
// squares, fractional ones keep every device pixel inside a frame pixel exact
// and blend only those on a border.
#include "screen/platform/pixel_scaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace jackpot {
namespace {

// Index i is grey level i * 50, 0 to 250 (index 6 up: 250).
std::array<DevicePixel, 256> greys() {
    // Only indexes 0 to 5 give distinct greys; every higher index clamps to 250, so any of the 256
    // bytes maps to some grey. The top byte stays zero.
    std::array<DevicePixel, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // The level is clamped before shifting, so it never exceeds one byte. For example, i = 3
        // gives 150 and i = 7 gives 350, clamped to 250. The level is then copied into all three
        // low bytes.
        const std::uint32_t level = static_cast<std::uint32_t>(std::min<std::size_t>(i * 50, 250));
        colours[i] = level << 16 | level << 8 | level;
    }
    return colours;
}

// Reads only the low byte. The first test separately checks that the other two channels equal it,
// so this one byte stands for the whole grey.
int grey_of(DevicePixel pixel) { return static_cast<int>(pixel & 0xff); }

// A frame of 7 by 5 pixels, no two neighbours alike.
struct Frame {
    static constexpr int width = 7;
    static constexpr int height = 5;
    std::vector<std::uint8_t> pixels;

    Frame() {
        for (int y = 0; y < height; ++y) {
            // Horizontal neighbours differ by 2 mod 6 and vertical ones by 3 mod 6, so no two
            // neighbours are ever equal. For example, (1,1) gives 5, (2,1) gives 7 % 6 = 1 and
            // (1,2) gives 8 % 6 = 2. The values 0 to 5 index the greys 0 to 250.
            for (int x = 0; x < width; ++x) pixels.push_back(static_cast<std::uint8_t>((x * 2 + y * 3) % 6));
        }
    }
    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

struct Drawn {
    int width;
    int height;
    std::vector<DevicePixel> pixels;
    // Rows are packed: the width doubles as the pitch, matching the pitch that draw passes.
    DevicePixel at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Drawn draw(const Frame& frame, int out_width, int out_height, int first_row, int last_row,
           DevicePixel background = 0xdeadbe) {
    const PixelScaler scaler(Frame::width, Frame::height, out_width, out_height);
    // The output is pre-filled with the background, so pixels that draw_rows leaves alone stay
    // detectable. The band test relies on this, expecting 0xdeadbe outside the rows a band
    // reaches.
    Drawn drawn{out_width, out_height,
                std::vector<DevicePixel>(static_cast<std::size_t>(out_width * out_height), background)};
    // The pitch equals out_width, so each device row starts right after the previous one.
    scaler.draw_rows(frame.pixels.data(), first_row, last_row, greys(), drawn.pixels.data(), out_width);
    return drawn;
}

// The frame pixels that device pixel d of `out` covers along an axis of `in`
// frame pixels: those whose span [i/in, (i+1)/in) meets [d/out, (d+1)/out),
// counted in units of 1/(in*out) so that nothing is rounded.
std::vector<int> covered(int d, int in, int out) {
    std::vector<int> pixels;
    for (int i = 0; i < in; ++i) {
        // Frame pixel i spans [i*out, (i+1)*out) and device pixel d spans [d*in, (d+1)*in), both
        // in units of 1/(in*out). For example, with in = 2, out = 3 and d = 1, the device span is
        // [2,4). It meets pixel 0 at [0,3) and pixel 1 at [3,6), so it is a border pixel.
        const long long from = static_cast<long long>(i) * out;
        const long long to = from + out;
        const long long device_from = static_cast<long long>(d) * in;
        const long long device_to = device_from + in;
        // Both comparisons are strict, so spans that only touch at an end point do not count as
        // covered.
        if (from < device_to && device_from < to) pixels.push_back(i);
    }
    return pixels;
}

TEST(PixelScalingTest, InsideAPixelExactOnABorderBetweenTheColoursItTouchesAtEveryScale) {
    const Frame frame;
    for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0}) {
        // Sizes are rounded to whole device pixels. At 1.25, 7 × 1.25 = 8.75 becomes 9 and 5 ×
        // 1.25 = 6.25 becomes 6, so the two axes scale by slightly different factors.
        const int out_width = static_cast<int>(std::lround(Frame::width * scale));
        const int out_height = static_cast<int>(std::lround(Frame::height * scale));
        const Drawn drawn = draw(frame, out_width, out_height, 0, Frame::height - 1);
        int inside = 0;
        for (int y = 0; y < out_height; ++y) {
            const std::vector<int> rows = covered(y, Frame::height, out_height);
            for (int x = 0; x < out_width; ++x) {
                const std::vector<int> columns = covered(x, Frame::width, out_width);
                int lowest = 255;
                int highest = 0;
                for (int row : rows) {
                    for (int column : columns) {
                        lowest = std::min(lowest, grey_of(greys()[static_cast<std::size_t>(frame.at(column, row))]));
                        highest = std::max(highest, grey_of(greys()[static_cast<std::size_t>(frame.at(column, row))]));
                    }
                }
                const int grey = grey_of(drawn.at(x, y));
                // All three channels must equal the low byte, so a blend never tints the grey.
                ASSERT_EQ(drawn.at(x, y) & 0xffffff, static_cast<DevicePixel>(grey * 0x010101))
                    << "scale " << scale << ", device pixel " << x << ", " << y << " is no grey";
                // A device pixel inside a single frame pixel has lowest equal to highest, so it
                // must show exactly that frame pixel's grey.
                if (rows.size() == 1 && columns.size() == 1) {
                    ++inside;
                    ASSERT_EQ(grey, lowest) << "scale " << scale << ", device pixel " << x << ", " << y;
                } else {
                    // Every scale here is at least 1, so a device pixel is no wider than a frame
                    // pixel and can meet at most two frame pixels along each axis.
                    ASSERT_LE(rows.size(), 2u);
                    ASSERT_LE(columns.size(), 2u);
                    // A border pixel's blend must lie between the darkest and lightest greys it
                    // touches.
                    ASSERT_GE(grey, lowest) << "scale " << scale << ", device pixel " << x << ", " << y;
                    ASSERT_LE(grey, highest) << "scale " << scale << ", device pixel " << x << ", " << y;
                }
            }
        }
        // At a whole scale k, out = in * k, so every device pixel lies inside one frame pixel and
        // none is a border pixel.
        if (scale == std::floor(scale)) {
            EXPECT_EQ(inside, out_width * out_height) << "scale " << scale;
        }
    }
}

TEST(PixelScalingTest, At150PercentTwoPixelsBecomeThreeWithTheMiddleOneHalfOfEach) {
    // Black and white, 2 by 1, shown 3 by 2 (1.5 across, 2 down).
    const std::uint8_t frame[] = {0, 5};
    const PixelScaler scaler(2, 1, 3, 2);
    std::vector<DevicePixel> out(6, 0);
    // Only frame row 0 is drawn, with a pitch of 3. The vertical factor of 2 fills both device
    // rows.
    scaler.draw_rows(frame, 0, 0, greys(), out.data(), 3);
    // 250 and 0 half each: 125.
    const std::vector<DevicePixel> expected = {0x000000, 0x7d7d7d, 0xfafafa, 0x000000, 0x7d7d7d, 0xfafafa};
    // The middle device column covers [2,4) against a frame-pixel border at 3, so it takes half of
    // each pixel: (0 + 250) / 2 = 125 = 0x7d. Index 5 gives 250 = 0xfa.
    EXPECT_EQ(out, expected);
}

TEST(PixelScalingTest, ABandRedrawsTheDeviceRowsItReachesAsTheWholeFrameDrawsThem) {
    const Frame frame;
    for (double scale : {1.0, 1.5, 1.75, 2.0, 2.5}) {
        const int out_width = static_cast<int>(std::lround(Frame::width * scale));
        const int out_height = static_cast<int>(std::lround(Frame::height * scale));
        // Drawing the whole frame gives the reference that every band is compared with.
        const Drawn whole = draw(frame, out_width, out_height, 0, Frame::height - 1);
        const PixelScaler scaler(Frame::width, Frame::height, out_width, out_height);
        for (int first = 0; first < Frame::height; ++first) {
            for (int last = first; last < Frame::height; ++last) {
                const Drawn band = draw(frame, out_width, out_height, first, last);
                // The device rows that cover any part of frame rows first to last.
                int top = out_height;
                int bottom = -1;
                for (int y = 0; y < out_height; ++y) {
                    for (int row : covered(y, Frame::height, out_height)) {
                        if (row >= first && row <= last) {
                            top = std::min(top, y);
                            bottom = std::max(bottom, y);
                        }
                    }
                }
                // The scaler's own row bounds must agree with the exact coverage computed by
                // covered.
                EXPECT_EQ(scaler.first_out_row(first), top) << "scale " << scale << ", rows " << first;
                EXPECT_EQ(scaler.last_out_row(last), bottom) << "scale " << scale << ", rows " << last;
                for (int y = 0; y < out_height; ++y) {
                    for (int x = 0; x < out_width; ++x) {
                        // A device row on the band's edge still has to equal the whole drawing.
                        // Its blend with the frame row just outside the band must therefore come
                        // out the same as when that row is drawn too.
                        const DevicePixel expected = y >= top && y <= bottom ? whole.at(x, y) : 0xdeadbe;
                        ASSERT_EQ(band.at(x, y), expected) << "scale " << scale << ", rows " << first << " to " << last
                                                           << ", device pixel " << x << ", " << y;
                    }
                }
            }
        }
    }
}

TEST(PixelScalingTest, RowsKeepThePitchAndNothingBeyondTheWidthIsWritten) {
    // Frame row 1 holds 4, 5 and 6, which give greys 200, 250 and 250.
    const std::uint8_t frame[] = {1, 2, 3, 4, 5, 6};  // 3 by 2
    const PixelScaler scaler(3, 2, 6, 4);
    // A pitch of 8 against a width of 6 leaves columns 6 and 7 of each device row, which must stay
    // 99.
    const int pitch = 8;
    std::vector<DevicePixel> out(static_cast<std::size_t>(pitch * 4), 99);
    // At scale 2, frame row 1 alone maps to device rows 2 and 3; rows 0 and 1 stay untouched.
    scaler.draw_rows(frame, 1, 1, greys(), out.data(), pitch);
    const DevicePixel g4 = 200 * 0x010101u;
    // Both 5 and 6 map to 250 because greys clamps, so the last four columns share one value.
    const DevicePixel g5 = 250 * 0x010101u;
    // clang-format off
    const std::vector<DevicePixel> expected = {
        99, 99, 99, 99, 99, 99, 99, 99,
        99, 99, 99, 99, 99, 99, 99, 99,
        g4, g4, g5, g5, g5, g5, 99, 99,
        g4, g4, g5, g5, g5, g5, 99, 99,
    };
    // clang-format on
    EXPECT_EQ(out, expected);
}

TEST(PixelScalingTest, MixingKeepsTheFirstColoursTopByteAndRoundsEachChannel) {
    // The weight is the first colour's share out of 256. When both colours have the same low
    // channels the result is unchanged, and the top byte comes from the first colour only.
    EXPECT_EQ(mix(0xff102030, 0x00102030, 77), 0xff102030u);
    // 255 × 128 / 256 = 127.5 rounds up to 128, which is 0x80.
    EXPECT_EQ(mix(0xff000000, 0x00ffffff, 128), 0xff808080u);
    // Red is 255 × 64 / 256 = 63.75, which rounds to 0x40. Blue is 255 × 192 / 256 = 191.25, which
    // rounds to 0xbf.
    EXPECT_EQ(mix(0x00ff0000, 0x000000ff, 64), 0x004000bfu);
    // A weight of 256 gives the first colour whole.
    EXPECT_EQ(mix(0x00ff0000, 0x000000ff, 256), 0x00ff0000u);
}

}  // namespace
}  // namespace jackpot
