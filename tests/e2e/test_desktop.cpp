// Starts and stops the tests' X server and window manager. Xvfb chooses a free
// display number itself (-displayfd) and reports it once it accepts clients;
// openbox is ready when it has claimed the screen (the EWMH supporting-window
// check on the root window). Each step waits at most a few seconds and names
// what it waited for when it gives up.
#include "test_desktop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>

#include "national_keys.h"
#include "shared_desktop.h"
#include "support/bounded_wait.h"
#include "x_queries.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace jackpot::e2e {

namespace {

constexpr auto start_timeout = std::chrono::seconds(10);
constexpr auto stop_grace = std::chrono::milliseconds(2000);

[[maybe_unused]] const ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new SharedDesktop<TestDesktop>::StopAtTheEnd);

}  // namespace

TestDesktop& TestDesktop::get() {
    return SharedDesktop<TestDesktop>::get(
        "the test desktop", [] { return std::unique_ptr<TestDesktop>(new TestDesktop(DesktopSettings{})); });
}

void TestDesktop::shut_down() { SharedDesktop<TestDesktop>::shut_down(); }

std::unique_ptr<TestDesktop> TestDesktop::start_private(const DesktopSettings& settings) {
    return std::unique_ptr<TestDesktop>(new TestDesktop(settings));
}

void TestDesktop::kill_server() {
    if (display_ != nullptr) XCloseDisplay(display_);
    display_ = nullptr;
    if (server_) server_->stop(SIGKILL, std::chrono::milliseconds(0));
}

TestDesktop::TestDesktop(const DesktopSettings& settings) : settings_(settings) {
    install_x_error_handler();
    start_server();
    connect();
    // Before the window manager and every program, which read it as they
    // connect. The server keeps it as long as a client is connected (or, with
    // -noreset, for as long as it runs); the tests' own connection stays open.
    set_resources();
    // Before any program under test starts, so that every one of them reads a
    // keymap with the national keys from its first moment.
    map_national_keys(display_);
    start_window_manager();
}

TestDesktop::~TestDesktop() {
    if (display_ != nullptr) XCloseDisplay(display_);
    if (window_manager_) window_manager_->stop(SIGTERM, stop_grace);
    if (server_) server_->stop(SIGTERM, stop_grace);
}

void TestDesktop::start_server() {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe for Xvfb");
    const std::string size = std::to_string(settings_.width) + "x" + std::to_string(settings_.height) + "x24";
    try {
        server_ = std::make_unique<ChildProcess>(
            // -noreset: the server keeps running between clients rather than
            // resetting, which would refuse connections for a moment.
            std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", size, "-nolisten", "tcp", "-noreset"},
            EnvironmentChanges{}, scratch_.path(), "Xvfb", pipe_ends[1]);
    } catch (...) {
        ::close(pipe_ends[0]);
        ::close(pipe_ends[1]);
        throw;
    }
    ::close(pipe_ends[1]);

    // Xvfb writes the display number and a newline once it listens.
    std::string number;
    bool complete = false;
    bool closed = false;  // Xvfb ended without naming a display
    const auto read_number = [&] {
        pollfd waiting{pipe_ends[0], POLLIN, 0};
        while (!complete && ::poll(&waiting, 1, 0) > 0) {
            char c;
            if (::read(pipe_ends[0], &c, 1) <= 0) {
                closed = true;
                break;
            }
            if (c == '\n') {
                complete = true;
            } else {
                number.push_back(c);
            }
        }
        return complete;
    };
    const auto ended = [&] { return closed; };
    testing::wait_until(read_number, ended, start_timeout, std::chrono::milliseconds(10));
    ::close(pipe_ends[0]);
    if (!complete || number.empty()) {
        server_->stop(SIGKILL, std::chrono::milliseconds(0));
        throw std::runtime_error("Xvfb did not report a display within " + std::to_string(start_timeout.count()) +
                                 " s; it " + server_->end()->describe() + "; " + server_->stderr_for_report());
    }
    display_name_ = ":" + number;
}

