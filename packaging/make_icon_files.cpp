// Writes the program's icon as image files at build time, from the same pixels
// the window shows (screen/platform/program_icon.h), so that no hand-made copy
// can drift from them:
//
//     make_icon_files png <size> <file>   a PNG of the icon at size by size
//     make_icon_files ico <file>          a Windows icon with the 16- and
//                                         32-pixel pictures, for the executable
//
// The PNG is written with stored (uncompressed) deflate blocks: every reader
// takes it, and the tool needs no library.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "screen/platform/program_icon.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put_u32_big(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

std::uint32_t adler32(const Bytes& data) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void put_chunk(Bytes& png, const char type[4], const Bytes& data) {
    put_u32_big(png, static_cast<std::uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    png.insert(png.end(), typed.begin(), typed.end());
    put_u32_big(png, crc32(typed.data(), typed.size()));
}

// A zlib stream of `raw` in stored deflate blocks of at most 65,535 bytes.
Bytes stored_zlib(const Bytes& raw) {
    Bytes out = {0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t length = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(length & 0xff));
        out.push_back(static_cast<std::uint8_t>(length >> 8));
        out.push_back(static_cast<std::uint8_t>(~length & 0xff));
        out.push_back(static_cast<std::uint8_t>((~length >> 8) & 0xff));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    put_u32_big(out, adler32(raw));
    return out;
}

// An 8-bit RGBA PNG of the icon at `size`.
Bytes icon_png(int size) {
    const std::vector<std::uint32_t> pixels = jackpot::program_icon(size);
    Bytes raw;
    for (int y = 0; y < size; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < size; ++x) {
            const std::uint32_t argb = pixels[static_cast<std::size_t>(y) * size + x];
            for (int shift : {16, 8, 0, 24}) raw.push_back(static_cast<std::uint8_t>(argb >> shift));
        }
    }
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    put_u32_big(header, static_cast<std::uint32_t>(size));
    put_u32_big(header, static_cast<std::uint32_t>(size));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter choice, no interlace
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", stored_zlib(raw));
    put_chunk(png, "IEND", {});
    return png;
}

void put_u16_little(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xff));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
}

void put_u32_little(Bytes& out, std::uint32_t value) {
    put_u16_little(out, value & 0xffff);
    put_u16_little(out, value >> 16);
}

// One icon image as Windows keeps it: a 32-bit bottom-up bitmap (blue, green,
// red, alpha) of twice the height, the colour rows then an all-clear mask.
Bytes icon_bitmap(int size) {
    const std::vector<std::uint32_t> pixels = jackpot::program_icon(size);
    Bytes bitmap;
    put_u32_little(bitmap, 40);  // header size
    put_u32_little(bitmap, static_cast<std::uint32_t>(size));
    put_u32_little(bitmap, static_cast<std::uint32_t>(2 * size));
    put_u16_little(bitmap, 1);                              // planes
    put_u16_little(bitmap, 32);                             // bits per pixel
    for (int i = 0; i < 6; ++i) put_u32_little(bitmap, 0);  // no compression, sizes, colours
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) put_u32_little(bitmap, pixels[static_cast<std::size_t>(y) * size + x]);
    }
    const std::size_t mask_row = static_cast<std::size_t>((size + 31) / 32) * 4;
    bitmap.insert(bitmap.end(), mask_row * static_cast<std::size_t>(size), 0);
    return bitmap;
}

// A .ico file with the window's two sizes.
Bytes icon_file() {
    const int sizes[] = {jackpot::small_icon_size, jackpot::large_icon_size};
    std::vector<Bytes> images;
    for (int size : sizes) images.push_back(icon_bitmap(size));
    Bytes ico;
    put_u16_little(ico, 0);
    put_u16_little(ico, 1);  // an icon
    put_u16_little(ico, static_cast<std::uint32_t>(images.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        ico.push_back(static_cast<std::uint8_t>(sizes[i]));
        ico.push_back(static_cast<std::uint8_t>(sizes[i]));
        ico.push_back(0);  // no palette
        ico.push_back(0);
        put_u16_little(ico, 1);   // planes
        put_u16_little(ico, 32);  // bits per pixel
        put_u32_little(ico, static_cast<std::uint32_t>(images[i].size()));
        put_u32_little(ico, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const Bytes& image : images) ico.insert(ico.end(), image.begin(), image.end());
    return ico;
}

int usage() {
    std::fputs("usage: make_icon_files png <size> <file> | ico <file>\n", stderr);
    return 2;
}

int write_file(const char* path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_icon_files: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "";
    if (kind == "ico" && argc == 3) return write_file(argv[2], icon_file());
    if (kind != "png" || argc != 4) return usage();
    const int size = std::atoi(argv[2]);
    if (size < 1 || size > 1024) return usage();
    return write_file(argv[3], icon_png(size));
}
