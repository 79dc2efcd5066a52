// The program under test, run as a person runs it: the real jackpot executable
// in its own window on a test desktop, the X one or the Wayland one. A test
// types at it (XTEST through xdotool on X, a virtual keyboard through wtype on
// Wayland), asks it to close as the desktop does, reads the window's pixels
// back and decodes them into the 80 by 30 text cells, and collects the exit
// status. Every wait is bounded; the program is killed when the object goes,
// so no test leaves it running.
//
//     JackpotApp app;
//     ASSERT_TRUE(app.wait_for_window());
//     ASSERT_TRUE(app.wait_for_row(choice_row, choice_prompt_text));
//     app.type("n\n");
//     app.close_box();
//     EXPECT_TRUE(app.exits_with(0));
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "program_window.h"
#include "support/doubles/screen_decoder.h"
#include "support/expected_screen.h"
#include "x_queries.h"

namespace jackpot::e2e {

class TestDesktop;
class WaylandTestDesktop;
class XProgramWindow;

inline constexpr auto default_wait = std::chrono::seconds(10);
inline constexpr auto default_exit_wait = std::chrono::seconds(5);

// The command that starts the program under test: the program file and its
// arguments.
using ProgramCommand = std::vector<std::string>;

// The program under test: the one this build made; or, when the environment
// names one in JACKPOT_E2E_PROGRAM, that one, started through
// JACKPOT_E2E_LAUNCHER when that is set (jackpot.exe under Wine).
ProgramCommand built_program();

// The 640 by 480 palette indices that `image` shows at `scale` (its size 640
// by 480 times the scale, in whole pixels), each colour looked up in the VGA
// default palette as the tests know it (expected_colours.h); or what keeps it
// from being read so: another size, a colour no palette index has, and at a
// whole scale a square of the scale's size that is not one colour (`problem`
// says which). At a fractional scale each VGA pixel is read at the image pixel
// under its centre, which lies wholly inside it at 150 %.
std::optional<std::vector<std::uint8_t>> palette_frame(const RgbImage& image, double scale, std::string& problem);

class JackpotApp {
public:
    // Starts the program on the test desktop (starting the desktop first if
    // need be). Its window is looked for by wait_for_window.
    JackpotApp();
    // Starts `program` on `desktop`, which must outlive it.
    explicit JackpotApp(TestDesktop& desktop, ProgramCommand program = built_program());
    // Starts the program on the Wayland `desktop`, which must outlive it, with
    // its environment changed further by `changes` (e.g. WAYLAND_DEBUG).
    explicit JackpotApp(WaylandTestDesktop& desktop, const EnvironmentChanges& changes = {});
    // Starts the program with the test process's environment changed by
    // `environment`, on another desktop whose window `make_window` makes (its
    // tools leaving their output in the folder it is given).
    using WindowMaker = std::function<std::unique_ptr<ProgramWindow>(const std::string& output_directory)>;
    JackpotApp(const WindowMaker& make_window, const EnvironmentChanges& environment);
    // Starts the program with the test process's environment changed by
    // `environment`, not on the test desktop (e.g. without a display). The
    // window operations are not available.
    explicit JackpotApp(const EnvironmentChanges& environment);
    ~JackpotApp();  // kills the program if it still runs

    JackpotApp(const JackpotApp&) = delete;
    JackpotApp& operator=(const JackpotApp&) = delete;

    // Waits until the program's window (the one with its process id) is shown
    // and managed by the window manager or the compositor.
    ::testing::AssertionResult wait_for_window(std::chrono::milliseconds timeout = default_wait);
    // On the X desktop: the program's own window, the client area (after
    // wait_for_window), and the tests' connection.
    XWindow window() const;
    XDisplay* display() const;

    // The screen is read at `scale` (1 unless set): at 2, as a desktop at
    // twice the usual resolution shows it, each VGA pixel a 2 by 2 square of
    // the display's pixels; at 1.5 three display pixels to two VGA pixels.
    void read_at_scale(double scale) { pixel_scale_ = scale; }
    // The window's client area as the display's pixels, or what kept it from
    // being read.
    std::optional<RgbImage> pixels(std::string& problem);
    // The window's client area as palette indices (640 by 480), or what kept
    // it from being read: no window, another size than 640 by 480 times the
    // scale, a square of the scale's size that is not one colour, a colour no
    // palette index has.
    std::optional<std::vector<std::uint8_t>> frame(std::string& problem);
    // The client area decoded into cells; throws if it cannot be read.
    testing::DecodedScreen screen();

