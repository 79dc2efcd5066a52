// jackpot installed as a desktop program: the install rules put into a scratch
// prefix, as a packager or `cmake --install` does. The installed jackpot,
// started from there, shows its title screen in a window whose title and class
// are the ones the installed desktop entry names; and the installed icons are
// the window's own icon, scaled without smoothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "jackpot_app.h"
#include "screen_waits.h"
#include "test_desktop.h"
#include "x_queries.h"

#ifndef JACKPOT_BUILD_DIR
#error "JACKPOT_BUILD_DIR must name the build folder whose install rules are tested"
#endif

namespace jackpot::e2e {
namespace {

// Each of these sizes must be installed as <size>x<size>/apps/<app id>.png under
// share/icons/hicolor.
constexpr int icon_sizes[] = {16, 32, 48, 64, 128, 256};
// Every installed size other than 16 is compared with the window's icon of this size.
constexpr int window_icon_size = 32;

// The keys of a desktop entry's [Desktop Entry] group.
std::map<std::string, std::string> desktop_entry(const std::string& path) {
    std::map<std::string, std::string> keys;
    std::istringstream lines(file_text(path));
    bool in_group = false;
    for (std::string line; std::getline(lines, line);) {
        // A group header switches collection on only for [Desktop Entry]. Keys of any later group
        // are left out.
        if (!line.empty() && line[0] == '[') in_group = line == "[Desktop Entry]";
        const auto equals = line.find('=');
        // The key is everything before the first '=' and the value everything after it, with
        // nothing trimmed. A repeated key keeps its last value, and lines without '=' are ignored.
        if (in_group && equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

std::uint32_t big_u32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    // Big-endian: the bytes 00 00 01 00 give 256.
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The pixels (0xAARRGGBB) of an 8-bit RGBA PNG whose image data is stored
// uncompressed, as the build writes the icons; std::nullopt, with the reason in
// `problem`, for anything else.
std::optional<std::vector<std::uint32_t>> stored_png_pixels(const std::string& png, int& width, std::string& problem) {
    // The file must begin with the 8-byte PNG signature.
    if (png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        problem = "not a PNG";
        return std::nullopt;
    }
    std::string zlib;
    int height = 0;
    // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, which is not
    // checked: 12 + length bytes in all. The loop stops once fewer than 8 bytes remain.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::uint32_t length = big_u32(png, at);
        const std::string type = png.substr(at + 4, 4);
        const std::string data = png.substr(at + 8, length);
        if (type == "IHDR") {
            width = static_cast<int>(big_u32(data, 0));
            height = static_cast<int>(big_u32(data, 4));
            // Byte 8 of IHDR is the bit depth and byte 9 the colour type; 8 and 6 mean 8-bit RGBA.
            if (data[8] != 8 || data[9] != 6) {
                problem = "not 8-bit RGBA";
                return std::nullopt;
            }
        }
        // Image data may be split over several IDAT chunks, which join into one zlib stream.
        if (type == "IDAT") zlib += data;
        at += 12 + length;
    }
    std::string raw;
    // The 2-byte zlib header is skipped, and the trailing checksum is never read.
    for (std::size_t at = 2; at + 5 <= zlib.size();) {
        // Bits 1 and 2 of a deflate block header give its type, and only stored blocks (type 0)
        // are accepted.
        if ((zlib[at] & 0x06) != 0) {
            problem = "compressed, not stored, image data";
            return std::nullopt;
        }
        // LEN is little-endian in bytes 1 and 2. Bytes 3 and 4 hold its complement, unchecked, so
        // the block's data starts at offset 5.
        const std::size_t length = static_cast<unsigned char>(zlib[at + 1]) |
                                   static_cast<std::size_t>(static_cast<unsigned char>(zlib[at + 2])) << 8;
        raw += zlib.substr(at + 5, length);
        // Bit 0 marks the final block.
        const bool last = zlib[at] & 1;
        at += 5 + length;
        if (last) break;
    }
    // Each row is one filter byte and then 4 bytes a pixel. A 16-pixel icon has 65-byte rows, 1040
    // bytes in all.
    const std::size_t row_bytes = 1 + 4 * static_cast<std::size_t>(width);
    if (raw.size() != row_bytes * static_cast<std::size_t>(height)) {
        problem = "image data of the wrong size";
        return std::nullopt;
    }
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        const std::size_t row = row_bytes * static_cast<std::size_t>(y);
        // Filter byte 0 means the row is stored unfiltered.
        if (raw[row] != 0) {
            problem = "a filtered row";
            return std::nullopt;
        }
        for (int x = 0; x < width; ++x) {
            const std::size_t p = row + 1 + 4 * static_cast<std::size_t>(x);
            const auto byte = [&](std::size_t i) {
                return static_cast<std::uint32_t>(static_cast<unsigned char>(raw[p + i]));
            };
            // RGBA bytes are repacked with alpha on top: R 0x12, G 0x34, B 0x56 and A 0xFF give
            // 0xFF123456.
            pixels.push_back(byte(3) << 24 | byte(0) << 16 | byte(1) << 8 | byte(2));
        }
    }
    // The shape is checked only after decoding, so `width` is already set even when this fails.
    if (width != height) {
        problem = "not square";
        return std::nullopt;
    }
    return pixels;
}

class InstalledProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs the build folder's install rules into the scratch prefix, with a limit of 60
        // seconds.
        run_tool({JACKPOT_CMAKE, "--install", JACKPOT_BUILD_DIR, "--prefix", prefix()}, {}, root_.path(),
                 std::chrono::seconds(60));
        // JACKPOT_APP_ID stands between string literals, so it must expand to a string literal.
        entry_ = desktop_entry(prefix() + "/share/applications/" JACKPOT_APP_ID ".desktop");
        // An empty map means no [Desktop Entry] key was read.
        ASSERT_FALSE(entry_.empty()) << "no desktop entry was installed";
    }

