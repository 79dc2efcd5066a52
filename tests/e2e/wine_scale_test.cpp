// jackpot.exe under Wine on a Windows desktop of a higher resolution: Wine
// takes the desktop's DPI from the registry (LogPixels, a REG_DWORD under
// HKCU\Control Panel\Desktop, which its configuration sets when a person picks
// a resolution) and gives it to every window, as Windows gives a program that
// declares itself aware of each monitor's DPI its monitor's. At 200 % (192)
// the window's client area is 1280 by 960, every VGA pixel a square of 2 by
// 2; at 150 % (144) 960 by 720, every pixel of the screen that lies inside a
// VGA pixel of exactly its colour; and the program works as ever. At 200 % on
// a screen too small for that, the window takes the largest quarter step at
// which it fits with its frame, and lies wholly on the screen.
//
// Each test has a Wine prefix of its own, made afresh in a scratch folder
// with its own Wine server, so that its LogPixels reaches no other test's
// program (the end-to-end tests of the Windows build share one prefix, and
// may run at the same time); and an X desktop of its own, of the size it
// needs. The tests run only where the harness tests jackpot.exe under Wine
// (JACKPOT_E2E_LAUNCHER and JACKPOT_E2E_WINE_PREFIX_TOOL set, as the Windows
// build's ctest tests set them); LogPixels is no setting of the Linux
// program's, and elsewhere they are skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "jackpot_app.h"
#include "screen_waits.h"
#include "test_desktop.h"
#include "x_queries.h"

namespace jackpot::e2e {
namespace {

// Making a Wine prefix takes about ten seconds on a quiet machine.
constexpr auto wine_tool_wait = std::chrono::seconds(180);

// What runs a program under Wine (scripts/wine-run) and what makes a Wine
// prefix and starts and stops its server (scripts/wine-prefix), each with the
// prefix in JACKPOT_WINEPREFIX.
struct WineScripts {
    std::string launcher;
    std::string prefix_tool;
};

// The Wine scripts, when the harness tests jackpot.exe under Wine (the
// environment names both); nothing otherwise.
std::optional<WineScripts> wine_scripts() {
    const char* launcher = std::getenv("JACKPOT_E2E_LAUNCHER");
    const char* prefix_tool = std::getenv("JACKPOT_E2E_WINE_PREFIX_TOOL");
    if (launcher == nullptr || *launcher == '\0' || prefix_tool == nullptr || *prefix_tool == '\0') {
        return std::nullopt;
    }
    return WineScripts{launcher, prefix_tool};
}

// A Wine prefix of the test's own, with the desktop's resolution set to
// `log_pixels` dots an inch: made in a scratch folder, its Wine server kept
// running until the prefix goes, and the folder removed then.
class ScaledWinePrefix {
public:
    ScaledWinePrefix(WineScripts scripts, int log_pixels)
        : scripts_(std::move(scripts)), path_(scratch_.path() + "/prefix") {
        // A server of the prefix's own, kept running (the prefix is made on
        // the way), so that the setting and the program meet the same one.
        try {
            wine({scripts_.prefix_tool, "start-server"});
            wine({scripts_.launcher, "reg", "add", R"(HKCU\Control Panel\Desktop)", "/v", "LogPixels", "/t",
                  "REG_DWORD", "/d", std::to_string(log_pixels), "/f"});
        } catch (...) {
            stop_server();
            throw;
        }
    }

    ~ScaledWinePrefix() { stop_server(); }

    ScaledWinePrefix(const ScaledWinePrefix&) = delete;
    ScaledWinePrefix& operator=(const ScaledWinePrefix&) = delete;

    // The program under test, started by the launcher in this prefix: env
    // becomes the launcher, which becomes the program, so that the process id
    // the harness finds the window by stays the one it started.
    ProgramCommand program() const {
        ProgramCommand command{"env", "JACKPOT_WINEPREFIX=" + path_};
        const ProgramCommand program = built_program();
        command.insert(command.end(), program.begin(), program.end());
        return command;
    }

private:
    // Ends the prefix's server, and with it every program still running in
    // the prefix.
    void stop_server() noexcept {
        try {
            wine({scripts_.prefix_tool, "stop-server"});
        } catch (const std::exception& failure) {
            ADD_FAILURE() << "the Wine server of " << path_ << " did not stop: " << failure.what();
        }
    }

    void wine(const std::vector<std::string>& argv) {
        run_tool(argv, {{"JACKPOT_WINEPREFIX", path_}}, scratch_.path(), wine_tool_wait);
    }

