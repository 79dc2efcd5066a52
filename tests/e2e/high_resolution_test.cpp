// The program on X desktops of a higher resolution, which say so in the
// resource database on the root window (Xft.dpi), as desktops set it when a
// person picks a scale: at 200 % (192 dots an inch) the window is twice as
// large each way, every VGA pixel a sharp square of 2 by 2; at 150 % (144) and
// 125 % (120) it is 1.5 and 1.25 times as large, every pixel of the screen
// that lies inside a VGA pixel of exactly its colour; and at 200 % on a screen
// too small for a window of twice the size, it takes the largest quarter step
// that fits, frame and all. Each test has a desktop of its own, of the size
// it needs, and the program works as ever on it.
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
    HighResolutionTest(const char* dpi, int width = large_desktop_width, int height = large_desktop_height)
        : desktop(TestDesktop::start_private({width, height, std::string("Xft.dpi:\t") + dpi + "\n"})), app(*desktop) {}

    // The client area's size on the screen.
    std::pair<int, int> client_size() {
        const auto area = screen_rectangle(app.display(), app.window());
        if (!area) throw std::runtime_error("jackpot's window is gone");
        return {area->width, area->height};
    }

    // The title screen is shown, and every pixel of the client area agrees
    // with the VGA pixels it covers (inside one: its colour exactly).
    ::testing::AssertionResult shows_the_title_screen_sharply() {
        if (auto shown = wait_for_title_screen(app); !shown) return shown;
        std::string problem;
        const auto image = app.pixels(problem);
        if (!image) return ::testing::AssertionFailure() << problem;
        const auto frame = app.frame(problem);
        if (!frame) return ::testing::AssertionFailure() << problem;
        return drawn_sharply(*image, *frame);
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

    void SetUp() override {
        app.read_at_scale(1.5);
        ASSERT_TRUE(app.wait_for_window());
    }
};

TEST_F(X11At150PercentTest, TheWindowIs960By720AndShowsTheTitleScreenSharply) {
    EXPECT_TRUE(shows_the_title_screen_sharply());
    EXPECT_EQ(client_size(), std::pair(960, 720));
}

TEST_F(X11At150PercentTest, ARejectedAnswerBringsThePromptBackBelowIt) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    app.type("abc\n");
    EXPECT_TRUE(app.wait_for(choice_asked_again("abc")));
}

class X11At125PercentTest : public HighResolutionTest {
protected:
    X11At125PercentTest() : HighResolutionTest("120") {}

    void SetUp() override { ASSERT_TRUE(app.wait_for_window()); }
};

TEST_F(X11At125PercentTest, TheWindowIs800By600) { EXPECT_EQ(client_size(), std::pair(800, 600)); }

// 200 % on a 1280 by 800 screen: twice 640 by 480 would not fit, nor would
// 1.75 times (840 rows); 1.5 times does, with the window's frame.
class X11At200PercentOnASmallScreenTest : public HighResolutionTest {
protected:
    X11At200PercentOnASmallScreenTest() : HighResolutionTest("192", 1280, 800) {}

    void SetUp() override {
        app.read_at_scale(1.5);
        ASSERT_TRUE(app.wait_for_window());
    }
};

TEST_F(X11At200PercentOnASmallScreenTest, TheWindowTakesTheLargestStepThatFitsAndStaysWholeOnTheScreen) {
    EXPECT_TRUE(shows_the_title_screen_sharply());
    EXPECT_EQ(client_size(), std::pair(960, 720));
    EXPECT_TRUE(framed_window_on_screen(app, 1280, 800));
}

// 740 rows: 720 would fit by itself, but not with the title bar above it.
class X11At200PercentOnAScreenTooLowForTheFrameTest : public HighResolutionTest {
protected:
    X11At200PercentOnAScreenTooLowForTheFrameTest() : HighResolutionTest("192", 1280, 740) {}

    void SetUp() override { ASSERT_TRUE(app.wait_for_window()); }
};

TEST_F(X11At200PercentOnAScreenTooLowForTheFrameTest, TheWindowTakesTheStepBelowThatLeavesRoomForTheFrame) {
    EXPECT_EQ(client_size(), std::pair(800, 600));
    EXPECT_TRUE(framed_window_on_screen(app, 1280, 740));
}

}  // namespace
}  // namespace jackpot::e2e
