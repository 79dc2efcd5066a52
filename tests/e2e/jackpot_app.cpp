// Runs jackpot on a test desktop and reads its window. The desktop's
// ProgramWindow finds the window and reads its pixels as RGB; each colour is
// turned into a palette index by looking it up in the VGA default palette as
// the tests know it (expected_colours.h; the lowest index where several share
// a colour), so that a wrong colour in the program's palette reads as another
// index or as none, and at a scale above 1 each square of the scale's size
// must be one colour; the frame is then decoded by the shared screen decoder.
#include "jackpot_app.h"

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "base/code_page_437.h"
#include "national_keys.h"
#include "support/bounded_wait.h"
#include "support/expected_colours.h"
#include "support/screen_report.h"
#include "test_desktop.h"
#include "wayland_test_desktop.h"
#include "x_program_window.h"

#ifndef JACKPOT_BINARY
#error "JACKPOT_BINARY must name the program under test"
#endif

namespace jackpot::e2e {

namespace {

using testing::screen_columns;
using testing::screen_rows;

// One interval serves the waits for the window, the screen and the focus.
constexpr auto poll_interval = std::chrono::milliseconds(30);
// How long input waits for the window to get the keyboard focus before it throws.
constexpr auto focus_wait = std::chrono::seconds(5);
// The destructor passes this to stop() with SIGKILL, so no grace period is given.
constexpr auto kill_grace = std::chrono::milliseconds(0);

// The client area of the program's window, in VGA pixels.
constexpr int window_width = 640;
// palette_frame expects the client area to be this size times the scale it reads at, and
// drawn_sharply maps image pixels onto this grid.
constexpr int window_height = 480;

// Packs 8-bit channels as 0xRRGGBB, so (255, 85, 0) gives 0xFF5500. palette_frame reads image
// colours back with the same layout.
std::uint32_t rgb_key(unsigned red, unsigned green, unsigned blue) { return (red << 16) | (green << 8) | blue; }

// Colour to palette index; where several indices share a colour, the lowest.
const std::unordered_map<std::uint32_t, std::uint8_t>& colour_index() {
    // Built once on first use. Walking from 255 down to 0 lets lower indices overwrite higher
    // ones, so if 0 and 16 were both black, black would map to 0.
    static const std::unordered_map<std::uint32_t, std::uint8_t> index = [] {
        std::unordered_map<std::uint32_t, std::uint8_t> built;
        const Palette palette = testing::vga_default_palette();
        // palette is indexed from 0 to 255, so the palette has at least 256 entries.
        for (int i = 255; i >= 0; --i) {
            const Rgb& c = palette[static_cast<std::size_t>(i)];
            built[rgb_key(c.red, c.green, c.blue)] = static_cast<std::uint8_t>(i);
        }
        return built;
    }();
    return index;
}

std::string seconds(std::chrono::milliseconds duration) {
    std::ostringstream text;
    // 1500 ms gives "1.5 s".
    text << static_cast<double>(duration.count()) / 1000.0 << " s";
    return text.str();
}

}  // namespace

// Returns a description of the first square that is not one colour, or std::nullopt when every
// square is uniform.
std::optional<std::string> first_mixed_square(const RgbImage& image, int scale) {
    // The image must tile exactly: 1280 by 960 at scale 2 holds 640 by 480 squares, but 961 rows
    // would fail here.
    if (image.width % scale != 0 || image.height % scale != 0) {
        return "the image of " + std::to_string(image.width) + " by " + std::to_string(image.height) +
               " pixels is no whole number of " + std::to_string(scale) + " by " + std::to_string(scale) + " squares";
    }
    for (int top = 0; top < image.height; top += scale) {
        for (int left = 0; left < image.width; left += scale) {
            // Every pixel of a square is compared with its top-left pixel.
            const std::uint32_t colour = image.at(left, top);
            for (int y = top; y < top + scale; ++y) {
                for (int x = left; x < left + scale; ++x) {
                    if (image.at(x, y) != colour) {
                        return "the square of " + std::to_string(scale) + " by " + std::to_string(scale) +
                               " pixels at (" + std::to_string(left) + ", " + std::to_string(top) +
                               ") is not one colour: pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                               ") differs";
                    }
                }
            }
        }
    }
    return std::nullopt;
}

