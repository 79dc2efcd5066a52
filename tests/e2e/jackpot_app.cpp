// Runs jackpot on the test desktop and reads its window. The window is found
// by the program's process id (_NET_WM_PID) among the windows the window
// manager manages (those with WM_STATE). Pixels come back through XGetImage
// as RGB and are turned into palette indices by looking each colour up in the
// VGA default palette as the tests know it (expected_colours.h; the lowest
// index where several share a colour), so that a wrong colour in the program's
// palette reads as another index or as none; the frame is then decoded by the
// shared screen decoder.
#include "jackpot_app.h"

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <bit>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "national_keys.h"
#include "screen/keyboard/code_page_437.h"
#include "support/bounded_wait.h"
#include "support/expected_colours.h"
#include "support/screen_report.h"
#include "test_desktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#ifndef JACKPOT_BINARY
#error "JACKPOT_BINARY must name the program under test"
#endif

namespace jackpot::e2e {

namespace {

using testing::screen_columns;
using testing::screen_rows;

constexpr auto poll_interval = std::chrono::milliseconds(30);
constexpr auto focus_wait = std::chrono::seconds(5);
constexpr auto tool_wait = std::chrono::seconds(10);
constexpr auto kill_grace = std::chrono::milliseconds(0);

// The client area of the program's window, in pixels.
constexpr int window_width = 640;
constexpr int window_height = 480;

std::uint32_t rgb_key(unsigned red, unsigned green, unsigned blue) { return (red << 16) | (green << 8) | blue; }

// Colour to palette index; where several indices share a colour, the lowest.
const std::unordered_map<std::uint32_t, std::uint8_t>& colour_index() {
    static const std::unordered_map<std::uint32_t, std::uint8_t> index = [] {
        std::unordered_map<std::uint32_t, std::uint8_t> built;
        const Palette palette = testing::vga_default_palette();
        for (int i = 255; i >= 0; --i) {
            const Rgb& c = palette[static_cast<std::size_t>(i)];
            built[rgb_key(c.red, c.green, c.blue)] = static_cast<std::uint8_t>(i);
        }
        return built;
    }();
    return index;
}

// A colour channel of a pixel, as an 8-bit value.
unsigned channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const unsigned long value = (pixel & mask) >> shift;
    if (bits == 8) return static_cast<unsigned>(value);
    return static_cast<unsigned>(value * 255 / ((1ul << bits) - 1));
}

std::string hex(unsigned long value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

std::string seconds(std::chrono::milliseconds duration) {
    std::ostringstream text;
    text << static_cast<double>(duration.count()) / 1000.0 << " s";
    return text.str();
}

}  // namespace

ProgramCommand built_program() {
    // Another build of the program may stand in, with the launcher it needs:
    // jackpot.exe under Wine.
    const char* program = std::getenv("JACKPOT_E2E_PROGRAM");
    if (program == nullptr || *program == '\0') return {JACKPOT_BINARY};
    const char* launcher = std::getenv("JACKPOT_E2E_LAUNCHER");
    if (launcher == nullptr || *launcher == '\0') return {program};
    return {launcher, program};
}

JackpotApp::JackpotApp() : JackpotApp(TestDesktop::get()) {}

JackpotApp::JackpotApp(TestDesktop& desktop, ProgramCommand program) {
    display_ = desktop.display();
    tool_environment_ = desktop.tool_environment();
    start(program, desktop.environment());
}

JackpotApp::JackpotApp(const EnvironmentChanges& environment) { start(built_program(), environment); }

JackpotApp::~JackpotApp() {
    if (process_) process_->stop(SIGKILL, kill_grace);
}

void JackpotApp::start(const ProgramCommand& program, const EnvironmentChanges& environment) {
    environment_ = environment;
    process_ = std::make_unique<ChildProcess>(program, environment_, scratch_.path(), "jackpot");
}

Display* JackpotApp::display() const {
    if (display_ == nullptr) throw std::logic_error("this jackpot does not run on the test desktop");
    return display_;
}

Window JackpotApp::window() const {
    if (window_ == 0) throw std::logic_error("wait_for_window first: the program's window is not known yet");
    return window_;
}

std::string JackpotApp::ended_report() {
    const auto& end = process_->end();
    return std::string("jackpot ") + (end ? end->describe() : "is still running") + "; " +
           process_->stderr_for_report();
}

std::optional<XWindow> JackpotApp::find_window() {
    Display* x = display();
    for (Window candidate : descendants(x, DefaultRootWindow(x))) {
        const auto pid = long_property(x, candidate, "_NET_WM_PID", "CARDINAL");
        if (!pid || pid->size() != 1 || static_cast<pid_t>((*pid)[0]) != process_->pid()) continue;
        if (!managed_and_shown(x, candidate)) continue;
        XErrorTrap trap(x);
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(x, candidate, &attributes) == 0 || !trap.ok()) continue;
        if (attributes.map_state == IsViewable) return candidate;
    }
    return std::nullopt;
}

