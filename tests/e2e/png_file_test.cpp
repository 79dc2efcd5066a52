// The harness's PNG files: the bytes written for a small image, chunk by
// chunk; images read back as they were written; files in the other forms PNG
// allows (fewer bits per palette index, filtered rows) read as PNG defines
// them; damaged files refused with a message that says how.
#include "png_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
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

void put_u32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_chunk(Bytes& out, const std::string& type, const Bytes& data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, crc_of(type, data));
}

// A PNG file made here, as another program may write one: the header's
// fields, the palette (none when empty) and the rows with their filter bytes.
Bytes png_file(int width, int height, std::uint8_t bit_depth, std::uint8_t colour_type, const Bytes& palette,
               const Bytes& rows) {
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {bit_depth, colour_type, 0, 0, 0});
    put_chunk(file, "IHDR", header);
    if (!palette.empty()) put_chunk(file, "PLTE", palette);
    uLongf length = compressBound(static_cast<uLong>(rows.size()));
    Bytes compressed(length);
    EXPECT_EQ(compress2(compressed.data(), &length, rows.data(), static_cast<uLong>(rows.size()), 6), Z_OK);
    compressed.resize(length);
    put_chunk(file, "IDAT", compressed);
    put_chunk(file, "IEND", {});
    return file;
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
    EXPECT_EQ(rows[0], 0);  // filter type 0
    EXPECT_EQ(Bytes(rows.begin() + 1 + 3, rows.begin() + 1 + 6), (Bytes{0x00, 0x10, 0x01}));    // pixel 1
    EXPECT_EQ(Bytes(rows.begin() + 1 + 897, rows.begin() + 1 + 900), (Bytes{0x12, 0xB1, 0x2B}));  // pixel 299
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
                                           RoundTrip{"OddWidth", image(5, 3, {red, green, blue, red, green, blue, red,
                                                                              green, blue, red, green, blue, red, green,
                                                                              blue})},
                                           RoundTrip{"AScreenOfTwoColours", screen_like()},
                                           RoundTrip{"MoreColoursThanAPalette", many_colours()}),
                         [](const auto& info) { return std::string(info.param.name); });

// Files in the forms PNG allows beside those written here.
struct OtherFile {
    const char* name;
    int width;
    int height;
    std::uint8_t bit_depth;
    std::uint8_t colour_type;
    Bytes palette;
    Bytes rows;  // each with its filter byte first
    std::vector<std::uint32_t> pixels;
};

void PrintTo(const OtherFile& file, std::ostream* out) { *out << file.name; }

class PngOtherFileTest : public ::testing::TestWithParam<OtherFile> {};

TEST_P(PngOtherFileTest, IsReadAsPngDefinesIt) {
    const OtherFile& file = GetParam();
    const RgbImage read =
        image_of_png(png_file(file.width, file.height, file.bit_depth, file.colour_type, file.palette, file.rows));
    EXPECT_EQ(read.width, file.width);
    EXPECT_EQ(read.height, file.height);
    EXPECT_EQ(read.pixels, file.pixels);
}

const Bytes black_and_white = {0, 0, 0, 255, 255, 255};
const Bytes four_greys = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};

