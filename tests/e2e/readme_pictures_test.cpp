// The pictures in the README (docs/*.png) are the program's own pixels, taken
// from the real window by these tests, and checked against the program so
// that they cannot drift from what it shows:
//   - the title screen, as the first screen of a run shows it, is compared
//     pixel for pixel with the window's;
//   - a finished Lucky Dip run, whose pick, count and time differ from run to
//     run, is decoded into cells and checked as a finished run with its
//     report, the whole run in view from the title screen on, every pixel the
//     one its cell's glyph draws in the cell's colours.
// With JACKPOT_E2E_PICTURES=<folder> in the environment the tests take the
// pictures afresh from the window, write them to that folder, and check those.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "jackpot_app.h"
#include "png_file.h"
#include "run_checks.h"
#include "screen/text/vga_font.h"
#include "screen_waits.h"
#include "support/screen_report.h"

#ifndef JACKPOT_DOCS_DIR
#error "JACKPOT_DOCS_DIR must name the folder of the README's pictures"
#endif

namespace jackpot::e2e {
namespace {

constexpr char title_picture[] = "title-screen.png";
constexpr char lucky_dip_picture[] = "lucky-dip-run.png";

// The window's client area and its text cells, in pixels.
constexpr int picture_width = 640;
constexpr int picture_height = 480;
constexpr int cell_width = 8;
constexpr int cell_height = 16;

// A run shows the title screen to the end of its report when its search
// takes fewer than five million draws (four progress lines or fewer); about
// three runs in ten do. Runs are tried until one does, up to this many.
constexpr int picture_runs = 20;

// The folder that new pictures go to, when the environment names one.
std::optional<std::string> folder_for_new_pictures() {
    const char* folder = std::getenv("JACKPOT_E2E_PICTURES");
    if (folder == nullptr || *folder == '\0') return std::nullopt;
    return std::string(folder);
}

// The picture the tests check: the one just written, when new ones are
// taken, or else the README's.
std::string picture_path(const char* name) { return folder_for_new_pictures().value_or(JACKPOT_DOCS_DIR) + "/" + name; }

std::string how_to_take_them_again() {
    std::error_code error;
    const auto harness = std::filesystem::read_symlink("/proc/self/exe", error);
    return std::string("to take the README's pictures again from the program, run\n  JACKPOT_E2E_PICTURES=") +
           JACKPOT_DOCS_DIR + " " + (error ? std::string("jackpot_e2e") : harness.string()) +
           " --gtest_filter='ReadmePicturesTest.*'";
}

std::string rgb_text(std::uint32_t colour) {
    std::ostringstream text;
    text << '(' << (colour >> 16) << ", " << ((colour >> 8) & 0xFF) << ", " << (colour & 0xFF) << ')';
    return text.str();
}

// The row of cells that holds pixel row `y`, as the screen report shows it,
// or why the image cannot be decoded into cells.
std::string row_of_cells(const RgbImage& image, int y) {
    std::string problem;
    const auto frame = palette_frame(image, 1, problem);
    if (!frame) return "(not decoded: " + problem + ")\n";
    return testing::describe_rows(testing::DecodedScreen(*frame), y / cell_height + 1, y / cell_height + 1);
}

// Whether `picture` (read from `path`) has the pixels of `window`; when not,
// where the first difference is, with the row of cells it is in as each
// shows it, and how many pixels differ.
::testing::AssertionResult same_pixels(const RgbImage& picture, const RgbImage& window, const std::string& path) {
    if (picture.width != window.width || picture.height != window.height) {
        return ::testing::AssertionFailure()
               << path << " is " << picture.width << " by " << picture.height << " pixels, the window " << window.width
               << " by " << window.height << "\n"
               << how_to_take_them_again();
    }
    std::size_t differing = 0;
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        if (picture.pixels[i] == window.pixels[i]) continue;
        ++differing;
        if (!first) first = i;
    }
    if (!first) return ::testing::AssertionSuccess();
    const int x = static_cast<int>(*first % static_cast<std::size_t>(picture.width));
    const int y = static_cast<int>(*first / static_cast<std::size_t>(picture.width));
    return ::testing::AssertionFailure() << path << " differs from the window in " << differing
                                         << (differing == 1 ? " pixel" : " pixels") << "; the first is pixel (" << x
                                         << ", " << y << ") in the cell of row " << y / cell_height + 1 << ", column "
                                         << x / cell_width + 1 << ": the picture has the colour "
                                         << rgb_text(picture.at(x, y)) << ", the window " << rgb_text(window.at(x, y))
                                         << "\nthat row in the picture:\n"
                                         << row_of_cells(picture, y) << "that row in the window:\n"
                                         << row_of_cells(window, y) << how_to_take_them_again();
}

// Where the frame `frame` is not what its decoded cells `screen` draw: each
// cell its glyph in its foreground colour on its background colour, the
// cursor mark (where one is) its bottom pixel row in the foreground colour.
// Nothing when every pixel is.
std::optional<std::string> first_pixel_not_drawn(const testing::DecodedScreen& screen,
                                                 const std::vector<std::uint8_t>& frame) {
    for (int row = 1; row <= picture_height / cell_height; ++row) {
        for (int column = 1; column <= picture_width / cell_width; ++column) {
            const testing::Cell& cell = screen.cell(row, column);
            if (cell.character < 0) {
                return "the cell of row " + std::to_string(row) + ", column " + std::to_string(column) +
                       " shows no glyph in two colours";
            }
            const Glyph& glyph = glyph_set[static_cast<std::size_t>(cell.character)];
            for (int y = 0; y < cell_height; ++y) {
                for (int x = 0; x < cell_width; ++x) {
                    const bool set = ((glyph[static_cast<std::size_t>(y)] >> x) & 1) != 0 ||
                                     (cell.cursor_mark && y == cell_height - 1);
                    const int drawn = set ? cell.foreground : cell.background;
                    const int px = (column - 1) * cell_width + x;
                    const int py = (row - 1) * cell_height + y;
                    const int shown = frame[static_cast<std::size_t>(py) * picture_width + px];
                    if (shown != drawn) {
                        return "pixel (" + std::to_string(px) + ", " + std::to_string(py) + ") has the colour " +
                               testing::colour_name(shown) + ", where the cell of row " + std::to_string(row) +
                               ", column " + std::to_string(column) + ", " + testing::describe_cell(cell) + ", draws " +
                               testing::colour_name(drawn);
                    }
                }
            }
        }
    }
    return std::nullopt;
}

RgbImage window_pixels(JackpotApp& app) {
    std::string problem;
    auto pixels = app.pixels(problem);
    if (!pixels) throw std::runtime_error("cannot read the window's pixels: " + problem);
    return *pixels;
}

// From the first screen: runs Lucky Dips, each checked to its report on the
// window, until one ends with the whole run in view from the title screen on,
// and writes the window's pixels to `path`.
void take_lucky_dip_picture(JackpotApp& app, const std::string& web_address, const std::string& path) {
    for (int run = 1;; ++run) {
        if (run > 1) {
            app.type("x");
            ASSERT_TRUE(wait_for_choice_screen(app));
        }
        ASSERT_NO_FATAL_FAILURE(check_lucky_dip_run(app, web_address));
        if (testing::matches(app.screen(), title_screen(web_address))) break;
        ASSERT_LT(run, picture_runs) << "in " << picture_runs
                                     << " runs no search ended soon enough to keep the title screen in view";
    }
    write_png(path, window_pixels(app));
}

using ReadmePicturesTest = FirstScreenTest<JackpotTest>;

TEST_F(ReadmePicturesTest, TitleScreenIsTheWindowsFirstScreen) {
    const RgbImage window = window_pixels(app);
    if (const auto folder = folder_for_new_pictures()) write_png(*folder + "/" + title_picture, window);

    const std::string path = picture_path(title_picture);
    RgbImage picture;
    ASSERT_NO_THROW(picture = read_png(path)) << how_to_take_them_again();
    EXPECT_TRUE(same_pixels(picture, window, path));
}

TEST_F(ReadmePicturesTest, LuckyDipShowsAFinishedRunWithItsReport) {
    if (const auto folder = folder_for_new_pictures()) {
        ASSERT_NO_FATAL_FAILURE(take_lucky_dip_picture(app, web_address, *folder + "/" + lucky_dip_picture));
    }

    const std::string path = picture_path(lucky_dip_picture);
    SCOPED_TRACE(path + "; " + how_to_take_them_again());
    RgbImage picture;
    ASSERT_NO_THROW(picture = read_png(path));
    std::string problem;
    const auto frame = palette_frame(picture, 1, problem);
    ASSERT_TRUE(frame) << path << ": " << problem;
    const testing::DecodedScreen screen(*frame);

    const auto stray = first_pixel_not_drawn(screen, *frame);
    EXPECT_FALSE(stray) << path << ": " << *stray;
    const auto pick = shown_random_pick(screen);
    ASSERT_TRUE(pick) << "no row of the picture shows the random pick\n" << testing::describe_whole_screen(screen);
    ASSERT_NO_FATAL_FAILURE(check_lucky_dip_report(screen, web_address, *pick));
    // The whole run is in view, from the title screen on, and it is the title
    // screen the program shows now: the web address is the window's.
    EXPECT_TRUE(shows(screen, title_screen(web_address)));
}

}  // namespace
}  // namespace jackpot::e2e