    // Polls the window until the decoded screen satisfies `condition`.
    // `what` describes the condition for the failure message, which also
    // shows the last screen seen (through `explain`, when given) and names
    // the file the whole of it is written to.
    using ScreenCondition = std::function<bool(const testing::DecodedScreen&)>;
    using ScreenExplanation = std::function<std::string(const testing::DecodedScreen&)>;
    ::testing::AssertionResult wait_for_screen(const ScreenCondition& condition, const std::string& what,
                                               std::chrono::milliseconds timeout = default_wait,
                                               const ScreenExplanation& explain = nullptr);
    // Until the screen shows the layout table `expected`.
    ::testing::AssertionResult wait_for(const testing::ExpectedScreen& expected,
                                        std::chrono::milliseconds timeout = default_wait);
    // Until row `row`, from column 1, reads `text` followed by blanks to the
    // end of the row (colours are not looked at).
    ::testing::AssertionResult wait_for_row(int row, const std::string& text,
                                            std::chrono::milliseconds timeout = default_wait);

    // Keyboard input to the window, once it has the focus: `text` (UTF-8)
    // typed character by character, each "\n" as the Return key and each
    // character outside ASCII on its national key (national_keys.h; a
    // character without one throws); `keys` as X names keys, e.g. "Return",
    // "BackSpace", "alt+F4", "q". key_down and key_up as ProgramWindow has
    // them: on Wayland key_down holds the keys for a while by itself.
    void type(const std::string& text);
    void key(const std::string& keys);
    void key_down(const std::string& keys);
    void key_up(const std::string& keys);
    // On the X desktop: mouse clicks with the left button at a point of the
    // desktop, e.g. on the window manager's title bar.
    void click(int x, int y, int clicks = 1);

    // Asks the program to close as the desktop does when the window's close
    // box is clicked: a WM_DELETE_WINDOW message of type WM_PROTOCOLS on X,
    // the compositor's close request (xdg_toplevel close) on Wayland.
    void close_box();
    // On the X desktop: makes the X server drop the program's connection, as
    // xkill does.
    void kill_connection();
    // On the X desktop: destroys the program's window from outside, as a
    // broken window manager or another program might.
    void destroy_window();

    // Waits for the program to end; std::nullopt if it still runs.
    std::optional<ProcessEnd> wait_exit(std::chrono::milliseconds timeout = default_exit_wait);
    // Whether it ends with `status` within `timeout`.
    ::testing::AssertionResult exits_with(int status, std::chrono::milliseconds timeout = default_exit_wait);
    bool running() { return process_->running(); }
    int pid() const { return process_->pid(); }

    // Stops the program (SIGSTOP) and lets it go on again (SIGCONT). What is
    // typed or clicked in between waits in the X server for the program, so
    // that it all arrives at once when the program goes on. suspend throws if
    // the program has ended; resume does nothing then.
    void suspend();
    void resume() noexcept;

    std::string stdout_text() const { return process_->stdout_text(); }
    std::string stderr_text() const { return process_->stderr_text(); }

private:
    void start(const ProgramCommand& program, const EnvironmentChanges& environment);
    ProgramWindow& program_window() const;
    XProgramWindow& x_window() const;
    // Waits until the window has the focus, before the first input.
    ProgramWindow& focused_window();
    std::string ended_report();

    TemporaryDirectory scratch_{"jackpot-app"};
    std::unique_ptr<ChildProcess> process_;
    std::unique_ptr<ProgramWindow> window_;  // none when not on a test desktop
    double pixel_scale_ = 1;
    bool window_found_ = false;
    bool focus_seen_ = false;
};

// Holds keys down on the test desktop's keyboard for as long as it lives:
// `keys` (X key names, e.g. "q" or "shift+q") go down as it is made and up as
// it goes (on Wayland: they are let go after a while, and it waits for that).
// Keys it cannot let go fail the test, as they would stay held for the tests
// that follow.
class HeldKeys {
public:
    HeldKeys(JackpotApp& app, std::string keys);
    ~HeldKeys();
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    JackpotApp& app_;
    std::string keys_;
};

// Whether the program wrote exactly one line, not blank, on stderr and nothing
// on stdout: how it reports a failure it cannot go on from.
::testing::AssertionResult reported_one_line(const JackpotApp& app);

// Whether the window's client area is `width` by `height` of the display's
// pixels, each square of `scale` by `scale` of them one colour.
::testing::AssertionResult drawn_in_squares(JackpotApp& app, int width, int height, int scale);

// Whether the program's window, with the frame the window manager gave it
// (_NET_FRAME_EXTENTS), lies wholly on a screen of `width` by `height`.
::testing::AssertionResult framed_window_on_screen(JackpotApp& app, int width, int height);

// Whether the window's client area shows `frame` (640 by 480 palette indices)
// sharply at its size: every pixel of the display that lies wholly inside one
// VGA pixel has exactly that pixel's colour, and every other one, on a border,
// a colour between those of the VGA pixels it touches, channel by channel.
::testing::AssertionResult drawn_sharply(const RgbImage& image, const std::vector<std::uint8_t>& frame);

// A fixture that starts the program on the X test desktop for each test and
// waits for its window.
class JackpotTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(app.wait_for_window()); }

    JackpotApp app;
};

}  // namespace jackpot::e2e