ProgramCommand built_program() {
    // Another build of the program may stand in, with the launcher it needs:
    // jackpot.exe under Wine.
    const char* program = std::getenv("JACKPOT_E2E_PROGRAM");
    // An unset or empty variable counts as absent. The launcher is only used together with
    // JACKPOT_E2E_PROGRAM.
    if (program == nullptr || *program == '\0') return {JACKPOT_BINARY};
    const char* launcher = std::getenv("JACKPOT_E2E_LAUNCHER");
    if (launcher == nullptr || *launcher == '\0') return {program};
    return {launcher, program};
}

JackpotApp::JackpotApp() : JackpotApp(TestDesktop::get()) {}

// The window finder and the process are both given scratch_.path(). The window is created before
// the process starts.
JackpotApp::JackpotApp(TestDesktop& desktop, ProgramCommand program) {
    window_ = std::make_unique<XProgramWindow>(desktop.display(), desktop.tool_environment(), scratch_.path());
    start(program, desktop.environment());
}

JackpotApp::JackpotApp(WaylandTestDesktop& desktop, const EnvironmentChanges& changes) {
    window_ = desktop.program_window(scratch_.path());
    EnvironmentChanges environment = desktop.environment();
    // A name in `changes` overrides the desktop's own value for it.
    for (const auto& [name, value] : changes) environment[name] = value;
    start(built_program(), environment);
}

JackpotApp::JackpotApp(const WindowMaker& make_window, const EnvironmentChanges& environment) {
    window_ = make_window(scratch_.path());
    start(built_program(), environment);
}

// Has no window, so wait_for_window and anything that needs program_window() throws
// std::logic_error.
JackpotApp::JackpotApp(const EnvironmentChanges& environment) { start(built_program(), environment); }

JackpotApp::~JackpotApp() {
    // process_ may be empty if start() never ran, so it is checked first.
    if (process_) process_->stop(SIGKILL, kill_grace);
}

void JackpotApp::start(const ProgramCommand& program, const EnvironmentChanges& environment) {
    process_ = std::make_unique<ChildProcess>(program, environment, scratch_.path(), "jackpot");
}

// There are two preconditions: the app must have been made with a window finder, and
// wait_for_window must have succeeded.
ProgramWindow& JackpotApp::program_window() const {
    if (!window_) throw std::logic_error("this jackpot does not run on a test desktop");
    if (!window_found_) throw std::logic_error("wait_for_window first: the program's window is not known yet");
    return *window_;
}

XProgramWindow& JackpotApp::x_window() const {
    // Only the X window supports display(), window(), click(), kill_connection() and
    // destroy_window(); on any other ProgramWindow they throw.
    auto* x = dynamic_cast<XProgramWindow*>(&program_window());
    if (x == nullptr) throw std::logic_error("this jackpot does not run on the X test desktop");
    return *x;
}

XDisplay* JackpotApp::display() const { return x_window().display(); }

XWindow JackpotApp::window() const { return x_window().window(); }

std::string JackpotApp::ended_report() {
    // end() is empty while the program runs, and then the report says so instead of describing an
    // exit.
    const auto& end = process_->end();
    return std::string("jackpot ") + (end ? end->describe() : "is still running") + "; " +
           process_->stderr_for_report();
}

::testing::AssertionResult JackpotApp::wait_for_window(std::chrono::milliseconds timeout) {
    // Stores each poll's result in window_found_, so program_window() later knows whether the
    // window was found.
    if (!window_) throw std::logic_error("this jackpot does not run on a test desktop");
    const auto found = [this] { return window_found_ = window_->find(process_->pid()); };
    // If the program exits, the wait stops early instead of timing out, and the failure carries
    // the exit and stderr.
    const auto ended = [this] { return !process_->running(); };
    switch (testing::wait_until(found, ended, timeout, poll_interval)) {
    case testing::WaitEnd::condition_met:
        return ::testing::AssertionSuccess();
    case testing::WaitEnd::stopped:
        return ::testing::AssertionFailure() << "no window appeared: " << ended_report();
    case testing::WaitEnd::timed_out:
        break;
    }
    return ::testing::AssertionFailure() << "no window of jackpot (process " << process_->pid() << ") was shown within "
                                         << seconds(timeout) << "; " << process_->stderr_for_report();
}

