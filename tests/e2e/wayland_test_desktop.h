// The Wayland desktop the end-to-end tests run the program on: the sway
// compositor on its headless backend (no screen, no input devices, no GPU,
// no Xwayland), with one output of a chosen size and scale. Started once for
// the whole test executable on first use and stopped when the tests end; or a
// private one for a test that ends it or needs another scale.
//
// The tests reach it through the compositor's own tools: the layout tree and
// commands over its IPC socket (swaymsg), the screen's pixels (grim, which
// reads the output), and a virtual keyboard (wtype). sway refuses to run as
// root: started by root, it runs as the user nobody, in a runtime folder of
// that user's, which root's tools and the program under test reach all the
// same.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "child_process.h"
#include "program_window.h"
#include "x_queries.h"

namespace jackpot::e2e {

// The output's mode in its own pixels and its scale; the desktop's size in
// the compositor's units is the mode divided by the scale.
struct OutputSettings {
    int width = 1280;
    int height = 1024;
    int scale = 1;
};

// A window as the compositor's layout tree shows it.
struct CompositorWindow {
    long id = 0;         // the container's id, for commands: [con_id=...]
    std::string app_id;  // xdg_toplevel's app id
    std::string name;    // its title
    Rectangle content;   // the client area, in the compositor's units
    bool floating = false;
    bool focused = false;
    bool visible = false;
    bool inhibit_idle = false;
};

class WaylandTestDesktop {
public:
    // The shared desktop (one output of 1280 by 1024 at scale 1), started on
    // the first call. Throws std::runtime_error, naming what failed, if it
    // cannot be started; later calls repeat the failure without trying again.
    static WaylandTestDesktop& get();
    // A desktop of its own for a test that ends it (kill_compositor) or needs
    // another output. Throws std::runtime_error if it cannot start.
    static std::unique_ptr<WaylandTestDesktop> start_private(const OutputSettings& output = {});

    ~WaylandTestDesktop();
    WaylandTestDesktop(const WaylandTestDesktop&) = delete;
    WaylandTestDesktop& operator=(const WaylandTestDesktop&) = delete;

    // The WAYLAND_DISPLAY value of the compositor's socket, e.g. "wayland-1".
    const std::string& socket_name() const { return socket_name_; }

    // The environment changes that put a child on this desktop alone, with
    // no X display: the program under test runs with them, in the locale the
    // tests were started in.
    EnvironmentChanges environment() const;
    // The same for the tools the tests run, in a UTF-8 locale of their own.
    EnvironmentChanges tool_environment() const;

    // The window of process `pid` in the compositor's layout tree, if it has
    // one; throws if the tree cannot be read.
    std::optional<CompositorWindow> window_of(pid_t pid) const;
    // Runs a command of the compositor's, e.g. "[con_id=4] kill"; throws if
    // the compositor refuses it.
    void command(const std::string& command) const;

    // Ends the compositor at once (SIGKILL), as a crash does to its clients.
    void kill_compositor();

    // The program's window on this desktop, for JackpotApp: the tools it runs
    // leave their output in `output_directory`.
    std::unique_ptr<ProgramWindow> program_window(const std::string& output_directory);

private:
    explicit WaylandTestDesktop(const OutputSettings& output);
    void prepare_folders();
    void start_compositor();
    void wait_for_sockets();
    void check_output();
    std::string swaymsg(const std::vector<std::string>& arguments) const;

    OutputSettings output_;
    TemporaryDirectory scratch_{"jackpot-wayland"};
    std::string runtime_directory_;
    std::string home_directory_;
    std::string config_file_;
    std::string socket_name_;
    std::string ipc_socket_;
    std::unique_ptr<ChildProcess> compositor_;
};

}  // namespace jackpot::e2e
