// Small Xlib helpers for the end-to-end tests: reading window properties and
// geometry, asking the window manager for things, and catching X protocol
// errors (a window that vanished, an image of an unmapped window) as values
// instead of letting Xlib end the process. The header leaves out Xlib's own
// headers, whose macros (None, Bool, Status ...) clash with GoogleTest's names;
// a source file that needs Xlib includes it after everything else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

namespace jackpot::e2e {

// Xlib's connection, window id and atom, under names of our own.
using XDisplay = ::_XDisplay;
using XWindow = unsigned long;
using XAtom = unsigned long;

// Installs an X error handler that records errors; call once per process,
// before the first request.
void install_x_error_handler();

// Catches the X errors of the requests made while it lives. ok() syncs with
// the server and says whether none came.
class XErrorTrap {
public:
    explicit XErrorTrap(XDisplay* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    bool ok();
    std::string describe() const;  // the first error caught, for messages

private:
    XDisplay* display_;
};

XAtom atom(XDisplay* display, const char* name);

// A property of 32-bit items (CARDINAL, WINDOW, ATOM ...); std::nullopt when
// the window lacks it or it has another type.
std::optional<std::vector<unsigned long>> long_property(XDisplay* display, XWindow window, const char* name,
                                                        const char* type);
// Whether a window manager manages the window and shows it: its WM_STATE is
// NormalState (not withdrawn, not iconic).
bool managed_and_shown(XDisplay* display, XWindow window);

// A text property of the given type (UTF8_STRING or STRING).
std::optional<std::string> text_property(XDisplay* display, XWindow window, const char* name, const char* type);

// The smallest and largest size from the window's WM_NORMAL_HINTS, where it
// gives them.
struct SizeLimits {
    std::optional<std::pair<int, int>> smallest;
    std::optional<std::pair<int, int>> largest;
};
std::optional<SizeLimits> size_limits(XDisplay* display, XWindow window);

// Asks the window manager to add (or remove) up to two _NET_WM_STATE states,
// as a pager or a click on a title bar button would.
void request_state(XDisplay* display, XWindow window, bool add, const char* first, const char* second = nullptr);

// The icon of `size` by `size` pixels that the window carries in
// _NET_WM_ICON, each pixel 0xAARRGGBB; std::nullopt when it carries none.
std::optional<std::vector<std::uint32_t>> window_icon(XDisplay* display, XWindow window, int size);

// The window that has the keyboard focus.
XWindow input_focus(XDisplay* display);

// Names of the atoms in an ATOM list property (empty when absent).
std::vector<std::string> atom_list_property(XDisplay* display, XWindow window, const char* name);

// The windows below `parent`, all levels, children after their parent.
std::vector<XWindow> descendants(XDisplay* display, XWindow parent);

struct Rectangle {
    int x = 0;  // position of the top-left pixel on the root window
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rectangle&, const Rectangle&) = default;
};
std::string describe(const Rectangle& area);

// Where the window's own area lies on the screen; std::nullopt if it is gone.
std::optional<Rectangle> screen_rectangle(XDisplay* display, XWindow window);

}  // namespace jackpot::e2e
