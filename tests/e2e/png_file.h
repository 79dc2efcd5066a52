// Pictures of the window as PNG files: written from the pixels the harness
// read back, and read again to compare with what the window shows.
//
// The files written are the same bytes for the same pixels: an 8-bit palette
// image (colour type 3) whose palette holds the colours used, in ascending
// order of their 0xRRGGBB value, or 8-bit RGB (colour type 2) when there are
// more than 256 of them; every row unfiltered; one zlib stream at the highest
// compression level; and no chunk beyond IHDR, PLTE, IDAT and IEND (no time,
// no text). The reader takes any file of colour type 3 (bit depths 1 to 8)
// or 2 (bit depth 8), not interlaced, with any row filters, as an image tool
// that shrinks the file might leave it.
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
// image or one whose pixels do not fill its size).
std::vector<std::uint8_t> png_bytes(const RgbImage& image);

// The image of a PNG file's bytes; throws std::runtime_error saying what is
// wrong with them (not PNG, a damaged chunk, a kind of image not read here).
RgbImage image_of_png(const std::vector<std::uint8_t>& bytes);

// png_bytes and image_of_png on a file; std::runtime_error when the file
// cannot be written or read, naming it.
void write_png(const std::string& path, const RgbImage& image);
RgbImage read_png(const std::string& path);

}  // namespace jackpot::e2e
