// The program on a Wayland desktop at a fractional scale: KWin, on one output
// of 1920 by 1080 pixels at 150 % (1280 by 720 in the compositor's units). The
// window keeps its 640 by 480 units; its buffers carry the 960 by 720 pixels
// those units cover on the output, at buffer scale 1, and the surface's
// viewport takes them to 640 by 480 units, whichever way SDL sets it: SDL 2.26
// (Debian 12) works the scale out from the outputs and names the buffer's
// whole area as the viewport's source, SDL 2.32 (Debian 13) binds the
// fractional-scale protocol itself and leaves the source unset. The program's
// protocol log (WAYLAND_DEBUG) shows what it made and attached; KWin's
// screenshot of the window's area shows what the output shows; keys come
// through KWin's fake input.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "jackpot_app.h"
#include "kwin_test_desktop.h"
#include "run_checks.h"
#include "screen_waits.h"
#include "support/bounded_wait.h"

namespace jackpot::e2e {
namespace {

// The id of the desktop entry the program installs, which it gives its
// window as the app id.
constexpr char desktop_entry_id[] = "org.example.jackpot";

// A buffer as the program made it from its shared-memory pool.
struct ShmBuffer {
    int width = 0;
    int height = 0;
    int stride = 0;
};

// A buffer attached to the window's surface, with the surface's state when
// it was: its buffer scale and its viewport's source (x, y, width, height;
// all -1 when unset) and destination.
struct Attachment {
    ShmBuffer buffer;
    int buffer_scale = 1;
    std::vector<double> source;
    std::vector<double> destination;
};

std::vector<double> numbers(const std::string& arguments) {
    std::vector<double> values;
    std::istringstream list(arguments);
    for (std::string value; std::getline(list, value, ',');) values.push_back(std::stod(value));
    return values;
}

// The buffers attached to the window's surface, the one SDL gave a viewport,
// in the order of the log. The log names an object as interface@id up to
// libwayland 1.22 and as interface#id from 1.23 on; a request stands after
// "-> ", an event without it.
std::vector<Attachment> window_attachments(const std::string& log) {
    const std::regex request(R"(-> (\w+)[@#](\d+)\.(\w+)\((.*)\)$)");
    const std::regex viewport(R"(new id wp_viewport[@#](\d+), wl_surface[@#](\d+))");
    const std::regex buffer(R"(new id wl_buffer[@#](\d+), -?\d+, (\d+), (\d+), (\d+), \d+)");
    const std::regex attached(R"(wl_buffer[@#](\d+), -?\d+, -?\d+)");
    std::string surface;
    std::string surface_viewport;
    std::map<std::string, ShmBuffer> buffers;  // by id, the latest made under it
    int buffer_scale = 1;
    std::vector<double> source{-1, -1, -1, -1};
    std::vector<double> destination{-1, -1};
    std::vector<Attachment> attachments;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::smatch call;
        if (!std::regex_search(line, call, request)) continue;
        const std::string interface = call[1].str();
        const std::string id = call[2].str();
        const std::string name = call[3].str();
        const std::string arguments = call[4].str();
        std::smatch part;
        if (interface == "wp_viewporter" && name == "get_viewport" && surface.empty() &&
            std::regex_search(arguments, part, viewport)) {
            surface_viewport = part[1].str();
            surface = part[2].str();
        } else if (interface == "wl_shm_pool" && name == "create_buffer" &&
                   std::regex_search(arguments, part, buffer)) {
            buffers[part[1].str()] = {std::stoi(part[2].str()), std::stoi(part[3].str()), std::stoi(part[4].str())};
        } else if (interface == "wp_viewport" && id == surface_viewport && name == "set_source") {
            source = numbers(arguments);
        } else if (interface == "wp_viewport" && id == surface_viewport && name == "set_destination") {
            destination = numbers(arguments);
        } else if (interface == "wl_surface" && id == surface && name == "set_buffer_scale") {
            buffer_scale = std::stoi(arguments);
        } else if (interface == "wl_surface" && id == surface && name == "attach" &&
                   std::regex_search(arguments, part, attached)) {
            attachments.push_back({buffers[part[1].str()], buffer_scale, source, destination});
        }
    }
    return attachments;
}

std::string describe(const std::vector<double>& values) {
    std::ostringstream text;
    text << "(";
    for (std::size_t i = 0; i < values.size(); ++i) text << (i == 0 ? "" : ", ") << values[i];
    text << ")";
    return text.str();
}

// Why KWin cannot show the window's pixels on this machine, if it cannot: it
// takes screenshots only when it composites with OpenGL, which KWin 6 does on
// its virtual backend only where the machine has a GPU's render node (KWin 5
// renders with Mesa's software OpenGL without one).
std::optional<std::string> no_screenshots(const KwinTestDesktop& desktop) {
    const std::string type = desktop.compositing_type();
    if (type == "gl2") return std::nullopt;
    return "KWin composites with " + type +
           " here, not with OpenGL, and takes no screenshots then (org.kde.KWin.ScreenShot2): the window's pixels "
           "cannot be read";
}

class WaylandAt150PercentOnKwinTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.read_at_scale(1.5);
        ASSERT_TRUE(app.wait_for_window());
    }

    static EnvironmentChanges with_protocol_log(EnvironmentChanges environment) {
        environment["WAYLAND_DEBUG"] = "client";
        return environment;
    }

    // Waits until the program has attached a buffer to its window, that is
    // has drawn its first screen; then the protocol log's story of the
    // window's first buffers is whole.
    ::testing::AssertionResult wait_for_first_attachment() {
        const auto attached = [this] { return !window_attachments(app.stderr_text()).empty(); };
        if (testing::wait_until(
                attached, [this] { return !app.running(); }, default_wait) == testing::WaitEnd::condition_met) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the program attached no buffer to a surface with a viewport; "
                                             << (app.running() ? "it still runs" : "it ended");
    }

    KwinTestDesktop& desktop = KwinTestDesktop::get();
    JackpotApp app{[this](const std::string& output_directory) { return desktop.program_window(output_directory); },
                   with_protocol_log(desktop.environment())};
};