std::optional<RgbImage> JackpotApp::pixels(std::string& problem) { return program_window().pixels(problem); }

std::optional<std::vector<std::uint8_t>> palette_frame(const RgbImage& image, double scale, std::string& problem) {
    // The size must match the scale after rounding: 1.5 gives 960 by 720 and 1.25 gives 800 by
    // 600.
    const long across = std::lround(window_width * scale);
    const long down = std::lround(window_height * scale);
    if (image.width != across || image.height != down) {
        problem = "its size is " + std::to_string(image.width) + " by " + std::to_string(image.height) +
                  " pixels, not " + std::to_string(across) + " by " + std::to_string(down);
        return std::nullopt;
    }
    const int whole = static_cast<int>(scale);
    // Uniform squares are required only at whole scales above 1. At 1.5 the integer part is 1, so
    // this step is skipped.
    if (whole == scale && whole > 1) {
        if (auto mixed = first_mixed_square(image, whole)) {
            problem = *mixed;
            return std::nullopt;
        }
    }
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(window_width) * window_height);
    const auto& lookup = colour_index();
    for (int y = 0; y < window_height; ++y) {
        // The image row and column under the VGA pixel's centre.
        const int row = static_cast<int>((2L * y + 1) * image.height / (2L * window_height));
        for (int x = 0; x < window_width; ++x) {
            const int column = static_cast<int>((2L * x + 1) * image.width / (2L * window_width));
            const std::uint32_t colour = image.at(column, row);
            const auto found = lookup.find(colour);
            // A colour not in the palette fails the whole frame, naming the pixel and its red,
            // green and blue.
            if (found == lookup.end()) {
                problem = "pixel (" + std::to_string(column) + ", " + std::to_string(row) + ") has the colour (" +
                          std::to_string(colour >> 16) + ", " + std::to_string((colour >> 8) & 0xFF) + ", " +
                          std::to_string(colour & 0xFF) + "), which no palette index has";
                return std::nullopt;
            }
            indices[static_cast<std::size_t>(y) * window_width + x] = found->second;
        }
    }
    return indices;
}

std::optional<std::vector<std::uint8_t>> JackpotApp::frame(std::string& problem) {
    const auto image = pixels(problem);
    if (!image) return std::nullopt;
    // pixel_scale_ is the scale the window is read at, so the size check and the sampling both
    // depend on it.
    const auto indices = palette_frame(*image, pixel_scale_, problem);
    if (!indices) problem = "the window's client area: " + problem;
    return indices;
}

testing::DecodedScreen JackpotApp::screen() {
    std::string problem;
    const auto pixels = frame(problem);
    if (!pixels) throw std::runtime_error("cannot read jackpot's screen: " + problem);
    // Unlike frame(), this throws instead of returning a problem.
    return testing::DecodedScreen(*pixels);
}