    WineScripts scripts_;
    TemporaryDirectory scratch_{"jackpot-wine-scale"};
    std::string path_;
};

// A Windows desktop's resolution and screen, and what the window is there.
struct WineScale {
    const char* name;
    int log_pixels;    // dots an inch, as Wine's registry holds it
    int screen_width;  // the X desktop Wine shows its windows on
    int screen_height;
    double scale;  // device pixels to a VGA pixel
    int width;     // the window's client area in device pixels
    int height;
};

// Named in the test's listing by its name alone.
void PrintTo(const WineScale& scale, std::ostream* out) { *out << scale.name; }

class WineScaleTest : public ::testing::TestWithParam<WineScale> {
protected:
    void SetUp() override {
        std::optional<WineScripts> scripts = wine_scripts();
        if (!scripts) GTEST_SKIP() << "LogPixels is Wine's setting: these tests are for jackpot.exe under Wine";
        const WineScale& scale = GetParam();
        desktop = TestDesktop::start_private({scale.screen_width, scale.screen_height, ""});
        prefix = std::make_unique<ScaledWinePrefix>(std::move(*scripts), scale.log_pixels);
        app = std::make_unique<JackpotApp>(*desktop, prefix->program());
        app->read_at_scale(scale.scale);
        ASSERT_TRUE(app->wait_for_window());
    }

    // The client area's size on the screen.
    std::pair<int, int> client_size() {
        const auto area = screen_rectangle(app->display(), app->window());
        if (!area) throw std::runtime_error("jackpot's window is gone");
        return {area->width, area->height};
    }

    // The title screen is shown, and every pixel of the client area agrees
    // with the VGA pixels it covers (inside one: its colour exactly).
    ::testing::AssertionResult shows_the_title_screen_sharply() {
        if (auto shown = wait_for_title_screen(*app); !shown) return shown;
        std::string problem;
        const auto image = app->pixels(problem);
        if (!image) return ::testing::AssertionFailure() << problem;
        const auto frame = app->frame(problem);
        if (!frame) return ::testing::AssertionFailure() << problem;
        return drawn_sharply(*image, *frame);
    }

    // Gone in this order: the program, then its prefix and the prefix's Wine
    // server, then the desktop.
    std::unique_ptr<TestDesktop> desktop;
    std::unique_ptr<ScaledWinePrefix> prefix;
    std::unique_ptr<JackpotApp> app;
};

TEST_P(WineScaleTest, TheWindowIsScaledAndShowsTheTitleScreenSharply) {
    EXPECT_TRUE(shows_the_title_screen_sharply());
    EXPECT_EQ(client_size(), std::pair(GetParam().width, GetParam().height));
}

TEST_P(WineScaleTest, ARejectedAnswerBringsThePromptBackBelowIt) {
    ASSERT_TRUE(wait_for_choice_screen(*app));
    app->type("abc\n");
    EXPECT_TRUE(app->wait_for(choice_asked_again("abc")));
}

const WineScale wine_scales[] = {
    {"At150Percent", 144, 2560, 1600, 1.5, 960, 720},
    {"At200Percent", 192, 2560, 1600, 2.0, 1280, 960},
};

INSTANTIATE_TEST_SUITE_P(Wine, WineScaleTest, ::testing::ValuesIn(wine_scales),
                         [](const auto& info) { return std::string(info.param.name); });

// At 200 % on a screen too small for twice the size: the largest quarter step
// at which the window, with the frame Windows gives it, fits the work area,
// placed wholly on the screen.
class WineSmallScreenTest : public WineScaleTest {};

TEST_P(WineSmallScreenTest, TheWindowTakesTheLargestStepThatFitsWithItsFrame) {
    EXPECT_EQ(client_size(), std::pair(GetParam().width, GetParam().height));
    EXPECT_TRUE(framed_window_on_screen(*app, GetParam().screen_width, GetParam().screen_height));
}

const WineScale small_screens[] = {
    // Twice 640 by 480 would not fit, nor would 1.75 times (840 rows).
    {"At200PercentOn1280By800", 192, 1280, 800, 1.5, 960, 720},
    // 720 rows would fit by themselves, but not with the title bar above.
    {"At200PercentOn1280By740", 192, 1280, 740, 1.25, 800, 600},
};

INSTANTIATE_TEST_SUITE_P(Wine, WineSmallScreenTest, ::testing::ValuesIn(small_screens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jackpot::e2e