::testing::AssertionResult JackpotApp::wait_for_window(std::chrono::milliseconds timeout) {
    const auto found = [this] {
        const auto window = find_window();
        if (window) window_ = *window;
        return window.has_value();
    };
    switch (testing::wait_until(found, [this] { return !process_->running(); }, timeout, poll_interval)) {
    case testing::WaitEnd::condition_met:
        return ::testing::AssertionSuccess();
    case testing::WaitEnd::stopped:
        return ::testing::AssertionFailure() << "no window appeared: " << ended_report();
    case testing::WaitEnd::timed_out:
        break;
    }
    return ::testing::AssertionFailure() << "no window of jackpot (process " << process_->pid()
                                         << ") was shown within " << seconds(timeout) << "; "
                                         << process_->stderr_for_report();
}

std::optional<std::vector<std::uint8_t>> JackpotApp::frame(std::string& problem) {
    Display* x = display();
    const Window w = window();
    XErrorTrap trap(x);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x, w, &attributes) == 0 || !trap.ok()) {
        problem = "the window is gone (" + trap.describe() + ")";
        return std::nullopt;
    }
    if (attributes.width != window_width || attributes.height != window_height) {
        problem = "the window's client area is " + std::to_string(attributes.width) + " by " +
                  std::to_string(attributes.height) + " pixels, not 640 by 480";
        return std::nullopt;
    }
    XImage* image = XGetImage(x, w, 0, 0, window_width, window_height, AllPlanes, ZPixmap);
    if (image == nullptr || !trap.ok()) {
        if (image != nullptr) XDestroyImage(image);
        problem = "the window's pixels cannot be read (" + trap.describe() + ")";
        return std::nullopt;
    }
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(window_width) * window_height);
    const auto& lookup = colour_index();
    std::optional<std::string> stray;
    for (int y = 0; y < window_height; ++y) {
        for (int x_pos = 0; x_pos < window_width; ++x_pos) {
            const unsigned long pixel = XGetPixel(image, x_pos, y);
            const unsigned red = channel(pixel, image->red_mask);
            const unsigned green = channel(pixel, image->green_mask);
            const unsigned blue = channel(pixel, image->blue_mask);
            const auto found = lookup.find(rgb_key(red, green, blue));
            if (found == lookup.end()) {
                if (!stray) {
                    stray = "pixel (" + std::to_string(x_pos) + ", " + std::to_string(y) + ") has the colour (" +
                            std::to_string(red) + ", " + std::to_string(green) + ", " + std::to_string(blue) +
                            "), which no palette index has";
                }
                continue;
            }
            indices[static_cast<std::size_t>(y) * window_width + x_pos] = found->second;
        }
    }
    XDestroyImage(image);
    if (stray) {
        problem = *stray;
        return std::nullopt;
    }
    return indices;
}

testing::DecodedScreen JackpotApp::screen() {
    std::string problem;
    const auto pixels = frame(problem);
    if (!pixels) throw std::runtime_error("cannot read jackpot's screen: " + problem);
    return testing::DecodedScreen(*pixels);
}

::testing::AssertionResult JackpotApp::wait_for_screen(const ScreenCondition& condition, const std::string& what,
                                                       std::chrono::milliseconds timeout,
                                                       const ScreenExplanation& explain) {
    std::optional<testing::DecodedScreen> last;
    std::string problem;
    const auto shown = [&] {
        problem.clear();
        const auto pixels = frame(problem);
        if (!pixels) return false;
        last.emplace(*pixels);
        return condition(*last);
    };
    switch (testing::wait_until(shown, [this] { return !process_->running(); }, timeout, poll_interval)) {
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
        const std::string seen = explain ? explain(*last) : testing::describe_rows(*last, 1, screen_rows);
        failure << "\nlast screen read:\n"
                << seen << "the whole screen: "
                << testing::save_failed_screen(*last, "the screen did not show " + what + "\n" + seen);
    }
    return failure;
}

::testing::AssertionResult JackpotApp::wait_for(const testing::ExpectedScreen& expected,
                                                std::chrono::milliseconds timeout) {
    return wait_for_screen([&](const testing::DecodedScreen& s) { return testing::matches(s, expected); },
                           "the expected screen", timeout,
                           [&](const testing::DecodedScreen& s) {
                               return testing::difference(s, expected).value_or("");
                           });
}

::testing::AssertionResult JackpotApp::wait_for_row(int row, const std::string& text,
                                                    std::chrono::milliseconds timeout) {
    if (row < 1 || row > screen_rows || text.size() > static_cast<std::size_t>(screen_columns)) {
        throw std::invalid_argument("wait_for_row: no such row, or text longer than a row");
    }
    const std::string padded = text + std::string(screen_columns - text.size(), ' ');
    return wait_for_screen([&](const testing::DecodedScreen& s) { return s.text(row, 1, screen_columns) == padded; },
                           "row " + std::to_string(row) + " reading \"" + text + "\"", timeout);
}

