// The program on a Wayland desktop without X (sway, headless): its window as
// the compositor sees it (the desktop entry's app id, its title, floated at
// its fixed size, the idle inhibited), its screens typed at through a virtual
// keyboard, the compositor's close request, the runs' ends, the compositor
// lost, and an output at twice the usual resolution.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>

#include "jackpot_app.h"
#include "run_checks.h"
#include "screen_waits.h"
#include "wayland_test_desktop.h"

namespace jackpot::e2e {
namespace {

// The id of the desktop entry the program installs
// (share/applications/org.example.jackpot.desktop), by which the desktop finds
// the program's name and icon for its window.
constexpr char desktop_entry_id[] = "org.example.jackpot";

class WaylandTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(app.wait_for_window()); }

    // The program's window as the compositor's layout tree shows it now.
    CompositorWindow compositor_window() {
        const auto window = desktop.window_of(app.pid());
        if (!window) throw std::runtime_error("jackpot's window is not in the compositor's layout tree");
        return *window;
    }

    WaylandTestDesktop& desktop = WaylandTestDesktop::get();
    JackpotApp app{desktop};
};

using WaylandWindowTest = WaylandTest;

TEST_F(WaylandWindowTest, HasTheDesktopEntrysAppIdAndTheProgramsTitle) {
    const CompositorWindow window = compositor_window();
    EXPECT_EQ(window.app_id, desktop_entry_id);
    EXPECT_EQ(window.name, "jackpot");
}

// sway tiles every window but those of a fixed size, which it floats.
TEST_F(WaylandWindowTest, FloatsWithAClientAreaOf640By480) {
    const CompositorWindow window = compositor_window();
    EXPECT_TRUE(window.floating) << "the window is tiled";
    EXPECT_EQ(window.content.width, 640);
    EXPECT_EQ(window.content.height, 480);
}

TEST_F(WaylandWindowTest, KeepsTheDesktopFromGoingIdleWhileOpen) { EXPECT_TRUE(compositor_window().inhibit_idle); }

TEST_F(WaylandWindowTest, ShowsTheTitleScreen) { EXPECT_TRUE(wait_for_title_screen(app)); }

TEST_F(WaylandWindowTest, CloseRequestWhileTheChoicePromptWaitsHasNoEffect) {
    ASSERT_TRUE(wait_for_choice_screen(app));

    app.close_box();
    // The key typed after the request is handled after it: once it shows,
    // the request has been dealt with.
    app.type("y");

    ASSERT_TRUE(app.wait_for_row(choice_row, std::string(choice_prompt_text) + "y"));
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(wait_for_title_screen(app));
}

using WaylandRunTest = FirstScreenTest<WaylandTest>;

TEST_F(WaylandRunTest, LuckyDipIsSearchedForUntilADrawMatchesItAndReported) {
    ASSERT_NO_FATAL_FAILURE(check_lucky_dip_run(app, web_address));
    EXPECT_TRUE(app.running());
}

TEST_F(WaylandRunTest, OwnNumbersAreShownInAscendingOrderAfterARejectedEntry) {
    ASSERT_NO_FATAL_FAILURE(check_own_numbers_after_a_rejected_entry(app, web_address));
}

TEST_F(WaylandRunTest, CloseRequestDuringTheSearchEndsTheProgramWithStatus0) {
    app.type("n\n");
    ASSERT_TRUE(wait_for_random_pick_or_closing_prompt(app));
    // Should the search have found its match already, the closing prompt
    // takes the request as its key and ends the program too.
    app.close_box();
    EXPECT_TRUE(app.exits_with(0));
}

TEST_F(WaylandRunTest, CloseRequestAtTheClosingPromptEndsTheProgramWithStatus0) {
    ASSERT_TRUE(run_to_closing_prompt(app));
    app.close_box();
    EXPECT_TRUE(app.exits_with(0));
}

TEST_F(WaylandRunTest, QAtTheChoicePromptEndsTheProgramWithStatus0) {
    app.type("q\n");
    EXPECT_TRUE(app.exits_with(0));
}

TEST_F(WaylandRunTest, QHeldAtTheClosingPromptEndsTheProgramWithStatus0) {
    ASSERT_TRUE(run_to_closing_prompt(app));
    const HeldKeys held(app, "q");
    EXPECT_TRUE(app.exits_with(0));
}

// The compositor gone (it crashed, or the session ended): nothing can be
// shown or typed any more, so the program says why in one line and ends with
// status 1 within a second, wherever it was. Each test ends its compositor,
// so each has one of its own.
class WaylandDisplayLossTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.wait_for_window());
        ASSERT_TRUE(wait_for_choice_screen(app));
    }

    ::testing::AssertionResult ends_for_the_lost_compositor() {
        desktop->kill_compositor();
        const auto end = app.wait_exit(std::chrono::seconds(1));
        if (!end) return ::testing::AssertionFailure() << "jackpot still ran a second after the compositor ended";
        if (!end->exited || end->status != 1) {
            return ::testing::AssertionFailure() << "jackpot " << end->describe() << ", not with status 1";
        }
        if (auto reported = reported_one_line(app); !reported) return reported;
        // The line names the program, what was lost and the cause.
        const std::regex lost("jackpot: lost the connection to the Wayland display " + desktop->socket_name() +
                              ": [^\n]+\n");
        if (!std::regex_match(app.stderr_text(), lost)) {
            return ::testing::AssertionFailure()
                   << "stderr does not say that the connection to the Wayland display " << desktop->socket_name()
                   << " was lost, and why: " << app.stderr_text();
        }
        return ::testing::AssertionSuccess() << app.stderr_text();
    }

    std::unique_ptr<WaylandTestDesktop> desktop = WaylandTestDesktop::start_private();
    JackpotApp app{*desktop};
};