    // Everything is installed under <scratch>/usr, so the bin and share folders sit below it.
    std::string prefix() const { return root_.path() + "/usr"; }

    TemporaryDirectory root_{"jackpot-installed"};
    std::map<std::string, std::string> entry_;
};

TEST_F(InstalledProgramTest, ShowsItsTitleScreenInTheWindowItsDesktopEntryNames) {
    // The Exec value is appended to the prefix's bin folder as it stands, so the test needs it to
    // be a bare program name.
    JackpotApp app(TestDesktop::get(), {prefix() + "/bin/" + entry_["Exec"]});
    ASSERT_TRUE(app.wait_for_window());
    EXPECT_TRUE(wait_for_title_screen(app));

    EXPECT_EQ(text_property(app.display(), app.window(), "WM_NAME", "STRING"), entry_["Name"]);
    const auto window_class = text_property(app.display(), app.window(), "WM_CLASS", "STRING");
    ASSERT_TRUE(window_class) << "the window has no WM_CLASS";
    // Instance name, then class name, each ended by a NUL.
    const std::string class_name = window_class->substr(window_class->find('\0') + 1);
    // The class part keeps its terminating NUL, so the entry's value is compared with a NUL
    // appended.
    EXPECT_EQ(class_name, entry_["StartupWMClass"] + std::string(1, '\0'));
    // The icon files below are named after the app id, so the Icon key must name exactly that id.
    EXPECT_EQ(entry_["Icon"], JACKPOT_APP_ID);
}

TEST_F(InstalledProgramTest, IconsAreTheWindowsIconScaledWithoutSmoothing) {
    JackpotApp app(TestDesktop::get(), {prefix() + "/bin/" + entry_["Exec"]});
    ASSERT_TRUE(app.wait_for_window());
    // These are the icons the window itself carries, as window_icon reads them at each size.
    const auto small = window_icon(app.display(), app.window(), 16);
    const auto large = window_icon(app.display(), app.window(), window_icon_size);
    ASSERT_TRUE(small && large) << "the window carries no 16- and 32-pixel icons";

    for (int size : icon_sizes) {
        SCOPED_TRACE(::testing::Message() << size << " pixels");
        const std::string path = prefix() + "/share/icons/hicolor/" + std::to_string(size) + "x" +
                                 std::to_string(size) + "/apps/" JACKPOT_APP_ID ".png";
        int width = 0;
        std::string problem;
        const auto pixels = stored_png_pixels(file_text(path), width, problem);
        ASSERT_TRUE(pixels) << path << ": " << problem;
        ASSERT_EQ(width, size);
        if (size == 16) {
            // The 16-pixel file must equal the window's 16-pixel icon pixel for pixel, alpha
            // included.
            EXPECT_TRUE(*pixels == *small) << "the 16-pixel icon is not the window's";
            continue;
        }
        // Every pixel is the window's 32-pixel icon's pixel under it.
        int differing = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Nearest neighbour without smoothing. At 48 pixels, x = 1 maps to 1*32/48 = 0 and
                // x = 47 to 31; at 256 pixels, each source pixel fills an 8 by 8 block.
                const std::uint32_t expected =
                    (*large)[static_cast<std::size_t>(y * window_icon_size / size) * window_icon_size +
                             static_cast<std::size_t>(x * window_icon_size / size)];
                // Every differing pixel is counted instead of stopping at the first, so the
                // failure shows how much differs.
                differing += (*pixels)[static_cast<std::size_t>(y) * size + x] != expected;
            }
        }
        EXPECT_EQ(differing, 0) << "pixels differ from the window's icon scaled to " << size;
    }
}

}  // namespace
}  // namespace jackpot::e2e