void JackpotApp::wait_for_focus() {
    if (focus_seen_) return;
    Display* x = display();
    const Window w = window();
    Window focus = None;
    switch (testing::wait_until([&] { return (focus = input_focus(x)) == w; },
                                [this] { return !process_->running(); }, focus_wait, poll_interval)) {
    case testing::WaitEnd::condition_met:
        focus_seen_ = true;
        return;
    case testing::WaitEnd::stopped:
        throw std::runtime_error("cannot type: " + ended_report());
    case testing::WaitEnd::timed_out:
        break;
    }
    throw std::runtime_error("jackpot's window " + hex(w) + " did not get the keyboard focus within " +
                             seconds(focus_wait) + " (the focus is on " + hex(focus) + ")");
}

void JackpotApp::run_xdotool(std::vector<std::string> arguments) {
    wait_for_focus();
    arguments.insert(arguments.begin(), "xdotool");
    run_tool(arguments, tool_environment_, scratch_.path(), tool_wait);
}

void JackpotApp::type(const std::string& text) {
    // ASCII goes to xdotool in runs, each "\n" as the Return key (xdotool types
    // a newline as the Linefeed key; a person presses Return). Any other
    // character is pressed on its national key of the test desktop's keymap.
    std::string run;
    const auto flush = [&] {
        // "--" ends the options, so a text may start with "-".
        if (!run.empty()) run_xdotool({"type", "--delay", "20", "--", run});
        run.clear();
    };
    // Malformed UTF-8 decodes as U+FFFD, which no key types.
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        const char32_t character = next_utf8_character(text, at);
        if (character == '\n') {
            flush();
            key("Return");
        } else if (character < 0x80) {
            run.push_back(static_cast<char>(character));
        } else if (const auto name = national_key_name(character)) {
            flush();
            key(*name);
        } else {
            throw std::invalid_argument("type: the test desktop has no key for the character U+" +
                                        hex(character).substr(2) + " (byte " + std::to_string(start) +
                                        " of the text); add it to national_keys()");
        }
    }
    flush();
}

void JackpotApp::key(const std::string& keys) { run_xdotool({"key", "--delay", "20", "--", keys}); }

void JackpotApp::key_down(const std::string& keys) { run_xdotool({"keydown", "--", keys}); }

void JackpotApp::key_up(const std::string& keys) { run_xdotool({"keyup", "--", keys}); }

void JackpotApp::click(int x, int y, int clicks) {
    run_xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "--repeat",
                 std::to_string(clicks), "--delay", "80", "1"});
}

void JackpotApp::close_box() {
    Display* x = display();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window();
    event.xclient.message_type = atom(x, "WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(atom(x, "WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    XErrorTrap trap(x);
    XSendEvent(x, window(), False, NoEventMask, &event);
    if (!trap.ok()) throw std::runtime_error("cannot send WM_DELETE_WINDOW: " + trap.describe());
}

void JackpotApp::kill_connection() {
    Display* x = display();
    XErrorTrap trap(x);
    XKillClient(x, window());
    if (!trap.ok()) throw std::runtime_error("cannot kill jackpot's connection: " + trap.describe());
}

void JackpotApp::destroy_window() {
    Display* x = display();
    XErrorTrap trap(x);
    XDestroyWindow(x, window());
    if (!trap.ok()) throw std::runtime_error("cannot destroy jackpot's window: " + trap.describe());
}

void JackpotApp::suspend() {
    if (!process_->running() || ::kill(process_->pid(), SIGSTOP) != 0) throw std::runtime_error("cannot stop jackpot: " + ended_report());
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
        return ::testing::AssertionFailure() << "jackpot was still running after " << seconds(timeout) << "; "
                                             << process_->stderr_for_report();
    }
    if (!end->exited || end->status != status) {
        return ::testing::AssertionFailure() << "expected jackpot to exit with status " << status << ", but it "
                                             << end->describe() << "; " << process_->stderr_for_report();
    }
    return ::testing::AssertionSuccess();
}

HeldKeys::HeldKeys(JackpotApp& app, std::string keys) : app_(app), keys_(std::move(keys)) { app_.key_down(keys_); }

HeldKeys::~HeldKeys() {
    try {
        app_.key_up(keys_);
    } catch (const std::exception& error) {
        ADD_FAILURE() << "the keys " << keys_ << " may still be held: " << error.what();
    }
}

::testing::AssertionResult reported_one_line(const JackpotApp& app) {
    const std::string message = app.stderr_text();
    if (message.empty()) return ::testing::AssertionFailure() << "nothing on stderr";
    if (message.back() != '\n' || std::count(message.begin(), message.end(), '\n') != 1 ||
        message.find_first_not_of(" \t\n") == std::string::npos) {
        return ::testing::AssertionFailure() << "stderr is not one line of text: \"" << message << "\"";
    }
    if (!app.stdout_text().empty()) {
        return ::testing::AssertionFailure() << "stdout is not empty: \"" << app.stdout_text() << "\"";
    }
    return ::testing::AssertionSuccess() << "stderr: " << message;
}

}  // namespace jackpot::e2e