::testing::AssertionResult JackpotApp::wait_for_screen(const ScreenCondition& condition, const std::string& what,
                                                       std::chrono::milliseconds timeout,
                                                       const ScreenExplanation& explain) {
    // last keeps the most recent screen that was read successfully, so it can still be reported
    // after later reads fail.
    std::optional<testing::DecodedScreen> last;
    std::string problem;
    const auto shown = [&] {
        // problem is cleared on each attempt, so the report gives only the last attempt's failure.
        problem.clear();
        const auto pixels = frame(problem);
        if (!pixels) return false;
        last.emplace(*pixels);
        return condition(*last);
    };
    const auto ended = [this] { return !process_->running(); };
    switch (testing::wait_until(shown, ended, timeout, poll_interval)) {
    case testing::WaitEnd::condition_met:
        return ::testing::AssertionSuccess();
    case testing::WaitEnd::stopped:
        return ::testing::AssertionFailure() << "waiting for " << what << ": " << ended_report();
    case testing::WaitEnd::timed_out:
        break;
    }
    auto failure = ::testing::AssertionFailure();
    failure << "the screen did not show " << what << " within " << seconds(timeout);
    if (!problem.empty()) failure << "; last reading failed: " << problem;
    if (last) {
        // Without an explain function, every row of the last screen is listed. The failure then
        // adds what save_failed_screen returns.
        const std::string seen = explain ? explain(*last) : testing::describe_rows(*last, 1, screen_rows);
        failure << "\nlast screen read:\n"
                << seen << "the whole screen: "
                << testing::save_failed_screen(*last, "the screen did not show " + what + "\n" + seen);
    }
    return failure;
}

::testing::AssertionResult JackpotApp::wait_for(const testing::ExpectedScreen& expected,
                                                std::chrono::milliseconds timeout) {
    // The explanation is difference()'s text, or empty when it reports none.
    return wait_for_screen(
        [&](const testing::DecodedScreen& s) { return testing::matches(s, expected); }, "the expected screen", timeout,
        [&](const testing::DecodedScreen& s) { return testing::difference(s, expected).value_or(""); });
}

::testing::AssertionResult JackpotApp::wait_for_row(int row, const std::string& text,
                                                    std::chrono::milliseconds timeout) {
    // The row must lie in 1 to screen_rows, and the text must fit in a row.
    if (row < 1 || row > screen_rows || text.size() > static_cast<std::size_t>(screen_columns)) {
        throw std::invalid_argument("wait_for_row: no such row, or text longer than a row");
    }
    // The text is padded to the full width, so the rest of the row must read as blanks: "Hi" is
    // followed by screen_columns - 2 spaces.
    const std::string padded = text + std::string(screen_columns - text.size(), ' ');
    return wait_for_screen([&](const testing::DecodedScreen& s) { return s.text(row, 1, screen_columns) == padded; },
                           "row " + std::to_string(row) + " reading \"" + text + "\"", timeout);
}

// Once focus has been seen it is never waited for again in this app. Until then, each input waits
// up to focus_wait.
ProgramWindow& JackpotApp::focused_window() {
    ProgramWindow& window = program_window();
    if (focus_seen_) return window;
    std::string elsewhere;
    // focused() fills `elsewhere` with where the focus is, and the timeout message reports it.
    switch (testing::wait_until([&] { return window.focused(elsewhere); }, [this] { return !process_->running(); },
                                focus_wait, poll_interval)) {
    case testing::WaitEnd::condition_met:
        focus_seen_ = true;
        return window;
    case testing::WaitEnd::stopped:
        throw std::runtime_error("cannot type: " + ended_report());
    case testing::WaitEnd::timed_out:
        break;
    }
    throw std::runtime_error("jackpot's " + window.describe() + " did not get the keyboard focus within " +
                             seconds(focus_wait) + " (the focus is " + elsewhere + ")");
}

void JackpotApp::type(const std::string& text) {
    // ASCII goes in runs, each "\n" as the Return key (xdotool types a newline
    // as the Linefeed key; a person presses Return). Any other character is
    // pressed on its national key of the test desktop's keymap.
    std::vector<ProgramWindow::KeyInput> steps;
    // Adjacent ASCII characters join one text step; a key step in between starts a new run.
    // "ab\nc" gives text "ab", the Return key, then text "c".
    const auto add_text = [&](char c) {
        if (steps.empty() || !steps.back().is_text) steps.push_back({true, ""});
        steps.back().value.push_back(c);
    };
    // Malformed UTF-8 decodes as U+FFFD, which no key types.
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        const char32_t character = next_utf8_character(text, at);
        if (character == '\n') {
            steps.push_back({false, "Return"});
        } else if (character < 0x80) {
            add_text(static_cast<char>(character));
        } else if (const auto name = national_key_name(character)) {
            steps.push_back({false, *name});
        } else {
            throw std::invalid_argument("type: the test desktop has no key for the character U+" +
                                        hex(character).substr(2) + " (byte " + std::to_string(start) +
                                        " of the text); add it to national_keys()");
        }
    }
    // Empty text sends nothing and does not wait for focus.
    if (!steps.empty()) focused_window().input(steps);
}

