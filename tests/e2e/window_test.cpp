// The program's window as a person meets it: its size, title and place on the
// desktop, that it cannot be resized or maximised, the title screen it shows,
// its close box, and what happens when there is no display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "jackpot_app.h"
#include "screen/platform/program_icon.h"
#include "screen_waits.h"
#include "support/bounded_wait.h"
#include "test_desktop.h"
#include "x_queries.h"

namespace jackpot::e2e {
namespace {

using WindowTest = JackpotTest;

// How often the window manager's answers are looked for.
constexpr auto x_poll_interval = std::chrono::milliseconds(20);

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : " ") + name;
    return text.empty() ? "(none)" : text;
}

TEST_F(WindowTest, ClientAreaIs640By480AndTitledWithTheProgramName) {
    XDisplay* x = app.display();
    const auto area = screen_rectangle(x, app.window());
    ASSERT_TRUE(area);
    EXPECT_EQ(area->width, 640);
    EXPECT_EQ(area->height, 480);

    EXPECT_EQ(text_property(x, app.window(), "WM_NAME", "STRING"), "jackpot");
    EXPECT_EQ(text_property(x, app.window(), "_NET_WM_NAME", "UTF8_STRING"), "jackpot");
}

TEST_F(WindowTest, HasAFixedSizeThatTheWindowManagerOffersNoWayToChange) {
    XDisplay* x = app.display();
    const auto limits = size_limits(x, app.window());
    ASSERT_TRUE(limits) << "the window has no WM_NORMAL_HINTS";
    EXPECT_EQ(limits->smallest, std::pair(640, 480));
    EXPECT_EQ(limits->largest, std::pair(640, 480));

    const auto actions = atom_list_property(x, app.window(), "_NET_WM_ALLOWED_ACTIONS");
    for (const char* action :
         {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"}) {
        EXPECT_FALSE(contains(actions, action)) << action << " is allowed; allowed actions: " << joined(actions);
    }
    for (const char* action : {"_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MOVE"}) {
        EXPECT_TRUE(contains(actions, action)) << action << " is not allowed; allowed actions: " << joined(actions);
    }
}

// The ways a person asks the desktop to make a window bigger. Each must leave
// the window as it was: framed, 640 by 480, in the same place.
struct SizeGesture {
    const char* name;
    void (*perform)(JackpotApp& app, const Rectangle& client, long title_height);
};

const SizeGesture size_gestures[] = {
    {"MaximiseRequest",
     [](JackpotApp& app, const Rectangle&, long) {
         request_state(app.display(), app.window(), true, "_NET_WM_STATE_MAXIMIZED_VERT",
                       "_NET_WM_STATE_MAXIMIZED_HORZ");
     }},
    {"FullScreenRequest", [](JackpotApp& app, const Rectangle&,
                             long) { request_state(app.display(), app.window(), true, "_NET_WM_STATE_FULLSCREEN"); }},
    {"TitleBarDoubleClick",
     [](JackpotApp& app, const Rectangle& client, long title_height) {
         app.click(client.x + client.width / 2, client.y - static_cast<int>(title_height) / 2, 2);
     }},
};

void PrintTo(const SizeGesture& gesture, std::ostream* out) { *out << gesture.name; }

class SizeGestureTest : public JackpotTest, public ::testing::WithParamInterface<SizeGesture> {};

TEST_P(SizeGestureTest, LeavesTheWindowAsItWas) {
    XDisplay* x = app.display();
    const auto before = screen_rectangle(x, app.window());
    ASSERT_TRUE(before);
    const auto extents = long_property(x, app.window(), "_NET_FRAME_EXTENTS", "CARDINAL");
    ASSERT_TRUE(extents && extents->size() == 4) << "the window manager gave no _NET_FRAME_EXTENTS";

    GetParam().perform(app, *before, static_cast<long>((*extents)[2]));

    // The window manager handles requests in order: once a later one (keep
    // the window above) shows in the window's state, the gesture has been
    // dealt with. The program may then undo what the window manager did.
    request_state(x, app.window(), true, "_NET_WM_STATE_ABOVE");
    ASSERT_TRUE(testing::wait_until(
        [&] { return contains(atom_list_property(x, app.window(), "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"); },
        default_wait, x_poll_interval))
        << "the window manager did not act on a request to keep the window above";
    std::vector<std::string> states;
    std::optional<Rectangle> after;
    const bool unchanged = testing::wait_until(
        [&] {
            states = atom_list_property(x, app.window(), "_NET_WM_STATE");
            after = screen_rectangle(x, app.window());
            return after == before && !contains(states, "_NET_WM_STATE_MAXIMIZED_VERT") &&
                   !contains(states, "_NET_WM_STATE_MAXIMIZED_HORZ") && !contains(states, "_NET_WM_STATE_FULLSCREEN");
        },
        default_wait, x_poll_interval);
    EXPECT_TRUE(unchanged) << "the client area was " << describe(*before) << ", now "
                           << (after ? describe(*after) : "gone") << "; window state: " << joined(states);
}

INSTANTIATE_TEST_SUITE_P(Gestures, SizeGestureTest, ::testing::ValuesIn(size_gestures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, IsCentredOnTheDesktop) {
    XDisplay* x = app.display();
    const auto area = screen_rectangle(x, app.window());
    ASSERT_TRUE(area);
    // The window manager's frame (title bar, borders) may shift the client
    // area from the exact centre, by at most the frame's own size.
    const auto extents = long_property(x, app.window(), "_NET_FRAME_EXTENTS", "CARDINAL");
    ASSERT_TRUE(extents && extents->size() == 4) << "the window manager gave no _NET_FRAME_EXTENTS";
    const long left = static_cast<long>((*extents)[0]);
    const long right = static_cast<long>((*extents)[1]);
    const long top = static_cast<long>((*extents)[2]);
    const long bottom = static_cast<long>((*extents)[3]);
    const long centre_x = area->x + area->width / 2;
    const long centre_y = area->y + area->height / 2;
    EXPECT_LE(std::labs(centre_x - desktop_width / 2), left + right)
        << "client area from x " << area->x << ", frame " << left << "+" << right;
    EXPECT_LE(std::labs(centre_y - desktop_height / 2), top + bottom)
        << "client area from y " << area->y << ", frame " << top << "+" << bottom;
}

TEST_F(WindowTest, ShowsTheTitleScreen) { EXPECT_TRUE(wait_for_title_screen(app)); }

// The window carries the program's own icon, in the two sizes desktops show.
TEST_F(WindowTest, CarriesTheProgramsIconInBothSizes) {
    for (int size : {small_icon_size, large_icon_size}) {
        const auto icon = window_icon(app.display(), app.window(), size);
        ASSERT_TRUE(icon) << "no " << size << "-pixel icon";
        EXPECT_TRUE(*icon == program_icon(size)) << "the " << size << "-pixel icon is not the program's";
    }
}

// A text screen needs no OpenGL: waiting at the choice prompt, the program
// maps no GL, Mesa or LLVM library and holds little memory.
TEST_F(WindowTest, AtTheChoicePromptMapsNoOpenGlAndHoldsLittleMemory) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    const std::string process = "/proc/" + std::to_string(app.pid());
    std::istringstream maps(file_text(process + "/maps"));
    for (std::string line; std::getline(maps, line);) {
        for (const char* library : {"libGL", "libEGL", "libLLVM", "_dri.so", "libgallium", "libglapi"}) {
            EXPECT_EQ(line.find(library), std::string::npos) << "mapped: " << line;
        }
    }
    static const std::regex resident("VmRSS:\\s+([0-9]+) kB");
    std::smatch found;
    const std::string status = file_text(process + "/status");
    ASSERT_TRUE(std::regex_search(status, found, resident)) << status;
    EXPECT_LE(std::stol(found[1]), 16 * 1024) << "resident kB at the choice prompt";
}

TEST_F(WindowTest, CloseBoxWhileTheChoicePromptWaitsHasNoEffect) {
    // A window manager sends WM_DELETE_WINDOW only to a window that asks for it.
    EXPECT_TRUE(contains(atom_list_property(app.display(), app.window(), "WM_PROTOCOLS"), "WM_DELETE_WINDOW"));
    ASSERT_TRUE(wait_for_title_screen(app));
    ASSERT_TRUE(app.wait_for_row(choice_row, choice_prompt_text));

    app.close_box();
    // The key typed after the click is handled after it: once it shows, the
    // click has been dealt with.
    app.type("y");

    ASSERT_TRUE(app.wait_for_row(choice_row, std::string(choice_prompt_text) + "y"));
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(wait_for_title_screen(app));
}

TEST_F(WindowTest, CloseBoxDuringTheSearchEndsTheProgramWithStatus0) {
    ASSERT_TRUE(app.wait_for_row(choice_row, choice_prompt_text));
    app.type("n\n");
    ASSERT_TRUE(wait_for_random_pick_or_closing_prompt(app));

    // The search polls for the click after every draw; should the search have
    // found its match already, the closing prompt takes the click as its key
    // and ends the program too.
    app.close_box();

    EXPECT_TRUE(app.exits_with(0));
}

// Started where no window can be opened, the program says why on one line of
// stderr and stops with status 1 instead of waiting for keys that cannot come.
struct NoDisplayCase {
    const char* name;
    bool display_set;  // DISPLAY names a display that does not exist; else unset
};

void PrintTo(const NoDisplayCase& c, std::ostream* out) { *out << c.name; }

class NoDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplayTest, PrintsOneLineOnStderrAndExitsWithStatus1) {
    EnvironmentChanges environment{
        {"DISPLAY", std::nullopt},
        {"WAYLAND_DISPLAY", std::nullopt},
        {"SDL_VIDEODRIVER", std::nullopt},
    };
    if (GetParam().display_set) environment["DISPLAY"] = unused_display_name();
    JackpotApp app(environment);

    EXPECT_TRUE(app.exits_with(1, default_wait));
    EXPECT_TRUE(reported_one_line(app));
}

INSTANTIATE_TEST_SUITE_P(Displays, NoDisplayTest,
                         ::testing::Values(NoDisplayCase{"DisplayUnset", false}, NoDisplayCase{"DisplayMissing", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jackpot::e2e
