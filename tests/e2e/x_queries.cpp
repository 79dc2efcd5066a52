// Xlib property and geometry readers, and the error trap. Xlib reports
// protocol errors through one process-wide handler; ours records the first
// error since the current trap was set, so a test can treat "window gone" as a
// result rather than an exit.
#include "x_queries.h"

#include <cstdio>
#include <string>
#include <utility>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace jackpot::e2e {

namespace {

// The first error since the current trap was set. Traps are not nested.
struct TrapState {
    // Set only by the first error after a reset; later errors leave both fields as they are.
    bool caught = false;
    std::string text;
};

// Every XErrorTrap's constructor and destructor reset this single record, so two traps alive at
// once would clear each other's error.
TrapState trap_state;

// Xlib calls this for each protocol error. Only the first is formatted, e.g. request code 20,
// minor 0, resource 0x400001 gives " (request 20.0, resource 0x400001)" after the error text.
int record_error(Display* display, XErrorEvent* event) {
    if (!trap_state.caught) {
        trap_state.caught = true;
        char text[256] = {};
        XGetErrorText(display, event->error_code, text, sizeof text);
        char where[96];
        std::snprintf(where, sizeof where, " (request %d.%d, resource 0x%lx)", event->request_code, event->minor_code,
                      event->resourceid);
        trap_state.text = std::string(text) + where;
    }
    return 0;
}

}  // namespace

// Replaces Xlib's default handler, which ends the process, with one that only records.
void install_x_error_handler() { XSetErrorHandler(record_error); }

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
    // Syncs before resetting, so errors from requests sent before this trap reach the handler now
    // and are wiped rather than charged to this trap.
    XSync(display_, False);
    trap_state = TrapState{};
}

XErrorTrap::~XErrorTrap() {
    // Syncs again so errors from this trap's own requests land before the reset and never show up
    // in the next trap's record.
    XSync(display_, False);
    trap_state = TrapState{};
}

bool XErrorTrap::ok() {
    // Errors arrive asynchronously, so without this round trip a failed request may not have been
    // reported yet and ok() would wrongly say true.
    XSync(display_, False);
    return !trap_state.caught;
}

std::string XErrorTrap::describe() const { return trap_state.caught ? trap_state.text : "no X error"; }

// With False the atom is created when the server lacks it, so a name always yields an atom.
Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

namespace {

// Reads a property of the given type and format (8 or 32 bits an item) and
// hands its items to `take` as Xlib returns them (32-bit items as longs).
// False, with nothing handed over, when the window has no such property.
template <typename Take>
bool read_property(Display* display, Window window, const char* name, const char* type_name, int format, Take take) {
    const Atom type = atom(display, type_name);
    XErrorTrap trap(display);
    Atom actual_type = None;
    int actual_format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Offset 0 and length 4096 are in 32-bit units, so at most 16384 bytes are read; any longer
    // tail is left in remaining and ignored. Delete is False, so reading leaves the property in
    // place.
    const int status = XGetWindowProperty(display, window, atom(display, name), 0, 4096, False, type, &actual_type,
                                          &actual_format, &count, &remaining, &data);
    // An absent property can still return Success with actual_type None, and a mismatched type
    // returns no items, so each condition is needed before data is trusted.
    const bool found =
        status == Success && trap.ok() && actual_type == type && actual_format == format && data != nullptr;
    if (found) take(data, count);
    // Freed whether or not the property matched, since Xlib may allocate even on a mismatch.
    if (data != nullptr) XFree(data);
    return found;
}

}  // namespace

std::optional<std::vector<unsigned long>> long_property(Display* display, Window window, const char* name,
                                                        const char* type_name) {
    std::optional<std::vector<unsigned long>> result;
    read_property(display, window, name, type_name, 32, [&](const unsigned char* data, unsigned long count) {
        // Xlib hands format-32 items back as C longs, so each item takes sizeof(long) bytes, not
        // four.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        result.emplace(items, items + count);
    });
    return result;
}

bool managed_and_shown(Display* display, Window window) {
    const auto state = long_property(display, window, "WM_STATE", "WM_STATE");
    // WM_STATE's first item holds the state; an empty list counts as not shown.
    return state && !state->empty() && (*state)[0] == NormalState;
}

std::optional<std::string> text_property(Display* display, Window window, const char* name, const char* type_name) {
    std::optional<std::string> result;
    read_property(display, window, name, type_name, 8, [&](const unsigned char* data, unsigned long count) {
        // For format 8, count is the byte count, so embedded zero bytes stay in the string.
        result.emplace(reinterpret_cast<const char*>(data), count);
    });
    return result;
}