// The whole string is sent as a single key step.
void JackpotApp::key(const std::string& keys) { focused_window().input({{false, keys}}); }

void JackpotApp::key_down(const std::string& keys) { focused_window().key_down(keys); }

void JackpotApp::key_up(const std::string& keys) { focused_window().key_up(keys); }

void JackpotApp::click(int x, int y, int clicks) {
    // Called only for its focus wait and its throw when the program has ended.
    focused_window();
    x_window().click(x, y, clicks);
}

// Works on any ProgramWindow, not only the X one.
void JackpotApp::close_box() { program_window().close_request(); }

void JackpotApp::kill_connection() { x_window().kill_connection(); }

void JackpotApp::destroy_window() { x_window().destroy_window(); }

void JackpotApp::suspend() {
    // Fails if the program has already ended or the signal cannot be sent.
    if (!process_->running() || ::kill(process_->pid(), SIGSTOP) != 0)
        throw std::runtime_error("cannot stop jackpot: " + ended_report());
}

void JackpotApp::resume() noexcept {
    // Nothing to continue once the program has ended; safe in destructors.
    if (process_->running()) ::kill(process_->pid(), SIGCONT);
}

std::optional<ProcessEnd> JackpotApp::wait_exit(std::chrono::milliseconds timeout) {
    return process_->wait_end(timeout);
}

::testing::AssertionResult JackpotApp::exits_with(int status, std::chrono::milliseconds timeout) {
    const auto end = wait_exit(timeout);
    if (!end) {
        return ::testing::AssertionFailure()
               << "jackpot was still running after " << seconds(timeout) << "; " << process_->stderr_for_report();
    }
    // Both a kill by a signal (exited false) and a different exit status fail here.
    if (!end->exited || end->status != status) {
        return ::testing::AssertionFailure() << "expected jackpot to exit with status " << status << ", but it "
                                             << end->describe() << "; " << process_->stderr_for_report();
    }
    return ::testing::AssertionSuccess();
}

// Presses the keys on construction and releases them on destruction.
HeldKeys::HeldKeys(JackpotApp& app, std::string keys) : app_(app), keys_(std::move(keys)) { app_.key_down(keys_); }

HeldKeys::~HeldKeys() {
    // A destructor must not throw, so a failed release is recorded as a test failure instead.
    try {
        app_.key_up(keys_);
    } catch (const std::exception& error) {
        ADD_FAILURE() << "the keys " << keys_ << " may still be held: " << error.what();
    }
}

::testing::AssertionResult reported_one_line(const JackpotApp& app) {
    const std::string message = app.stderr_text();
    if (message.empty()) return ::testing::AssertionFailure() << "nothing on stderr";
    // stderr must be a single line ending in a newline and not all blank: "error\n" passes, while
    // "a\nb\n" and " \n" fail.
    if (message.back() != '\n' || std::count(message.begin(), message.end(), '\n') != 1 ||
        message.find_first_not_of(" \t\n") == std::string::npos) {
        return ::testing::AssertionFailure() << "stderr is not one line of text: \"" << message << "\"";
    }
    if (!app.stdout_text().empty()) {
        return ::testing::AssertionFailure() << "stdout is not empty: \"" << app.stdout_text() << "\"";
    }
    return ::testing::AssertionSuccess() << "stderr: " << message;
}

