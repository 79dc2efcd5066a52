// PNG files of the window's pixels, written and read with zlib (compress2 and
// uncompress for the image data, crc32 for the chunks' check values).
#include "png_file.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace jackpot::e2e {

namespace {

constexpr std::array<std::uint8_t, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

constexpr std::uint8_t palette_colour_type = 3;
constexpr std::uint8_t rgb_colour_type = 2;
constexpr std::size_t most_palette_colours = 256;
// The largest width or height read: far beyond any window, and small enough
// that a damaged size cannot ask for gigabytes.
constexpr std::uint32_t largest_side = 1u << 14;

enum Filter : std::uint8_t { none = 0, sub = 1, up = 2, average = 3, paeth = 4 };

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t get_u32(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

std::uint32_t crc_of(const std::uint8_t* bytes, std::size_t length) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes lengths as uInt; a chunk is far shorter than that.
    crc = crc32(crc, bytes, static_cast<uInt>(length));
    return static_cast<std::uint32_t>(crc);
}

// A chunk: its length, its type and data, and the CRC of type and data.
void put_chunk(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t checked_from = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, crc_of(out.data() + checked_from, out.size() - checked_from));
}

std::vector<std::uint8_t> deflated(const std::vector<std::uint8_t>& raw) {
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> out(length);
    if (compress2(out.data(), &length, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("zlib could not compress the picture");
    }
    out.resize(length);
    return out;
}

std::uint8_t paeth_predictor(int left, int above, int upper_left) {
    const int estimate = left + above - upper_left;
    const int to_left = std::abs(estimate - left);
    const int to_above = std::abs(estimate - above);
    const int to_upper_left = std::abs(estimate - upper_left);
    if (to_left <= to_above && to_left <= to_upper_left) return static_cast<std::uint8_t>(left);
    if (to_above <= to_upper_left) return static_cast<std::uint8_t>(above);
    return static_cast<std::uint8_t>(upper_left);
}

// Undoes the row filters in place: `data` holds each row as its filter type
// and `row_bytes` bytes; `step` is the bytes of a pixel (at least 1).
void unfilter(std::vector<std::uint8_t>& data, std::size_t rows, std::size_t row_bytes, std::size_t step) {
    const std::size_t stride = row_bytes + 1;
    for (std::size_t y = 0; y < rows; ++y) {
        std::uint8_t* row = data.data() + y * stride;
        const std::uint8_t filter = row[0];
        std::uint8_t* pixels = row + 1;
        const std::uint8_t* above = y > 0 ? data.data() + (y - 1) * stride + 1 : nullptr;
        for (std::size_t x = 0; x < row_bytes; ++x) {
            const int a = x >= step ? pixels[x - step] : 0;
            const int b = above ? above[x] : 0;
            const int c = above && x >= step ? above[x - step] : 0;
            switch (filter) {
            case none:
                break;
            case sub:
                pixels[x] = static_cast<std::uint8_t>(pixels[x] + a);
                break;
            case up:
                pixels[x] = static_cast<std::uint8_t>(pixels[x] + b);
                break;
            case average:
                pixels[x] = static_cast<std::uint8_t>(pixels[x] + (a + b) / 2);
                break;
            case paeth:
                pixels[x] = static_cast<std::uint8_t>(pixels[x] + paeth_predictor(a, b, c));
                break;
            default:
                throw std::runtime_error("row " + std::to_string(y) + " has the filter type " +
                                         std::to_string(filter) + ", which PNG does not have");
            }
        }
    }
}

}  // namespace