std::vector<std::string> atom_list_property(Display* display, Window window, const char* name) {
    std::vector<std::string> names;
    const auto atoms = long_property(display, window, name, "ATOM");
    if (!atoms) return names;
    for (unsigned long value : *atoms) {
        char* text = XGetAtomName(display, static_cast<Atom>(value));
        // Names that XGetAtomName cannot give are skipped, so the list can be shorter than the
        // property.
        if (text != nullptr) {
            names.emplace_back(text);
            XFree(text);
        }
    }
    return names;
}

std::optional<SizeLimits> size_limits(Display* display, Window window) {
    XErrorTrap trap(display);
    XSizeHints hints{};
    long supplied = 0;
    // A zero return means the window has no WM_NORMAL_HINTS.
    if (XGetWMNormalHints(display, window, &hints, &supplied) == 0 || !trap.ok()) return std::nullopt;
    SizeLimits limits;
    // Only sizes whose flag is set are copied; the others stay std::nullopt.
    if (hints.flags & PMinSize) limits.smallest = std::pair{hints.min_width, hints.min_height};
    if (hints.flags & PMaxSize) limits.largest = std::pair{hints.max_width, hints.max_height};
    return limits;
}

void request_state(Display* display, Window window, bool add, const char* first, const char* second) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(display, "_NET_WM_STATE");
    event.xclient.format = 32;
    // Item 0 is 1 to add and 0 to remove; an absent second state is sent as 0.
    event.xclient.data.l[0] = add ? 1 : 0;
    event.xclient.data.l[1] = static_cast<long>(atom(display, first));
    event.xclient.data.l[2] = second != nullptr ? static_cast<long>(atom(display, second)) : 0;
    event.xclient.data.l[3] = 1;  // from an application
    // Sent to the root window with substructure masks so the window manager, not the window,
    // receives it; XFlush pushes it out because no reply is awaited.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

Window input_focus(Display* display) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

std::vector<Window> descendants(Display* display, Window parent) {
    std::vector<Window> result;
    std::vector<Window> pending{parent};
    XErrorTrap trap(display);
    // A stack gives depth-first order; each child is recorded when its parent is popped, so every
    // window follows its parent.
    while (!pending.empty()) {
        const Window current = pending.back();
        pending.pop_back();
        Window root = None;
        Window up = None;
        Window* children = nullptr;
        unsigned int count = 0;
        // A zero return, e.g. for a window destroyed meanwhile, skips that subtree instead of
        // ending the walk.
        if (XQueryTree(display, current, &root, &up, &children, &count) != 0) {
            for (unsigned int i = 0; i < count; ++i) {
                result.push_back(children[i]);
                pending.push_back(children[i]);
            }
        }
        if (children != nullptr) XFree(children);
    }
    return result;
}

std::optional<Rectangle> screen_rectangle(Display* display, Window window) {
    XErrorTrap trap(display);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || !trap.ok()) return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = None;
    // The attributes give x and y relative to the parent, so the window's origin is translated to
    // root coordinates; the width and height exclude the border.
    if (XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child) == 0 || !trap.ok()) {
        return std::nullopt;
    }
    return Rectangle{x, y, attributes.width, attributes.height};
}

std::string describe(const Rectangle& area) {
    return std::to_string(area.width) + " by " + std::to_string(area.height) + " at (" + std::to_string(area.x) + ", " +
           std::to_string(area.y) + ")";
}

std::optional<std::vector<std::uint32_t>> window_icon(Display* display, Window window, int size) {
    const auto property = long_property(display, window, "_NET_WM_ICON", "CARDINAL");
    if (!property) return std::nullopt;
    // Images one after the other: width, height, then the pixels.
    for (std::size_t at = 0; at + 2 <= property->size();) {
        const std::size_t width = (*property)[at];
        const std::size_t height = (*property)[at + 1];
        const std::size_t count = width * height;
        // A truncated image ends the search, so no pixel is read past the property.
        if (at + 2 + count > property->size()) break;
        if (width == static_cast<std::size_t>(size) && height == static_cast<std::size_t>(size)) {
            std::vector<std::uint32_t> pixels;
            for (std::size_t i = 0; i < count; ++i)
                pixels.push_back(static_cast<std::uint32_t>((*property)[at + 2 + i]));
            return pixels;
        }
        at += 2 + count;
    }
    return std::nullopt;
}

}  // namespace jackpot::e2e
