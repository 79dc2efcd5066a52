// The scale a desktop's resolution asks for, and the scale a window takes so
// that it fits the screen it opens on.
#include "screen/platform/desktop_scale.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace jackpot {
namespace {

TEST(DesktopScaleTest, AResourceTextGivesItsResolutionOver96OrOne) {
    // clang-format off
    const std::pair<const char*, double> cases[] = {
        {"96", 1.0},    {"120", 1.25},  {"144", 1.5}, {"168", 1.75}, {"192", 2.0},  {"216", 2.25},
        {"240", 2.5},   {"288", 3.0},   {"384", 4.0}, {"100", 100.0 / 96}, {"144.0", 1.5}, {"768", 8.0},
        // No scale below 1, and no scale from what no desktop sets.
        {"72", 1.0},    {"0", 1.0},     {"-192", 1.0}, {"769", 1.0}, {"9600", 1.0}, {"1e300", 1.0},
        {"", 1.0},      {"high", 1.0},  {"nan", 1.0}, {"inf", 1.0},  {"-inf", 1.0},
    };
    // clang-format on
    for (const auto& [dpi, scale] : cases) EXPECT_DOUBLE_EQ(scale_for_dpi(std::string_view(dpi)), scale) << dpi;
}

TEST(DesktopScaleTest, AWindowsResolutionGivesItsScaleOrOne) {
    // clang-format off
    const std::pair<double, double> cases[] = {
        {96, 1.0}, {120, 1.25}, {144, 1.5}, {168, 1.75}, {192, 2.0}, {240, 2.5},
        {0, 1.0},  {-144, 1.0}, {4294967295.0, 1.0}, {std::numeric_limits<double>::quiet_NaN(), 1.0},
    };
    // clang-format on
    for (const auto& [dpi, scale] : cases) EXPECT_DOUBLE_EQ(scale_for_dpi(dpi), scale) << dpi;
}

TEST(DesktopScaleTest, TheWindowIsTheFrameAtTheScaleInWholePixels) {
    // clang-format off
    const std::pair<double, Extent> cases[] = {
        {1.0, {640, 480}},  {1.25, {800, 600}},  {1.5, {960, 720}},  {1.75, {1120, 840}},
        {2.0, {1280, 960}}, {2.25, {1440, 1080}}, {2.5, {1600, 1200}}, {100.0 / 96, {667, 500}},
    };
    // clang-format on
    for (const auto& [scale, window] : cases) EXPECT_EQ(scaled_extent({640, 480}, scale), window) << scale;
}

TEST(DesktopScaleTest, TheScaleIsLoweredToTheLargestQuarterStepThatFits) {
    struct Case {
        double wanted;
        Extent decorations;
        Extent work_area;
        double scale;
    };
    const Case cases[] = {
        // Room enough: the desktop's own scale, a step or not.
        {2.0, {0, 0}, {2560, 1600}, 2.0},
        {1.5, {2, 30}, {1920, 1050}, 1.5},
        {100.0 / 96, {0, 0}, {1920, 1080}, 100.0 / 96},
        // 200 % on a 1280 by 800 screen: 1.5 (960 by 720, 750 with a title bar of 30).
        {2.0, {2, 30}, {1280, 800}, 1.5},
        // A panel of 40 leaves 760: 720 and 30 still fit.
        {2.0, {2, 30}, {1280, 760}, 1.5},
        // 1.25 is the largest step that fits 1024 by 640 with its frame.
        {2.0, {8, 31}, {1024, 640}, 1.25},
        // 2.5 on 1920 by 1080 less a taskbar: 2 (1280 by 960, 991 with the frame).
        {2.5, {16, 31}, {1920, 1040}, 2.0},
        // Exactly the work area fits.
        {2.0, {0, 0}, {1280, 960}, 2.0},
        // One pixel short of it does not.
        {2.0, {0, 0}, {1280, 959}, 1.75},
        // A wanted scale between steps falls to the step below it.
        {2.1, {0, 0}, {1400, 1000}, 2.0},
        // Nothing fits: never below 1.
        {3.0, {10, 40}, {800, 500}, 1.0},
        {2.0, {0, 0}, {600, 400}, 1.0},
        // No work area known: no limit.
        {2.0, {10, 40}, {0, 0}, 2.0},
        // 1 stays 1.
        {1.0, {10, 40}, {320, 200}, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(fit_scale(c.wanted, {640, 480}, c.decorations, c.work_area), c.scale)
            << c.wanted << " on " << c.work_area.width << " by " << c.work_area.height;
    }
}

}  // namespace
}  // namespace jackpot