void TestDesktop::connect() {
    const auto connected = [this] { return (display_ = XOpenDisplay(display_name_.c_str())) != nullptr; };
    if (testing::wait_until(
            connected, [this] { return !server_->running(); }, start_timeout, std::chrono::milliseconds(20)) !=
        testing::WaitEnd::condition_met) {
        throw std::runtime_error("cannot connect to Xvfb on " + display_name_ + "; " + server_->stderr_for_report());
    }
    const int width = DisplayWidth(display_, DefaultScreen(display_));
    const int height = DisplayHeight(display_, DefaultScreen(display_));
    if (width != settings_.width || height != settings_.height) {
        throw std::runtime_error("Xvfb's screen is " + std::to_string(width) + "x" + std::to_string(height));
    }
}

void TestDesktop::set_resources() {
    if (settings_.resources.empty()) return;
    XErrorTrap trap(display_);
    XChangeProperty(display_, root(), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(settings_.resources.data()),
                    static_cast<int>(settings_.resources.size()));
    if (!trap.ok()) throw std::runtime_error("cannot set RESOURCE_MANAGER: " + trap.describe());
}

void TestDesktop::start_window_manager() {
    EnvironmentChanges changes = tool_environment();
    // The window manager's default settings, whatever is in the home directory.
    changes["XDG_CONFIG_HOME"] = scratch_.path();
    window_manager_ = std::make_unique<ChildProcess>(std::vector<std::string>{"openbox", "--sm-disable"}, changes,
                                                     scratch_.path(), "openbox");
    const testing::Deadline deadline(start_timeout);
    // A window manager names its check window on the root window and on the
    // check window itself once it manages the screen.
    const auto claimed = [this] {
        const auto check = long_property(display_, root(), "_NET_SUPPORTING_WM_CHECK", "WINDOW");
        if (!check || check->size() != 1) return false;
        const auto self = long_property(display_, (*check)[0], "_NET_SUPPORTING_WM_CHECK", "WINDOW");
        return self && self->size() == 1 && (*self)[0] == (*check)[0];
    };
    switch (testing::wait_until(
        claimed, [this] { return !window_manager_->running(); }, deadline, std::chrono::milliseconds(20))) {
    case testing::WaitEnd::condition_met:
        break;
    case testing::WaitEnd::stopped:
        throw std::runtime_error("openbox " + window_manager_->end()->describe() + "; " +
                                 window_manager_->stderr_for_report());
    case testing::WaitEnd::timed_out:
        throw std::runtime_error("openbox did not take over the screen within " +
                                 std::to_string(start_timeout.count()) + " s; " + window_manager_->stderr_for_report());
    }
    wait_until_windows_are_managed(deadline);
}

// openbox claims the screen a moment before it handles requests to show
// windows, and a request made in between is lost: the window is never shown,
// and a program that waits for its window to appear (as SDL does) waits for
// ever. A window of the tests' own, asked again and again to be shown until it
// is, proves that the window manager shows windows now.
void TestDesktop::wait_until_windows_are_managed(const testing::Deadline& deadline) {
    const Window probe = XCreateSimpleWindow(display_, root(), 0, 0, 16, 16, 0, 0, 0);
    int asks = 0;
    const auto shown = [&] {
        if (managed_and_shown(display_, probe)) return true;
        if (asks++ % 10 == 0) {
            XMapWindow(display_, probe);
            XSync(display_, False);
        }
        return false;
    };
    const bool managed = testing::wait_until(shown, deadline, std::chrono::milliseconds(10));
    XDestroyWindow(display_, probe);
    XSync(display_, False);
    if (!managed) {
        throw std::runtime_error("openbox did not show a window within " + std::to_string(start_timeout.count()) +
                                 " s; " + window_manager_->stderr_for_report());
    }
}

Window TestDesktop::root() const { return DefaultRootWindow(display_); }

EnvironmentChanges TestDesktop::environment() const {
    return EnvironmentChanges{
        {"DISPLAY", display_name_},
        // Nothing may steer the program to another display system.
        {"WAYLAND_DISPLAY", std::nullopt},
        {"SDL_VIDEODRIVER", std::nullopt},
    };
}

EnvironmentChanges TestDesktop::tool_environment() const { return in_tool_locale(environment()); }

std::string unused_display_name() {
    for (int number = 100; number < 1000; ++number) {
        const std::string n = std::to_string(number);
        if (::access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) != 0 &&
            ::access(("/tmp/.X" + n + "-lock").c_str(), F_OK) != 0) {
            return ":" + n;
        }
    }
    throw std::runtime_error("no free X display number between 100 and 999");
}

}  // namespace jackpot::e2e
