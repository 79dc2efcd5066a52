// What the platform layer does for one desktop in particular, around SDL's own
// window. The build takes the file for its system (desktop_linux.cpp, which
// serves X11 and Wayland, or desktop_windows.cpp), as it takes the operating
// system's file; on Linux the video driver SDL started chooses between X11
// (x11_desktop.cpp) and Wayland (wayland_desktop.cpp). SdlPlatform
// (platform_sdl.cpp) calls each function at its moment; a desktop that needs
// nothing there does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/screen_text.h"
#include "screen/platform/frame_output.h"

struct SDL_Window;

namespace jackpot {

class Desktop {
public:
    virtual ~Desktop() = default;

    // SDL window flags the window is made with, besides hidden.
    virtual std::uint32_t window_flags() const { return 0; }

    // Before the window is first shown, once it is dressed: the desktop's
    // scale (device pixels to a pixel of the frame, at least 1, and lowered
    // to fit the screen's work area, fit_scale), with the window made width
    // by height at that scale, in whole device pixels, where SDL counts device
    // pixels.
    virtual double fit_window(SDL_Window* window, int width, int height) = 0;

    // Where the frame goes, at the scale; null, with the cause in error, when
    // it cannot go anywhere.
    virtual std::unique_ptr<FrameOutput> make_output(SDL_Window* window, int width, int height, double scale,
                                                     std::string& error) {
        return make_surface_output(window, width, height, scale, error);
    }

    // Once a pass, after the window's events: the new scale, with the window
    // resized to it, when the desktop's scale for the window changed (it
    // moved to a monitor of another resolution); nothing otherwise. The
    // platform then makes the output anew and shows the whole frame.
    virtual std::optional<double> rescaled(SDL_Window*, int, int) { return std::nullopt; }

    // Before the window is first shown: its class, its frame (title bar,
    // window menu, minimise and close boxes; no maximise box, no sizing
    // border) and its icon in both sizes. (Wayland's app id is set before
    // SDL starts, in prepare_desktop.)
    virtual void dress_window(SDL_Window*) {}

    // Right after the window is shown, before the first frame reaches it.
    virtual void window_shown(SDL_Window*) {}

    // Takes back a full-screen state that the desktop put the window in.
    virtual void refuse_full_screen(SDL_Window*) {}

    // Once a pass, after the window's events: a connection to the display
    // that is gone ends the program with one line and status 1.
    virtual void check_connection() {}

    // Assistive technology (Platform::show_text, Platform::announce): the
    // text the screen shows after a pass that changed it, and text to speak
    // whole. A desktop without a bridge to assistive technology ignores them.
    virtual void show_text(const ScreenText&) {}
    virtual void announce(const std::string&) {}
    // Whether the window has the keyboard focus, each time that changes, for
    // assistive technology: a screen reader follows the focused window.
    virtual void focus_changed(bool) {}
};

// Before SDL starts its video: what must be in place before the first
// connection to any desktop.
void prepare_desktop();

// The desktop of the video driver SDL started.
std::unique_ptr<Desktop> open_desktop();

// What names the desktop a video driver would connect to, to go with what SDL
// says when it cannot (such as "DISPLAY is :1"); empty where nothing does.
std::string video_driver_setting(const std::string& driver);

}  // namespace jackpot
