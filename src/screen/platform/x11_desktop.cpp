// X11: the desktop's scale (its resource database's Xft.dpi, which desktops set
// when the user picks a scale: 144 at 150 %, 192 at 200 %), lowered where the
// window with its frame would not fit the work area; the window's class (which the desktop entry
// names), the Motif hints that ask a window manager for a fixed frame, both
// sizes of the icon, and the refusal of a full-screen state that the window
// manager offers on its own.
//
// Losing the display (the X server ends, or it drops the connection as xkill
// makes it do) or a request the display refuses ends the program with one line
// on stderr and status 1, from the window thread, which meets the failure
// first: nothing can be shown or typed any more, and the display undoes the
// program's screen saver setting with the connection. Xlib's default handlers
// would print several lines and call exit(), which would run the exit handlers
// on the window thread while the program thread goes on.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "screen/platform/desktop_scale.h"
#include "screen/platform/linux_desktops.h"
#include "screen/platform/program_icon.h"

#ifndef JACKPOT_WINDOW_CLASS
#error "JACKPOT_WINDOW_CLASS must name the window's class, as the desktop entry does"
#endif

namespace jackpot {

namespace {

int on_display_lost(Display* display) {
    end_with_failure(std::string("lost the connection to the display ") + DisplayString(display));
}

int on_display_error(Display* display, XErrorEvent* error) {
    char text[256] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    end_with_failure(std::string("the display refused a request: ") + text + " (request " +
                     std::to_string(error->request_code) + "." + std::to_string(error->minor_code) + ")");
}

struct X11Window {
    Display* display;
    ::Window window;
};

// The X11 window behind an SDL window; nothing under any other video driver.
std::optional<X11Window> x11_window_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return X11Window{info.info.x11.display, info.info.x11.window};
}

// The window's class, which desktops match with the launcher that started it
// (the StartupWMClass of the installed desktop entry): the same whatever the
// program file is called.
void set_window_class(const X11Window& x) {
    std::string name = JACKPOT_WINDOW_CLASS;
    XClassHint hint{name.data(), name.data()};
    XSetClassHint(x.display, x.window, &hint);
}

// A frame with a title bar, window menu, minimise box and close box, and no
// maximise box or sizing border: the Motif hints that window managers read.
void ask_for_fixed_frame(const X11Window& x) {
    const Atom motif_hints = XInternAtom(x.display, "_MOTIF_WM_HINTS", False);
    // clang-format off
    enum : unsigned long {
        hints_functions = 1, hints_decorations = 2,
        function_move = 4, function_minimise = 8, function_close = 32,
        decoration_border = 2, decoration_title = 8, decoration_menu = 16, decoration_minimise = 32,
    };
    const unsigned long hints[5] = {
        hints_functions | hints_decorations,
        function_move | function_minimise | function_close,
        decoration_border | decoration_title | decoration_menu | decoration_minimise,
        0, 0,
    };
    // clang-format on
    XChangeProperty(x.display, x.window, motif_hints, motif_hints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
}

// SDL hands X11 one size of icon only; the window manager gets both.
void set_both_icons(const X11Window& x) {
    std::vector<unsigned long> property;  // Xlib passes 32-bit items as longs
    for (int size : {small_icon_size, large_icon_size}) {
        property.push_back(static_cast<unsigned long>(size));
        property.push_back(static_cast<unsigned long>(size));
        for (std::uint32_t pixel : program_icon(size)) property.push_back(pixel);
    }
    const Atom icon_atom = XInternAtom(x.display, "_NET_WM_ICON", False);
    XChangeProperty(x.display, x.window, icon_atom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(property.data()), static_cast<int>(property.size()));
}

bool is_full_screen(const X11Window& x, Atom state, Atom full_screen) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x.display, x.window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &remaining,
                           &data) != Success ||
        data == nullptr) {
        return false;
    }
    bool found = false;
    if (type == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        found = std::find(atoms, atoms + count, full_screen) != atoms + count;
    }
    XFree(data);
    return found;
}

