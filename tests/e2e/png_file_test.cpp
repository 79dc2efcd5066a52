// The harness's PNG files: the bytes written for a small image, chunk by
// chunk; a window-sized image's data as zlib's compress2 makes it at its
// highest level, and the README's pictures the very bytes written for their
// pixels; images read back as they were written; damaged files refused with
// libpng's reason.
#include "png_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace jackpot::e2e {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t red = 0xFF0000;
constexpr std::uint32_t green = 0x00FF00;
constexpr std::uint32_t blue = 0x0000FF;

RgbImage image(int width, int height, std::vector<std::uint32_t> pixels) {
    return RgbImage{width, height, std::move(pixels)};
}

struct Chunk {
    std::string type;
    Bytes data;
    std::uint32_t crc;
};

std::uint32_t big_endian(const Bytes& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

// The chunks of a file, read as the PNG format lays them out.
std::vector<Chunk> chunks_of(const Bytes& file) {
    std::vector<Chunk> chunks;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = big_endian(file, at);
        Chunk chunk{std::string(file.begin() + at + 4, file.begin() + at + 8),
                    Bytes(file.begin() + at + 8, file.begin() + at + 8 + length), big_endian(file, at + 8 + length)};
        chunks.push_back(chunk);
        at += 12 + length;
    }
    return chunks;
}

std::uint32_t crc_of(const std::string& type, const Bytes& data) {
    Bytes checked(type.begin(), type.end());
    checked.insert(checked.end(), data.begin(), data.end());
    return static_cast<std::uint32_t>(crc32(0, checked.data(), static_cast<uInt>(checked.size())));
}

Bytes inflated(const Bytes& data, std::size_t size) {
    Bytes out(size);
    uLongf length = static_cast<uLongf>(size);
    EXPECT_EQ(uncompress(out.data(), &length, data.data(), static_cast<uLong>(data.size())), Z_OK);
    out.resize(length);
    return out;
}

TEST(PngFileTest, ASmallImageIsWrittenAsAPaletteOfItsColoursInAscendingOrderAndUnfilteredRows) {
    // Row 0: red, blue, green; row 1: green, green, red.
    const Bytes file = png_bytes(image(3, 2, {red, blue, green, green, green, red}));

    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), (Bytes{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}));
    const std::vector<Chunk> chunks = chunks_of(file);
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    // Width 3, height 2, bit depth 8, colour type 3 (palette), deflate, the
    // standard filters, not interlaced.
    EXPECT_EQ(chunks[0].data, (Bytes{0, 0, 0, 3, 0, 0, 0, 2, 8, 3, 0, 0, 0}));
    EXPECT_EQ(chunks[1].type, "PLTE");
    EXPECT_EQ(chunks[1].data, (Bytes{0, 0, 255, 0, 255, 0, 255, 0, 0}));  // blue, green, red
    EXPECT_EQ(chunks[2].type, "IDAT");
    // Each row: filter type 0, then the palette indices.
    EXPECT_EQ(inflated(chunks[2].data, 64), (Bytes{0, 2, 0, 1, 0, 1, 1, 2}));
    EXPECT_EQ(chunks[3].type, "IEND");
    EXPECT_TRUE(chunks[3].data.empty());
    EXPECT_EQ(chunks[3].crc, 0xAE426082u);  // the CRC every IEND chunk has
    for (const Chunk& chunk : chunks) EXPECT_EQ(chunk.crc, crc_of(chunk.type, chunk.data)) << chunk.type;
}

TEST(PngFileTest, TheSamePixelsGiveTheSameBytes) {
    std::vector<std::uint32_t> pixels(640 * 480, 0x000000);
    for (std::size_t i = 0; i < pixels.size(); i += 7) pixels[i] = 0xFFFFFF;
    const Bytes first = png_bytes(image(640, 480, pixels));
    const Bytes second = png_bytes(image(640, 480, pixels));
    EXPECT_EQ(first, second);
}

TEST(PngFileTest, MoreThan256ColoursAreWrittenAsRgb) {
    // 300 colours: pixel i is (i << 12) | i.
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t i = 0; i < 300; ++i) pixels.push_back((i << 12) | i);
    const Bytes file = png_bytes(image(300, 1, pixels));
    const std::vector<Chunk> chunks = chunks_of(file);
    ASSERT_EQ(chunks.size(), 3u);  // no PLTE
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[0].data[8], 8);  // bit depth
    EXPECT_EQ(chunks[0].data[9], 2);  // colour type 2: RGB
    const Bytes rows = inflated(chunks[1].data, 1 + 300 * 3);
    ASSERT_EQ(rows.size(), 1u + 300 * 3);
    EXPECT_EQ(rows[0], 0);                                                                        // filter type 0
    EXPECT_EQ(Bytes(rows.begin() + 1 + 3, rows.begin() + 1 + 6), (Bytes{0x00, 0x10, 0x01}));      // pixel 1
    EXPECT_EQ(Bytes(rows.begin() + 1 + 897, rows.begin() + 1 + 900), (Bytes{0x12, 0xB1, 0x2B}));  // pixel 299
}

