// The program's window on the X test desktop: found by the program's process
// id (_NET_WM_PID) among the windows the window manager manages (those with
// WM_STATE), read back through XGetImage, typed at through XTEST (xdotool),
// closed as a window manager asks (a WM_DELETE_WINDOW message); and what only
// X offers: clicks, the connection killed as xkill does, the window destroyed
// from outside.
#pragma once

#include <string>
#include <vector>

#include "child_process.h"
#include "program_window.h"
#include "x_queries.h"

namespace jackpot::e2e {

class XProgramWindow final : public ProgramWindow {
public:
    // `display` is the tests' own connection; the tools run with
    // `tool_environment`, their output in `output_directory`.
    XProgramWindow(XDisplay* display, EnvironmentChanges tool_environment, std::string output_directory);

    bool find(pid_t pid) override;
    std::string describe() const override;
    std::optional<RgbImage> pixels(std::string& problem) override;
    bool focused(std::string& elsewhere) override;
    void input(const std::vector<KeyInput>& steps) override;
    void key_down(const std::string& keys) override;
    void key_up(const std::string& keys) override;
    void close_request() override;

    XDisplay* display() const { return display_; }
    // The window found (throws std::logic_error before find succeeds).
    XWindow window() const;
    // Clicks the left button at a point of the desktop.
    void click(int x, int y, int clicks);
    // Makes the X server drop the program's connection, as xkill does.
    void kill_connection();
    // Destroys the window from outside.
    void destroy_window();

private:
    void run_xdotool(std::vector<std::string> arguments);

    XDisplay* display_;
    EnvironmentChanges tool_environment_;
    std::string output_directory_;
    XWindow window_ = 0;
};

// A window id as X tools print it, "0x400001".
std::string hex(unsigned long value);

}  // namespace jackpot::e2e
