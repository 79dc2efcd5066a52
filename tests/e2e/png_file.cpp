// PNG files of the window's pixels, written and read with libpng: written
// through its low-level interface, which lets the harness fix every choice
// that shapes the bytes, and read through its simplified one, which turns any
// PNG file into 8-bit RGB.
#include "png_file.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>

namespace jackpot::e2e {

namespace {

constexpr std::size_t most_palette_colours = 256;
// The largest width or height read: far beyond any window, and small enough
// that a damaged size cannot ask for gigabytes.
constexpr std::uint32_t largest_side = 1u << 14;

// What libpng said when it gave up writing. libpng reports an error by a
// longjmp to the setjmp in write_through_libpng, so the message is kept in
// plain memory.
struct WriteFailure {
    std::array<char, 256> message{};
};

[[noreturn]] void on_write_error(png_structp png, png_const_charp message) {
    auto* failure = static_cast<WriteFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message.data(), failure->message.size(), "%s", message);
    png_longjmp(png, 1);
}

// libpng's warnings (none come of these settings) are not printed.
void on_write_warning(png_structp, png_const_charp) {}

// Appends libpng's output to the std::vector<std::uint8_t> it was given.
void append_bytes(png_structp png, png_bytep data, std::size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bool appended = true;
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        appended = false;
    }
    // Outside the handler: png_error does not return.
    if (!appended) png_error(png, "no memory for the file's bytes");
}

void no_flush(png_structp) {}

// Owns libpng's write structures.
class PngWriter {
public:
    explicit PngWriter(WriteFailure& failure)
        : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_write_error, on_write_warning)),
          info_(png_ ? png_create_info_struct(png_) : nullptr) {
        if (info_ == nullptr) {
            png_destroy_write_struct(&png_, nullptr);
            throw std::runtime_error("libpng could not start a PNG file");
        }
    }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;
    ~PngWriter() { png_destroy_write_struct(&png_, &info_); }

    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_;
    png_infop info_;
};

// What the file holds: the image's size, its palette (none for RGB) and its
// rows of palette indices or RGB.
struct PngLayout {
    png_uint_32 width;
    png_uint_32 height;
    const std::vector<png_color>& palette;
    png_bytepp rows;
    // The most that deflate can make of the rows with their filter bytes.
    std::size_t stream_bound;
};

// Writes the file into `out` through libpng; false when libpng gives up, with
// its message in the writer's WriteFailure. libpng reports an error by a
// longjmp back to the setjmp here, which is why this function makes no object
// with a destructor and reads none of its variables after the longjmp.
bool write_through_libpng(png_structp png, png_infop info, const PngLayout& layout, std::vector<std::uint8_t>& out) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_write_fn(png, &out, append_bytes, no_flush);
    // Bit depth 8; the palette (colour type 3) or RGB (colour type 2); not
    // interlaced; deflate and the five row filters (the only methods PNG has).
    const bool with_palette = !layout.palette.empty();
    png_set_IHDR(png, info, layout.width, layout.height, 8, with_palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (with_palette) png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
    // Every row unfiltered, and one zlib stream as zlib's compress2 makes it
    // at its highest level: deflate with a window of 32 KiB (15 bits), memory
    // level 8 and the default strategy. (For rows of at most 16 KiB libpng
    // writes in the stream's header the smaller window that holds them; the
    // compressed data are the same.)
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, Z_BEST_COMPRESSION);
    png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
    png_set_compression_window_bits(png, MAX_WBITS);
    png_set_compression_mem_level(png, 8);
    png_set_compression_method(png, Z_DEFLATED);
    // Room for the whole stream in libpng's buffer, so that it comes out as
    // one IDAT chunk: libpng ends a chunk each time its buffer fills.
    png_set_compression_buffer_size(png, layout.stream_bound);
    // IHDR and PLTE, the rows in IDAT, then IEND: no chunk is set beyond
    // these (no time, no text, no gamma).
    png_write_info(png, info);
    png_write_image(png, layout.rows);
    png_write_end(png, nullptr);
    return true;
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

    std::vector<png_color> palette;
    if (with_palette) {
        for (std::uint32_t colour : colours) {
            palette.push_back(png_color{static_cast<png_byte>(colour >> 16), static_cast<png_byte>(colour >> 8),
                                        static_cast<png_byte>(colour)});
        }
    }
    // The rows' pixels as palette indices or RGB, and where each row starts.
    const auto width = static_cast<std::size_t>(image.width);
    const std::size_t row_bytes = width * (with_palette ? 1 : 3);
    std::vector<png_byte> pixels;
    pixels.reserve(static_cast<std::size_t>(image.height) * row_bytes);
    for (std::uint32_t colour : image.pixels) {
        if (with_palette) {
            const auto found = std::lower_bound(colours.begin(), colours.end(), colour);
            pixels.push_back(static_cast<png_byte>(found - colours.begin()));
        } else {
            pixels.insert(pixels.end(), {static_cast<png_byte>(colour >> 16), static_cast<png_byte>(colour >> 8),
                                         static_cast<png_byte>(colour)});
        }
    }
    std::vector<png_bytep> rows;
    for (int y = 0; y < image.height; ++y) rows.push_back(pixels.data() + static_cast<std::size_t>(y) * row_bytes);

    std::vector<std::uint8_t> out;
    WriteFailure failure;
    PngWriter writer(failure);
    const PngLayout layout{static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), palette,
                           rows.data(), compressBound(static_cast<uLong>(rows.size() * (1 + row_bytes)))};
    if (!write_through_libpng(writer.png(), writer.info(), layout, out)) {
        throw std::runtime_error(std::string("libpng could not write the picture: ") + failure.message.data());
    }
    return out;
}

RgbImage image_of_png(const std::vector<std::uint8_t>& bytes) {
    png_image file{};
    file.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&file, bytes.data(), bytes.size()) == 0) {
        throw std::runtime_error(std::string("not a PNG file libpng reads: ") + file.message);
    }
    if (file.width > largest_side || file.height > largest_side) {
        png_image_free(&file);
        throw std::runtime_error("an image of " + std::to_string(file.width) + " by " + std::to_string(file.height) +
                                 " pixels is not read here");
    }
    file.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(file));
    if (png_image_finish_read(&file, nullptr, rgb.data(), 0, nullptr) == 0) {
        throw std::runtime_error(std::string("libpng could not read the image: ") + file.message);
    }

    RgbImage image;
    image.width = static_cast<int>(file.width);
    image.height = static_cast<int>(file.height);
    image.pixels.reserve(rgb.size() / 3);
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        image.pixels.push_back((std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2]);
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
