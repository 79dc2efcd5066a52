// Wayland, through SDL's Wayland driver, with what SDL leaves to the program:
//   - the app id is the desktop entry's id, so that the desktop shows the
//     program's icon and name with its window;
//   - the fixed size reaches the compositor before the window's first frame
//     (SDL sends it only when it changes), so that a tiling compositor treats
//     it as a fixed-size window and floats it;
//   - the frame goes to the window's surface in shared-memory buffers of the
//     program's own (wayland_output.cpp), at the scale SDL has for the
//     window, whole or fractional: SDL has no
//     plain-pixel window surface under Wayland, and its accelerated one would
//     bring OpenGL rendering with it;
//   - the display lost (the compositor ends, or the connection breaks), which
//     SDL only turns into a quit event, ends the program with one line on
//     stderr and status 1, as on X11.
// Keys, the close request, the title, the pointer and the idle inhibition (the
// screen saver off) come through SDL as on every desktop.
#include <SDL.h>
#include <SDL_syswm.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/failure.h"
#include "screen/platform/linux_desktops.h"
#include "screen/platform/wayland_output.h"

#ifndef JACKPOT_APP_ID
#error "JACKPOT_APP_ID must name the desktop entry's id"
#endif

namespace jackpot {

namespace {

std::string display_name() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name != nullptr && *name != '\0' ? name : "wayland-0";
}

// Why the connection to `display` broke.
std::string connection_failure(wl_display* display, int error) {
    std::string cause = "lost the connection to the Wayland display " + display_name();
    if (error != EPROTO) return cause + ": " + std::strerror(error);
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
    return cause + ": protocol error " + std::to_string(code) + " on " +
           (interface != nullptr ? interface->name : "an unknown object") + " " + std::to_string(id);
}

class WaylandDesktop final : public LinuxDesktop {
public:
    std::uint32_t window_flags() const override {
        // SDL then counts the window in the desktop's units and its drawable
        // in device pixels, and keeps the surface's buffer scale.
        return SDL_WINDOW_ALLOW_HIGHDPI;
    }

    // The compositor sets the scale, and SDL counts the window in its units.
    double fit_window(SDL_Window* window, int, int) override { return wayland_scale(window); }

    std::unique_ptr<FrameOutput> make_output(SDL_Window* window, int width, int height, double,
                                             std::string& error) override {
        // SDL 2.26 loads OpenGL for every Wayland window it makes, and a
        // window without it cannot be made. The frame never goes through
        // OpenGL here, so it is let go again at once: the graphics driver it
        // brought goes with it (a library it loaded, LLVM, stays mapped).
        SDL_GL_UnloadLibrary();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) {
            error = std::string("no Wayland surface for the window: ") + SDL_GetError();
            return nullptr;
        }
        display_ = info.info.wl.display;
        return make_wayland_output(window, info.info.wl.display, info.info.wl.surface, width, height, error);
    }

    void window_shown(SDL_Window* window) override {
        // SDL made the window's toplevel as it showed it, and sent its size
        // limits before that, to no toplevel. Sent again now, they are the
        // compositor's before the first frame maps the window.
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window, &width, &height);
        SDL_SetWindowMinimumSize(window, width, height);
        SDL_SetWindowMaximumSize(window, width, height);
    }

    void check_connection() override {
        if (display_ == nullptr) return;
        const int error = wl_display_get_error(display_);
        if (error != 0) end_with_failure(connection_failure(display_, error));
    }

private:
    wl_display* display_ = nullptr;
};

}  // namespace

void prepare_wayland() {
    // SDL reads the app id from here when its Wayland driver starts.
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", JACKPOT_APP_ID, 1);
}

std::unique_ptr<Desktop> make_wayland_desktop() { return std::make_unique<WaylandDesktop>(); }

}  // namespace jackpot
