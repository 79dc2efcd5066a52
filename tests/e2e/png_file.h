// Pictures of the window as PNG files: written from the pixels the harness
// read back, and read again to compare with what the window shows; libpng
// writes and reads them.
//
// The files written are the same bytes for the same pixels: an 8-bit palette
// image (colour type 3) whose palette holds the colours used, in ascending
// order of their 0xRRGGBB value, or 8-bit RGB (colour type 2) when there are
// more than 256 of them; every row unfiltered; one IDAT chunk of one zlib
// stream as zlib's compress2 makes it at its highest level (for an image whose
// rows with their filter bytes take at most 16 KiB, libpng marks in the
// stream's header the smaller window that suffices); and no chunk beyond IHDR,
// PLTE, IDAT and IEND (no time, no text, no gamma). The reader takes any PNG
// file libpng reads.
//
//     write_png("docs/title-screen.png", image);
//     const RgbImage picture = read_png("docs/title-screen.png");
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "program_window.h"

namespace jackpot::e2e {

// The PNG file's bytes for `image` (throws std::invalid_argument for an empty
// image or one whose pixels do not fill its size, std::runtime_error when
// libpng cannot write them).
std::vector<std::uint8_t> png_bytes(const RgbImage& image);

// The image of a PNG file's bytes; throws std::runtime_error with libpng's
// reason when it cannot read them (not PNG, a damaged chunk, data cut short),
// or for an image wider or taller than 16384 pixels.
RgbImage image_of_png(const std::vector<std::uint8_t>& bytes);

// png_bytes and image_of_png on a file; std::runtime_error when the file
// cannot be written or read, naming it.
void write_png(const std::string& path, const RgbImage& image);
RgbImage read_png(const std::string& path);

}  // namespace jackpot::e2e