TEST_F(WaylandDisplayLossTest, AtTheChoicePromptEndsWithStatus1AndOneLineWithinASecond) {
    EXPECT_TRUE(ends_for_the_lost_compositor());
}

TEST_F(WaylandDisplayLossTest, DuringTheSearchEndsWithStatus1AndOneLineWithinASecond) {
    app.type("n\n");
    // As a rule the search still runs when the pick shows; should it have
    // found its match by then, the closing prompt meets the loss instead.
    ASSERT_TRUE(wait_for_random_pick_or_closing_prompt(app));
    EXPECT_TRUE(ends_for_the_lost_compositor());
}

// An output at scale 2 (2560 by 2048 pixels, 1280 by 1024 in the
// compositor's units): the window keeps its size in the compositor's units,
// and its buffers carry twice as many pixels each way, every VGA pixel a
// sharp square of 2 by 2. The program's protocol log shows what it attached.
class WaylandAt200PercentTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.read_at_scale(2);
        ASSERT_TRUE(app.wait_for_window());
    }

    std::unique_ptr<WaylandTestDesktop> desktop = WaylandTestDesktop::start_private({2560, 2048, 2});
    JackpotApp app{*desktop, {{"WAYLAND_DEBUG", "client"}}};
};

TEST_F(WaylandAt200PercentTest, TheWindowIs640By480UnitsOf1280By960PixelsInSquaresOfOneColour) {
    ASSERT_TRUE(wait_for_title_screen(app));
    const auto window = desktop->window_of(app.pid());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->content.width, 640);
    EXPECT_EQ(window->content.height, 480);
    EXPECT_TRUE(window->floating) << "the window is tiled";
    EXPECT_TRUE(drawn_in_squares(app, 1280, 960, 2));
}

TEST_F(WaylandAt200PercentTest, ShowsTheTitleScreen) { EXPECT_TRUE(wait_for_title_screen(app)); }

// The compositor at this scale happens to enlarge a buffer of half the size
// with the nearest pixel, so the picture alone would not tell: the buffers
// themselves are 1280 by 960 at buffer scale 2, each row 5120 bytes (four a
// pixel), and none of 640 by 480 is ever made. The log names an object as
// interface@id up to libwayland 1.22 and as interface#id from 1.23 on.
TEST_F(WaylandAt200PercentTest, AttachesBuffersOf1280By960AtBufferScale2) {
    ASSERT_TRUE(wait_for_title_screen(app));
    const std::string log = app.stderr_text();
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(wl_surface[@#]\d+\.set_buffer_scale\(2\))")))
        << "no surface was given buffer scale 2";
    EXPECT_TRUE(std::regex_search(
        log, std::regex(R"(wl_shm_pool[@#]\d+\.create_buffer\(new id wl_buffer[@#]\d+, \d+, 1280, 960, 5120, \d+\))")))
        << "no buffer of 1280 by 960 pixels was made";
    EXPECT_FALSE(std::regex_search(log, std::regex(R"(create_buffer\(new id wl_buffer[@#]\d+, \d+, 640, 480,)")))
        << "a buffer of 640 by 480 pixels was made";
}

// The window moves from an output at scale 1 to one at scale 2 while the
// program waits at the choice prompt, as a person drags it to another
// monitor: it keeps its size in the compositor's units, is drawn anew in
// buffers of twice as many pixels each way, and reads and answers keys as
// before.
class WaylandOutputChangeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(app.wait_for_window()); }

    std::unique_ptr<WaylandTestDesktop> desktop = WaylandTestDesktop::start_private({1280, 1024, 1});
    JackpotApp app{*desktop, {{"WAYLAND_DEBUG", "client"}}};
};

TEST_F(WaylandOutputChangeTest, AWindowMovedToAnOutputAtScale2IsDrawnAnewAtThatScale) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    desktop->command("create_output");
    desktop->command("output HEADLESS-2 resolution 2560x2048 position 1280 0 scale 2");
    const auto before = desktop->window_of(app.pid());
    ASSERT_TRUE(before);
    const std::string window_id = "[con_id=" + std::to_string(before->id) + "] ";
    desktop->command(window_id + "move container to output HEADLESS-2");
    // The keyboard goes with it, as it would with the person who dragged it.
    desktop->command(window_id + "focus");
    app.read_at_scale(2);
    EXPECT_TRUE(wait_for_choice_screen(app));
    EXPECT_TRUE(drawn_in_squares(app, 1280, 960, 2));
    const auto window = desktop->window_of(app.pid());
    ASSERT_TRUE(window);
    EXPECT_GE(window->content.x, 1280) << "the window is not on the second output";
    EXPECT_EQ(window->content.width, 640);
    EXPECT_EQ(window->content.height, 480);
    const std::string log = app.stderr_text();
    EXPECT_TRUE(
        std::regex_search(log, std::regex(R"(create_buffer\(new id wl_buffer[@#]\d+, \d+, 640, 480, 2560, \d+\)[^]*)"
                                          R"(create_buffer\(new id wl_buffer[@#]\d+, \d+, 1280, 960, 5120, \d+\))")))
        << "no buffers of 640 by 480 pixels followed by buffers of 1280 by 960";
    app.type("abc\n");
    EXPECT_TRUE(app.wait_for(choice_asked_again("abc")));
}

}  // namespace
}  // namespace jackpot::e2e
