// A Wayland desktop of the KDE compositor, KWin, for the end-to-end tests: on
// its virtual backend (no screen, no input devices, no GPU, no Xwayland), with
// one output of a chosen size in its own pixels and a scale that may be
// fractional (150 %). Started once for the whole test executable on first use
// and stopped when the tests end; or a private one for a test that needs
// another output.
//
// KWin runs on a session bus of its own (dbus-daemon), through which the tests
// reach it: its scripting, to find the program's window, move it and ask it to
// close; its screenshots of an area of the output (org.kde.KWin.ScreenShot2,
// which KWin offers only when it composites with OpenGL); the output's scale
// through kscreen-doctor. Keys come from KWin's fake-input protocol
// (kwin_fake_input.h). The packaged kwin_wayland carries a file capability
// that an unprivileged run may not take; the tests run a copy of it without.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "program_window.h"

namespace jackpot::e2e {

// The output's mode in its own pixels and its scale; the desktop's size in
// the compositor's units is the mode divided by the scale.
struct KwinOutput {
    int width = 1920;
    int height = 1080;
    double scale = 1.5;
};

// An area of the desktop in the compositor's units, which need not be whole
// at a fractional scale.
struct KwinArea {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// A window as KWin's scripting shows it.
struct KwinWindow {
    std::string id;      // KWin's id of the window, e.g. "{8312e786-...}"
    std::string app_id;  // xdg_toplevel's app id (KWin's resource class)
    std::string caption;
    KwinArea frame;       // the whole window, with KWin's title bar and borders
    KwinArea client;      // the client area
    bool active = false;  // it has the keyboard focus
};

class KwinTestDesktop {
public:
    // The shared desktop (one output of 1920 by 1080 pixels at scale 1.5),
    // started on the first call. Throws std::runtime_error, naming what
    // failed, if it cannot be started; later calls repeat the failure without
    // trying again.
    static KwinTestDesktop& get();
    // A desktop of its own for a test that needs another output. Throws
    // std::runtime_error if it cannot start.
    static std::unique_ptr<KwinTestDesktop> start_private(const KwinOutput& output);

    ~KwinTestDesktop();
    KwinTestDesktop(const KwinTestDesktop&) = delete;
    KwinTestDesktop& operator=(const KwinTestDesktop&) = delete;

    const KwinOutput& output() const { return output_; }
    // The WAYLAND_DISPLAY value of the compositor's socket.
    const std::string& socket_name() const { return socket_name_; }

    // The environment changes that put a child on this desktop alone, with
    // no X display: the program under test runs with them, in the locale the
    // tests were started in.
    EnvironmentChanges environment() const;
    // The same for the tools the tests run (gdbus, kscreen-doctor), with the
    // session bus and a UTF-8 locale of their own.
    EnvironmentChanges tool_environment() const;

    // The window of process `pid`, if it has one; throws if KWin cannot be
    // asked.
    std::optional<KwinWindow> window_of(pid_t pid);
    // Moves the window with KWin's id `id` so that its frame's top left
    // corner is at (`x`, `y`) in units.
    void move_window(const std::string& id, double x, double y);
    // Asks the window with KWin's id `id` to close, as its close button does.
    void close_window(const std::string& id);

    // How KWin composites ("gl2" with OpenGL, "qpainter" without); it offers
    // screenshots only with OpenGL.
    std::string compositing_type() const;
    // The output's pixels in `area` (whole units), as the output shows them;
    // or what kept them from being read. The tool it runs leaves its output in
    // `output_directory`.
    std::optional<RgbImage> output_pixels(const KwinArea& area, std::string& problem,
                                          const std::string& output_directory) const;

    // The program's window on this desktop: its pixels through KWin's
    // screenshots, keys through the fake input, the close request through
    // KWin's scripting. The tools it runs leave their output in
    // `output_directory`.
    std::unique_ptr<ProgramWindow> program_window(const std::string& output_directory);

private:
    explicit KwinTestDesktop(const KwinOutput& output);
    void prepare_folders();
    void start_session_bus();
    void start_compositor();
    void wait_for_compositor();
    void set_output_scale();
    // Runs `body` as a KWin script; returns the JSON text it printed with
    // report(...).
    std::string run_script(const std::string& body);
    std::string gdbus(const std::vector<std::string>& arguments) const;

    KwinOutput output_;
    TemporaryDirectory scratch_{"jackpot-kwin"};
    std::string runtime_directory_;
    std::string home_directory_;
    std::string bus_address_;
    std::string socket_name_ = "kwin-jackpot";
    int scripts_run_ = 0;
    std::unique_ptr<ChildProcess> bus_;
    std::unique_ptr<ChildProcess> compositor_;
};

}  // namespace jackpot::e2e