::testing::AssertionResult framed_window_on_screen(JackpotApp& app, int width, int height) {
    const auto area = screen_rectangle(app.display(), app.window());
    const auto extents = long_property(app.display(), app.window(), "_NET_FRAME_EXTENTS", "CARDINAL");
    if (!area || !extents || extents->size() != 4) {
        return ::testing::AssertionFailure() << "no window, or no frame extents";
    }
    // The extents come as left, right, top, bottom. An area at (10, 30) of 960 by 720 with extents
    // 1, 1, 28, 1 spans 9, 2 to 971, 751.
    const long left = area->x - static_cast<long>((*extents)[0]);
    const long right = area->x + area->width + static_cast<long>((*extents)[1]);
    const long top = area->y - static_cast<long>((*extents)[2]);
    const long bottom = area->y + area->height + static_cast<long>((*extents)[3]);
    // The whole frame must lie on the screen, not just the client area.
    if (left >= 0 && top >= 0 && right <= width && bottom <= height) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the framed window spans " << left << ", " << top << " to " << right << ", "
                                         << bottom << " on a screen of " << width << " by " << height;
}

::testing::AssertionResult drawn_in_squares(JackpotApp& app, int width, int height, int scale) {
    std::string problem;
    const auto image = app.pixels(problem);
    if (!image) return ::testing::AssertionFailure() << problem;
    // The exact size is checked before the squares, so a wrong size is reported as such.
    if (image->width != width || image->height != height) {
        return ::testing::AssertionFailure() << "the client area is " << image->width << " by " << image->height
                                             << " pixels, not " << width << " by " << height;
    }
    if (const auto mixed = first_mixed_square(*image, scale)) return ::testing::AssertionFailure() << *mixed;
    return ::testing::AssertionSuccess();
}

}  // namespace jackpot::e2e

namespace jackpot::e2e {

namespace {

// The VGA pixels along one axis of `vga` that image pixel `at` of `size`
// touches: those whose span [i/vga, (i+1)/vga) meets [at/size, (at+1)/size),
// counted in 1/(vga*size) so that nothing is rounded.
std::pair<int, int> touched(int at, int size, int vga) {
    // With 960 image pixels over 640 VGA pixels, pixel 1 gives from 640 and to 1280, which touches
    // VGA pixels 0 to 1; pixel 0 touches only VGA pixel 0.
    const long from = static_cast<long>(at) * vga;
    const long to = from + vga;
    const int first = static_cast<int>(from / size);
    const int last = static_cast<int>((to - 1) / size);
    return {first, last};
}

}  // namespace

::testing::AssertionResult drawn_sharply(const RgbImage& image, const std::vector<std::uint8_t>& frame) {
    // Each channel of each screen pixel must lie between the lowest and highest of that channel
    // over the VGA pixels it touches. A pixel inside a single VGA pixel must therefore match it
    // exactly, while edge pixels may blend.
    const Palette palette = testing::vga_default_palette();
    for (int y = 0; y < image.height; ++y) {
        const auto [top, bottom] = touched(y, image.height, window_height);
        for (int x = 0; x < image.width; ++x) {
            const auto [left, right] = touched(x, image.width, window_width);
            const std::uint32_t colour = image.at(x, y);
            // Shifts 16, 8 and 0 select red, green and blue from the 0xRRGGBB packing.
            for (int shift : {16, 8, 0}) {
                int lowest = 255;
                int highest = 0;
                for (int row = top; row <= bottom; ++row) {
                    for (int column = left; column <= right; ++column) {
                        const Rgb& c = palette[frame[static_cast<std::size_t>(row) * window_width + column]];
                        const std::uint32_t vga = rgb_key(c.red, c.green, c.blue);
                        lowest = std::min(lowest, static_cast<int>(vga >> shift & 0xff));
                        highest = std::max(highest, static_cast<int>(vga >> shift & 0xff));
                    }
                }
                const int channel = static_cast<int>(colour >> shift & 0xff);
                if (channel < lowest || channel > highest) {
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") of " << image.width << " by " << image.height << " has "
                           << channel << " in the channel at bit " << shift << ", outside " << lowest << " to "
                           << highest << " of the VGA pixels (" << left << " to " << right << ", " << top << " to "
                           << bottom << ") it touches";
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace jackpot::e2e