TEST(PngFileTest, AWindowSizedImageIsOneZlibStreamAsCompress2MakesItAtTheHighestLevel) {
    // 640 by 480 pixels of two colours: black, and white at every seventh.
    std::vector<std::uint32_t> pixels(640 * 480, 0x000000);
    for (std::size_t i = 0; i < pixels.size(); i += 7) pixels[i] = 0xFFFFFF;
    const std::vector<Chunk> chunks = chunks_of(png_bytes(image(640, 480, pixels)));
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[2].type, "IDAT");

    // Each row: filter type 0, then the palette indices (black 0, white 1).
    Bytes rows;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (i % 640 == 0) rows.push_back(0);
        rows.push_back(pixels[i] == 0 ? 0 : 1);
    }
    uLongf length = compressBound(static_cast<uLong>(rows.size()));
    Bytes stream(length);
    ASSERT_EQ(compress2(stream.data(), &length, rows.data(), static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION),
              Z_OK);
    stream.resize(length);
    EXPECT_EQ(chunks[2].data, stream);
}

// The README's pictures, read and written again, give the committed files
// byte for byte: taking them afresh changes them only where the pixels change.
TEST(PngFileTest, TheReadmePicturesAreTheBytesWrittenForTheirPixels) {
    for (const char* name : {"title-screen.png", "lucky-dip-run.png"}) {
        const std::string path = std::string(JACKPOT_DOCS_DIR) + "/" + name;
        std::ifstream file(path, std::ios::binary);
        ASSERT_TRUE(file) << "cannot open " << path;
        const Bytes committed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(png_bytes(read_png(path)), committed) << path;
    }
}

struct RoundTrip {
    const char* name;
    RgbImage image;
};

void PrintTo(const RoundTrip& trip, std::ostream* out) { *out << trip.name; }

class PngRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(PngRoundTripTest, ReadsBackThePixelsWritten) {
    const RgbImage& written = GetParam().image;
    const RgbImage read = image_of_png(png_bytes(written));
    EXPECT_EQ(read.width, written.width);
    EXPECT_EQ(read.height, written.height);
    EXPECT_EQ(read.pixels, written.pixels);
}

RgbImage screen_like() {
    std::vector<std::uint32_t> pixels(640 * 480, 0x000000);
    for (int y = 40; y < 56; ++y) {
        for (int x = 232; x < 408; x += 3) pixels[static_cast<std::size_t>(y) * 640 + x] = 0xFFFFFF;
    }
    return image(640, 480, pixels);
}

RgbImage many_colours() {
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t i = 0; i < 17 * 23; ++i) pixels.push_back((i * 2654435761u) & 0xFFFFFF);
    return image(17, 23, pixels);
}

INSTANTIATE_TEST_SUITE_P(PngImages, PngRoundTripTest,
                         ::testing::Values(RoundTrip{"OnePixel", image(1, 1, {0x123456})},
                                           RoundTrip{"OddWidth", image(5, 3,
                                                                       {red, green, blue, red, green, blue, red, green,
                                                                        blue, red, green, blue, red, green, blue})},
                                           RoundTrip{"AScreenOfTwoColours", screen_like()},
                                           RoundTrip{"MoreColoursThanAPalette", many_colours()}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file spoiled one way, and words of libpng's that the message must hold.
struct Damage {
    const char* name;
    Bytes (*spoil)(Bytes file);
    const char* said;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class PngDamageTest : public ::testing::TestWithParam<Damage> {};

TEST_P(PngDamageTest, IsRefusedWithAMessageThatSaysHow) {
    const Bytes good = png_bytes(image(3, 2, {red, blue, green, green, green, red}));
    try {
        image_of_png(GetParam().spoil(good));
        FAIL() << "the damaged file was read";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().said), std::string::npos) << error.what();
    }
}

// Where the IDAT chunk's data starts in a file written from the image above:
// signature 8, IHDR 12 + 13, PLTE 12 + 9, then IDAT's length and type.
constexpr std::size_t idat_data = 8 + 25 + 21 + 8;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    PngFiles, PngDamageTest,
    ::testing::Values(
        Damage{"NotPng", [](Bytes file) { file[1] = 'J'; return file; }, "Not a PNG file"},
        // The width's last byte changed: the header's CRC no longer matches.
        Damage{"ChangedHeader", [](Bytes file) { file[8 + 8 + 3] ^= 0x01; return file; }, "CRC"},
        Damage{"ChangedData", [](Bytes file) { file[idat_data + 2] ^= 0x01; return file; }, "IDAT"},
        Damage{"CutInTheImageData", [](Bytes file) { file.resize(idat_data + 4); return file; }, "end of data"},
        Damage{"NoHeaderFirst",
               [](Bytes file) {
                   // Drops IHDR: the PLTE chunk comes first.
                   file.erase(file.begin() + 8, file.begin() + 8 + 25);
                   return file;
               },
               "IHDR"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace jackpot::e2e