INSTANTIATE_TEST_SUITE_P(
    PngFiles, PngOtherFileTest,
    ::testing::Values(
        // One bit an index, the leftmost pixel in the highest bit; the last
        // byte's spare bits are left over.
        OtherFile{"OneBitPalette", 10, 1, 1, 3, black_and_white, {0, 0b10110000, 0b01000000},
                  {0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF, 0, 0, 0, 0, 0, 0xFFFFFF}},
        OtherFile{"TwoBitPalette", 5, 1, 2, 3, four_greys, {0, 0b00011011, 0b10000000},
                  {0x000000, 0x010101, 0x020202, 0x030303, 0x020202}},
        OtherFile{"FourBitPalette", 3, 1, 4, 3, four_greys, {0, 0x12, 0x30}, {0x010101, 0x020202, 0x030303}},
        // Sub: each byte adds the one a pixel to its left.
        OtherFile{"SubFilter", 2, 1, 8, 2, {}, {1, 10, 20, 30, 5, 5, 5}, {0x0A141E, 0x0F1923}},
        // Up: each byte adds the one above it.
        OtherFile{"UpFilter", 2, 2, 8, 2, {}, {0, 1, 2, 3, 4, 5, 6, 2, 1, 1, 1, 1, 1, 1},
                  {0x010203, 0x040506, 0x020304, 0x050607}},
        // Average: the mean of left and above, rounded down: (0 + 10) / 2 = 5,
        // then (9 + 20) / 2 = 14.
        OtherFile{"AverageFilter", 2, 2, 8, 2, {}, {0, 10, 10, 10, 20, 20, 20, 3, 4, 4, 4, 1, 1, 1},
                  {0x0A0A0A, 0x141414, 0x090909, 0x0F0F0F}},
        // Paeth: of left, above and upper left, the one nearest to left +
        // above - upper left: above (10) for the first pixel, then with left
        // 15, above 30, upper left 10 (estimate 35): above again.
        OtherFile{"PaethFilter", 2, 2, 8, 2, {}, {0, 10, 10, 10, 30, 30, 30, 4, 5, 5, 5, 1, 1, 1},
                  {0x0A0A0A, 0x1E1E1E, 0x0F0F0F, 0x1F1F1F}},
        // Paeth with above and upper left equally near: above. Left 0, above
        // 30, upper left 10 (estimate 20).
        OtherFile{"PaethFilterTieGoesAbove", 2, 2, 8, 2, {}, {0, 10, 10, 10, 30, 30, 30, 4, 246, 246, 246, 1, 1, 1},
                  {0x0A0A0A, 0x1E1E1E, 0x000000, 0x1F1F1F}},
        // Paeth choosing left: left 200, above 10, upper left 10 (estimate 200).
        OtherFile{"PaethFilterTakingLeft", 2, 2, 8, 2, {}, {0, 10, 10, 10, 10, 10, 10, 4, 190, 190, 190, 1, 1, 1},
                  {0x0A0A0A, 0x0A0A0A, 0xC8C8C8, 0xC9C9C9}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file spoiled one way, and a word the message must hold.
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

INSTANTIATE_TEST_SUITE_P(
    PngFiles, PngDamageTest,
    ::testing::Values(
        Damage{"NotPng", [](Bytes file) { file[1] = 'J'; return file; }, "signature"},
        Damage{"ChangedData", [](Bytes file) { file[idat_data + 2] ^= 0x01; return file; }, "damaged"},
        Damage{"CutShort", [](Bytes file) { file.resize(file.size() - 6); return file; }, "ends inside a chunk"},
        Damage{"NoHeaderFirst",
               [](Bytes file) {
                   // Drops IHDR: the PLTE chunk comes first.
                   file.erase(file.begin() + 8, file.begin() + 8 + 25);
                   return file;
               },
               "not IHDR"},
        Damage{"IndexBeyondThePalette",
               [](Bytes) { return png_file(2, 1, 8, 3, {0, 0, 0, 9, 9, 9}, {0, 1, 2}); }, "palette index 2"},
        Damage{"Interlaced",
               [](Bytes file) {
                   file[8 + 8 + 12] = 1;
                   const Bytes header(file.begin() + 16, file.begin() + 29);
                   const std::uint32_t crc = crc_of("IHDR", header);
                   for (int i = 0; i < 4; ++i) file[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
                   return file;
               },
               "interlaced"},
        Damage{"RowsMissing", [](Bytes) { return png_file(2, 3, 8, 3, {0, 0, 0}, {0, 0, 0, 0, 0, 0}); },
               "not the 9"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jackpot::e2e
