// The X desktop the end-to-end tests run the program on: a virtual X server
// (Xvfb, 1024 by 768, 24-bit colour, on a display number it picks itself)
// with a window manager (openbox), started once for the whole test executable
// on first use and stopped when the tests end; or a private one of another
// size or resource database for a test of its own. The tests talk to it
// through one Xlib connection of their own, open for as long as the desktop
// runs.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "child_process.h"
#include "support/bounded_wait.h"
#include "x_queries.h"

namespace jackpot::e2e {

inline constexpr int desktop_width = 1024;
inline constexpr int desktop_height = 768;

// What a private desktop may differ in from the shared one.
struct DesktopSettings {
    int width = desktop_width;
    int height = desktop_height;
    // The resource database on the root window (RESOURCE_MANAGER), as a
    // desktop sets it for its programs, e.g. "Xft.dpi:\t192\n"; none if empty.
    std::string resources;
};

class TestDesktop {
public:
    // The running desktop, started on the first call. Throws
    // std::runtime_error, naming what failed, if it cannot be started; later
    // calls repeat the same failure without trying again.
    static TestDesktop& get();
    // Stops the desktop if it was started (at the end of the test run).
    static void shut_down();
    // A desktop of its own for a test that ends it (see kill_server) or needs
    // other settings, apart from the shared one. Throws std::runtime_error if
    // it cannot start.
    static std::unique_ptr<TestDesktop> start_private(const DesktopSettings& settings = {});

    ~TestDesktop();
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

    // The DISPLAY value of the virtual server, e.g. ":1".
    const std::string& display_name() const { return display_name_; }
    // The tests' own connection to it.
    XDisplay* display() const { return display_; }
    XWindow root() const;
    // A directory for the output of the programs the tests start.
    const std::string& scratch_directory() const { return scratch_.path(); }

    // Ends the X server at once (SIGKILL), as a crash or a lost remote
    // display does to its clients; the tests' own connection is closed first,
    // so that the test process is not one of them. display() is null after.
    void kill_server();

    // The environment changes that put a child on this desktop: the program
    // under test runs with them, in the locale the tests were started in.
    EnvironmentChanges environment() const;
    // The same for the tools the tests run (the window manager, xdotool), in
    // a UTF-8 locale of their own.
    EnvironmentChanges tool_environment() const;

private:
    explicit TestDesktop(const DesktopSettings& settings);
    void start_server();
    void connect();
    void set_resources();
    void start_window_manager();
    void wait_until_windows_are_managed(const testing::Deadline& deadline);

    DesktopSettings settings_;
    TemporaryDirectory scratch_{"jackpot-e2e"};
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> window_manager_;
    std::string display_name_;
    XDisplay* display_ = nullptr;
};

// A DISPLAY value that names no running X server, for the tests of the
// program started without a display.
std::string unused_display_name();

}  // namespace jackpot::e2e