std::vector<std::uint8_t> png_bytes(const RgbImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        throw std::invalid_argument("png_bytes: an image of " + std::to_string(image.width) + " by " +
                                    std::to_string(image.height) + " pixels with " +
                                    std::to_string(image.pixels.size()) + " pixels given");
    }
    if (std::any_of(image.pixels.begin(), image.pixels.end(), [](std::uint32_t p) { return p > 0xFFFFFF; })) {
        throw std::invalid_argument("png_bytes: a pixel is not 0xRRGGBB");
    }
    std::vector<std::uint32_t> colours = image.pixels;
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    const bool with_palette = colours.size() <= most_palette_colours;

    // Each row: filter type none, then the pixels as palette indices or RGB.
    const auto width = static_cast<std::size_t>(image.width);
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(image.height) * (1 + width * (with_palette ? 1 : 3)));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(none);
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t colour = image.at(x, y);
            if (with_palette) {
                const auto found = std::lower_bound(colours.begin(), colours.end(), colour);
                raw.push_back(static_cast<std::uint8_t>(found - colours.begin()));
            } else {
                raw.push_back(static_cast<std::uint8_t>(colour >> 16));
                raw.push_back(static_cast<std::uint8_t>(colour >> 8));
                raw.push_back(static_cast<std::uint8_t>(colour));
            }
        }
    }

    std::vector<std::uint8_t> out(signature.begin(), signature.end());
    std::vector<std::uint8_t> header;
    put_u32(header, static_cast<std::uint32_t>(image.width));
    put_u32(header, static_cast<std::uint32_t>(image.height));
    // Bit depth 8; the colour type; compression, filter method and interlace
    // method 0 (deflate, the five row filters, not interlaced).
    header.insert(header.end(), {8, with_palette ? palette_colour_type : rgb_colour_type, 0, 0, 0});
    put_chunk(out, "IHDR", header);
    if (with_palette) {
        std::vector<std::uint8_t> palette;
        for (std::uint32_t colour : colours) {
            palette.insert(palette.end(), {static_cast<std::uint8_t>(colour >> 16),
                                           static_cast<std::uint8_t>(colour >> 8), static_cast<std::uint8_t>(colour)});
        }
        put_chunk(out, "PLTE", palette);
    }
    put_chunk(out, "IDAT", deflated(raw));
    put_chunk(out, "IEND", {});
    return out;
}