TEST_F(WaylandAt150PercentOnKwinTest, TheWindowHasTheDesktopEntrysAppIdAndAClientAreaOf640By480Units) {
    const auto window = desktop.window_of(app.pid());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->app_id, desktop_entry_id);
    EXPECT_EQ(window->caption, "jackpot");
    // KWin places windows at fractions of a unit at this scale, and works
    // their size out in floating point.
    EXPECT_NEAR(window->client.width, 640, 1e-6);
    EXPECT_NEAR(window->client.height, 480, 1e-6);
}

// 640 by 480 units at 150 % are 960 by 720 pixels, each row 3840 bytes (four
// a pixel); the buffer scale stays 1, as no whole scale fits, and the
// viewport takes the buffer, whole, to the window's 640 by 480 units.
TEST_F(WaylandAt150PercentOnKwinTest, AttachesBuffersOf960By720AtBufferScale1ToAViewportOf640By480) {
    ASSERT_TRUE(wait_for_first_attachment());
    const std::vector<Attachment> attachments = window_attachments(app.stderr_text());
    ASSERT_FALSE(attachments.empty());
    for (const Attachment& attachment : attachments) {
        EXPECT_EQ(attachment.buffer.width, 960);
        EXPECT_EQ(attachment.buffer.height, 720);
        EXPECT_EQ(attachment.buffer.stride, 3840);
        EXPECT_EQ(attachment.buffer_scale, 1);
        const std::vector<double> whole_buffer{0, 0, 960, 720};
        const std::vector<double> unset{-1, -1, -1, -1};
        EXPECT_TRUE(attachment.source == whole_buffer || attachment.source == unset)
            << "the viewport's source is " << describe(attachment.source)
            << ", neither the whole buffer (0, 0, 960, 720) nor unset (-1, -1, -1, -1)";
        EXPECT_EQ(attachment.destination, (std::vector<double>{640, 480}));
    }
    // SDL 2.32 asks the compositor for the window's scale through the
    // fractional-scale protocol, which gives it in 120ths: 180 is 150 %. SDL
    // 2.26 binds no such protocol and asks for none.
    const std::string log = app.stderr_text();
    std::smatch asked;
    if (std::regex_search(log, asked, std::regex(R"(get_fractional_scale\(new id wp_fractional_scale_v1[@#](\d+),)"))) {
        std::smatch preferred;
        EXPECT_TRUE(std::regex_search(
            log, preferred, std::regex("wp_fractional_scale_v1[@#]" + asked[1].str() + R"(\.preferred_scale\(180\))")))
            << "the compositor gave no preferred scale of 180 (150 %) for the window";
    }
}

TEST_F(WaylandAt150PercentOnKwinTest, QAndReturnAtTheChoicePromptEndTheProgramWithStatus0) {
    ASSERT_TRUE(wait_for_first_attachment());
    app.type("q\n");
    EXPECT_TRUE(app.exits_with(0));
}

TEST_F(WaylandAt150PercentOnKwinTest, ShowsTheTitleScreenIn960By720PixelsDrawnSharply) {
    if (const auto why = no_screenshots(desktop)) GTEST_SKIP() << *why;
    ASSERT_TRUE(wait_for_choice_screen(app));
    std::string problem;
    const auto image = app.pixels(problem);
    ASSERT_TRUE(image) << problem;
    EXPECT_EQ(image->width, 960);
    EXPECT_EQ(image->height, 720);
    const auto frame = palette_frame(*image, 1.5, problem);
    ASSERT_TRUE(frame) << problem;
    EXPECT_TRUE(drawn_sharply(*image, *frame));
}

TEST_F(WaylandAt150PercentOnKwinTest, LuckyDipIsSearchedForUntilADrawMatchesItAndTheCloseRequestEndsTheProgram) {
    if (const auto why = no_screenshots(desktop)) GTEST_SKIP() << *why;
    ASSERT_TRUE(wait_for_choice_screen(app));
    ASSERT_NO_FATAL_FAILURE(check_lucky_dip_run(app, shown_web_address(app)));
    app.close_box();
    EXPECT_TRUE(app.exits_with(0));
}

}  // namespace
}  // namespace jackpot::e2e
