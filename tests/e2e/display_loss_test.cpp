// Losing the display while the program runs: the X server ends, drops the
// program's connection as xkill makes it do, or the window is destroyed from
// outside. Nothing can be shown or typed any more, so the program says so in
// one line on stderr and ends with status 1, without an abort, at the choice
// prompt and during the search alike.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "jackpot_app.h"
#include "screen_waits.h"
#include "test_desktop.h"

namespace jackpot::e2e {
namespace {

::testing::AssertionResult ends_for_the_lost_display(JackpotApp& app) {
    if (auto ended = app.exits_with(1); !ended) return ended;
    if (auto reported = reported_one_line(app); !reported) return reported;
    if (app.stderr_text().find("display") == std::string::npos) {
        return ::testing::AssertionFailure() << "stderr does not name the display: " << app.stderr_text();
    }
    return ::testing::AssertionSuccess();
}

// Each test ends its X server, so each has a desktop of its own.
class ServerEndTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(app.wait_for_window()); }

    std::unique_ptr<TestDesktop> desktop = TestDesktop::start_private();
    JackpotApp app{*desktop};
};

TEST_F(ServerEndTest, AtTheChoicePromptEndsWithStatus1AndOneLine) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    desktop->kill_server();
    EXPECT_TRUE(ends_for_the_lost_display(app));
}

TEST_F(ServerEndTest, DuringTheSearchEndsWithStatus1AndOneLine) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    app.type("n\n");
    // The server ends as soon as the random pick shows, as a rule while the
    // search runs; should the search have found its match by then, the
    // closing prompt meets the loss instead.
    ASSERT_TRUE(wait_for_random_pick_or_closing_prompt(app));
    desktop->kill_server();
    EXPECT_TRUE(ends_for_the_lost_display(app));
}

using LostWindowTest = JackpotTest;

TEST_F(LostWindowTest, TheConnectionKilledAsXkillDoesEndsWithStatus1AndOneLine) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    app.kill_connection();
    EXPECT_TRUE(ends_for_the_lost_display(app));
}

TEST_F(LostWindowTest, TheWindowDestroyedFromOutsideEndsWithStatus1AndOneLine) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    app.destroy_window();
    EXPECT_TRUE(ends_for_the_lost_display(app));
}

}  // namespace
}  // namespace jackpot::e2e
