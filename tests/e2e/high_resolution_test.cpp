// The program on X desktops of a higher resolution, which say so in the
// resource database on the root window (Xft.dpi), as desktops set it when a
// person picks a scale: at 200 % (192 dots an inch) the window is twice as
// large each way, every VGA pixel a sharp square of 2 by 2, and works as
// ever; at 150 % (144) a whole scale of 2 would be too large, and the window
// keeps its size. Each test has a desktop of its own, larger than the shared
// one, so that the doubled window fits.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "jackpot_app.h"
#include "screen_waits.h"
#include "test_desktop.h"
#include "x_queries.h"

namespace jackpot::e2e {
namespace {

constexpr int large_desktop_width = 2560;
constexpr int large_desktop_height = 1600;

class HighResolutionTest : public ::testing::Test {
protected:
    explicit HighResolutionTest(const char* dpi)
        : desktop(TestDesktop::start_private(
              {large_desktop_width, large_desktop_height, std::string("Xft.dpi:\t") + dpi + "\n"})),
          app(*desktop) {}

    // The client area's size on the screen.
    std::pair<int, int> client_size() {
        const auto area = screen_rectangle(app.display(), app.window());
        if (!area) throw std::runtime_error("jackpot's window is gone");
        return {area->width, area->height};
    }

    std::unique_ptr<TestDesktop> desktop;
    JackpotApp app;
};

class X11At200PercentTest : public HighResolutionTest {
protected:
    X11At200PercentTest() : HighResolutionTest("192") {}

    void SetUp() override {
        app.read_at_scale(2);
        ASSERT_TRUE(app.wait_for_window());
    }
};

TEST_F(X11At200PercentTest, TheWindowIs1280By960InSquaresOfOneColour) {
    ASSERT_TRUE(wait_for_title_screen(app));
    EXPECT_EQ(client_size(), std::pair(1280, 960));
    EXPECT_TRUE(drawn_in_squares(app, 1280, 960, 2));
}

TEST_F(X11At200PercentTest, ShowsTheTitleScreen) { EXPECT_TRUE(wait_for_title_screen(app)); }

TEST_F(X11At200PercentTest, ARejectedAnswerBringsThePromptBackBelowIt) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    app.type("abc\n");
    EXPECT_TRUE(app.wait_for(choice_asked_again("abc")));
}

class X11At150PercentTest : public HighResolutionTest {
protected:
    X11At150PercentTest() : HighResolutionTest("144") {}

    void SetUp() override { ASSERT_TRUE(app.wait_for_window()); }
};

TEST_F(X11At150PercentTest, TheWindowStays640By480) {
    ASSERT_TRUE(wait_for_title_screen(app));
    EXPECT_EQ(client_size(), std::pair(640, 480));
}

}  // namespace
}  // namespace jackpot::e2e