RgbImage image_of_png(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < signature.size() || !std::equal(signature.begin(), signature.end(), bytes.begin())) {
        throw std::runtime_error("not a PNG file: it does not start with the PNG signature");
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bit_depth = 0;
    std::uint8_t colour_type = 0;
    std::vector<std::uint32_t> palette;
    std::vector<std::uint8_t> compressed;
    bool header_seen = false;
    bool end_seen = false;
    std::size_t at = signature.size();
    while (!end_seen) {
        if (bytes.size() - at < 12) throw std::runtime_error("the file ends inside a chunk, before IEND");
        const std::uint32_t length = get_u32(bytes.data() + at);
        if (length > bytes.size() - at - 12) throw std::runtime_error("a chunk is longer than the rest of the file");
        const std::uint8_t* type_and_data = bytes.data() + at + 4;
        const std::string type(type_and_data, type_and_data + 4);
        const std::uint8_t* data = type_and_data + 4;
        if (get_u32(data + length) != crc_of(type_and_data, 4 + std::size_t{length})) {
            throw std::runtime_error("the chunk " + type + " at byte " + std::to_string(at) +
                                     " is damaged: its CRC does not match");
        }
        at += 12 + std::size_t{length};
        if (!header_seen && type != "IHDR") throw std::runtime_error("the first chunk is " + type + ", not IHDR");
        if (type == "IHDR") {
            if (header_seen || length != 13) throw std::runtime_error("a second IHDR, or one not 13 bytes long");
            header_seen = true;
            width = get_u32(data);
            height = get_u32(data + 4);
            bit_depth = data[8];
            colour_type = data[9];
            if (width == 0 || height == 0 || width > largest_side || height > largest_side) {
                throw std::runtime_error("an image of " + std::to_string(width) + " by " + std::to_string(height) +
                                         " pixels is not read here");
            }
            const bool palette_depth = bit_depth == 1 || bit_depth == 2 || bit_depth == 4 || bit_depth == 8;
            if (!(colour_type == palette_colour_type && palette_depth) &&
                !(colour_type == rgb_colour_type && bit_depth == 8)) {
                throw std::runtime_error("colour type " + std::to_string(colour_type) + " at bit depth " +
                                         std::to_string(bit_depth) +
                                         " is not read here (palette images at 1 to 8 bits and RGB at 8 bits are)");
            }
            if (data[10] != 0 || data[11] != 0) throw std::runtime_error("an unknown compression or filter method");
            if (data[12] != 0) throw std::runtime_error("an interlaced image is not read here");
        } else if (type == "PLTE") {
            if (length % 3 != 0 || length / 3 > most_palette_colours) {
                throw std::runtime_error("a palette of " + std::to_string(length) + " bytes");
            }
            palette.clear();
            for (std::uint32_t i = 0; i < length; i += 3) {
                palette.push_back((std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) | data[i + 2]);
            }
        } else if (type == "IDAT") {
            compressed.insert(compressed.end(), data, data + length);
        } else if (type == "IEND") {
            end_seen = true;
        } else if ((type[0] & 0x20) == 0) {
            // A chunk whose type starts with a capital letter is one a reader
            // must understand; the others may be passed over.
            throw std::runtime_error("the chunk " + type + " is not read here");
        }
    }
    if (colour_type == palette_colour_type && palette.empty()) {
        throw std::runtime_error("a palette image without a palette (PLTE)");
    }

    const std::size_t bits_per_pixel = colour_type == rgb_colour_type ? 24 : bit_depth;
    const std::size_t row_bytes = (std::size_t{width} * bits_per_pixel + 7) / 8;
    const std::size_t expected = std::size_t{height} * (1 + row_bytes);
    // One byte more than the rows take, so that data left over shows.
    std::vector<std::uint8_t> data(expected + 1);
    uLongf length = static_cast<uLongf>(data.size());
    const int inflated =
        uncompress(data.data(), &length, compressed.data(), static_cast<uLong>(compressed.size()));
    if (inflated != Z_OK) {
        throw std::runtime_error("the image data does not decompress (zlib: " + std::string(zError(inflated)) + ")");
    }
    if (length != expected) {
        throw std::runtime_error("the image data is " + std::to_string(length) + " bytes, not the " +
                                 std::to_string(expected) + " that " + std::to_string(height) + " rows take");
    }
    data.resize(expected);
    unfilter(data, height, row_bytes, std::max<std::size_t>(1, bits_per_pixel / 8));

    RgbImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.reserve(std::size_t{width} * height);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = data.data() + y * (1 + row_bytes) + 1;
        for (std::size_t x = 0; x < width; ++x) {
            if (colour_type == rgb_colour_type) {
                const std::uint8_t* rgb = row + 3 * x;
                image.pixels.push_back((std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2]);
                continue;
            }
            // Palette indices fill each byte from its highest bits down.
            const std::size_t bit = x * bit_depth;
            const unsigned shift = 8 - bit_depth - static_cast<unsigned>(bit % 8);
            const std::size_t index = (row[bit / 8] >> shift) & ((1u << bit_depth) - 1);
            if (index >= palette.size()) {
                throw std::runtime_error("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                         ") has the palette index " + std::to_string(index) + ", beyond the " +
                                         std::to_string(palette.size()) + " colours of the palette");
            }
            image.pixels.push_back(palette[index]);
        }
    }
    return image;
}

void write_png(const std::string& path, const RgbImage& image) {
    const std::vector<std::uint8_t> bytes = png_bytes(image);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) throw std::runtime_error("cannot write the picture " + path);
}

RgbImage read_png(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open the picture " + path);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) throw std::runtime_error("cannot read the picture " + path);
    try {
        return image_of_png(bytes);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(path + ": " + error.what());
    }
}

}  // namespace jackpot::e2e