// The desktop's scale: its Xft.dpi, as the resource database on the display
// says it (desktops set it when the user picks a scale), read by Xlib's own
// rules; 1 without one.
double desktop_scale(Display* display) {
    const char* resources = XResourceManagerString(display);
    if (resources == nullptr) return 1.0;
    XrmInitialize();
    const XrmDatabase database = XrmGetStringDatabase(resources);
    if (database == nullptr) return 1.0;
    char* type = nullptr;
    XrmValue value{};
    double scale = 1.0;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) == True && value.addr != nullptr) {
        scale = scale_for_dpi(std::string_view(value.addr, value.size > 0 ? value.size - 1 : 0));
    }
    XrmDestroyDatabase(database);
    return scale;
}

// The frame the window manager gives the window, both sides together, asked
// for before the window is mapped (_NET_REQUEST_FRAME_EXTENTS) and awaited a
// short while; none where the window manager does not say.
Extent frame_extents(const X11Window& x) {
    const Atom extents = XInternAtom(x.display, "_NET_FRAME_EXTENTS", False);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = x.window;
    request.xclient.message_type = XInternAtom(x.display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(x.display, DefaultRootWindow(x.display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    XFlush(x.display);
    constexpr int tries = 25;
    constexpr Uint32 pause_ms = 10;
    for (int i = 0; i < tries; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(x.display, x.window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                               &remaining, &data) == Success &&
            data != nullptr) {
            Extent frame{};
            if (type == XA_CARDINAL && format == 32 && count == 4) {
                const auto* sides = reinterpret_cast<const unsigned long*>(data);  // left, right, top, bottom
                frame = Extent{static_cast<int>(sides[0] + sides[1]), static_cast<int>(sides[2] + sides[3])};
            }
            XFree(data);
            return frame;
        }
        SDL_Delay(pause_ms);
    }
    return Extent{};
}

class X11Desktop final : public LinuxDesktop {
public:
    double fit_window(SDL_Window* window, int width, int height) override {
        const std::optional<X11Window> x = x11_window_of(window);
        if (!x) return 1.0;
        const double wanted = desktop_scale(x->display);
        if (wanted == 1.0) return 1.0;
        SDL_Rect usable{};
        const Extent work_area = SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &usable) == 0
                                     ? Extent{usable.w, usable.h}
                                     : Extent{};
        const Extent frame{width, height};
        const double scale = fit_scale(wanted, frame, frame_extents(*x), work_area);
        const Extent size = scaled_extent(frame, scale);
        SDL_SetWindowSize(window, size.width, size.height);
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        return scale;
    }

    void dress_window(SDL_Window* window) override {
        std::vector<std::uint32_t> pixels = program_icon(large_icon_size);
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), large_icon_size, large_icon_size, 32,
                                                               large_icon_size * 4, SDL_PIXELFORMAT_ARGB8888);
        if (icon != nullptr) {
            SDL_SetWindowIcon(window, icon);
            SDL_FreeSurface(icon);
        }
        const std::optional<X11Window> x = x11_window_of(window);
        if (!x) return;
        set_window_class(*x);
        ask_for_fixed_frame(*x);
        set_both_icons(*x);
        XFlush(x->display);
    }

    void refuse_full_screen(SDL_Window* window) override {
        const std::optional<X11Window> x = x11_window_of(window);
        if (!x) return;
        const Atom state = XInternAtom(x->display, "_NET_WM_STATE", False);
        const Atom full_screen = XInternAtom(x->display, "_NET_WM_STATE_FULLSCREEN", False);
        if (!is_full_screen(*x, state, full_screen)) return;
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = x->window;
        request.xclient.message_type = state;
        request.xclient.format = 32;
        request.xclient.data.l[0] = 0;  // remove
        request.xclient.data.l[1] = static_cast<long>(full_screen);
        request.xclient.data.l[3] = 1;  // from a normal application
        XSendEvent(x->display, DefaultRootWindow(x->display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &request);
        XFlush(x->display);
    }
};

}  // namespace

void prepare_x11() {
    // Before SDL starts its X11 driver, which puts its own error handler in
    // front of the one it finds and calls that one in turn.
    XSetIOErrorHandler(on_display_lost);
    XSetErrorHandler(on_display_error);
}

std::unique_ptr<Desktop> make_x11_desktop() { return std::make_unique<X11Desktop>(); }

}  // namespace jackpot
