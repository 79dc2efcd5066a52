// The program's window on the X test desktop. Pixels come back through
// XGetImage in the server's visual and are turned into 8-bit RGB by the
// visual's channel masks.
#include "x_program_window.h"

#include <bit>
#include <chrono>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace jackpot::e2e {

namespace {

// Bounds each xdotool run that run_tool starts for typing, key presses and clicks.
constexpr auto tool_wait = std::chrono::seconds(10);

// A colour channel of a pixel, as an 8-bit value.
unsigned channel(unsigned long pixel, unsigned long mask) {
    // Scales a masked field of the pixel to 0..255. For a 5-bit mask of 0xF800: the shift is 11,
    // field 31 gives 255 and field 16 gives 16*255/31 = 131. A zero mask gives 0 before
    // countr_zero is reached, and an 8-bit field is already in range.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const unsigned long value = (pixel & mask) >> shift;
    if (bits == 8) return static_cast<unsigned>(value);
    return static_cast<unsigned>(value * 255 / ((1ul << bits) - 1));
}

}  // namespace

std::string hex(unsigned long value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

XProgramWindow::XProgramWindow(XDisplay* display, EnvironmentChanges tool_environment, std::string output_directory)
    : display_(display),
      tool_environment_(std::move(tool_environment)),
      output_directory_(std::move(output_directory)) {}

// Walks every descendant of the root and keeps the first window whose _NET_WM_PID holds exactly
// one value, `pid`, and which is managed, shown and viewable. A candidate whose attributes cannot
// be read is skipped under the error trap. False leaves window_ as it was, so callers can ask
// again until the window appears.
bool XProgramWindow::find(pid_t pid) {
    for (Window candidate : descendants(display_, DefaultRootWindow(display_))) {
        const auto owner = long_property(display_, candidate, "_NET_WM_PID", "CARDINAL");
        if (!owner || owner->size() != 1 || static_cast<pid_t>((*owner)[0]) != pid) continue;
        if (!managed_and_shown(display_, candidate)) continue;
        XErrorTrap trap(display_);
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display_, candidate, &attributes) == 0 || !trap.ok()) continue;
        if (attributes.map_state == IsViewable) {
            window_ = candidate;
            return true;
        }
    }
    return false;
}

std::string XProgramWindow::describe() const { return "window " + hex(window_); }

Window XProgramWindow::window() const {
    // window_ stays 0 until find succeeds, so the other methods fail loudly rather than act on no
    // window.
    if (window_ == 0) throw std::logic_error("wait_for_window first: the program's window is not known yet");
    return window_;
}

// Takes the size from fresh attributes each time, so a resized window is read whole. The result is
// row-major, with pixel (x, y) at index y * width + x. The XImage is freed on the failure path as
// well as after the copy.
std::optional<RgbImage> XProgramWindow::pixels(std::string& problem) {
    const Window w = window();
    XErrorTrap trap(display_);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, w, &attributes) == 0 || !trap.ok()) {
        problem = "the window is gone (" + trap.describe() + ")";
        return std::nullopt;
    }
    XImage* image = XGetImage(display_, w, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr || !trap.ok()) {
        if (image != nullptr) XDestroyImage(image);
        problem = "the window's pixels cannot be read (" + trap.describe() + ")";
        return std::nullopt;
    }
    RgbImage rgb{attributes.width, attributes.height, {}};
    rgb.pixels.reserve(static_cast<std::size_t>(rgb.width) * rgb.height);
    for (int y = 0; y < rgb.height; ++y) {
        for (int x = 0; x < rgb.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Packs the channels as 0xRRGGBB; for example, red 255, green 128 and blue 0 give
            // 0xFF8000.
            rgb.pixels.push_back((channel(pixel, image->red_mask) << 16) | (channel(pixel, image->green_mask) << 8) |
                                 channel(pixel, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return rgb;
}

// Only the found window itself counts; focus on any other window, a child of it included, reports
// that window's id.
bool XProgramWindow::focused(std::string& elsewhere) {
    const Window focus = input_focus(display_);
    if (focus == window()) return true;
    elsewhere = "on " + hex(focus);
    return false;
}

void XProgramWindow::run_xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    run_tool(arguments, tool_environment_, output_directory_, tool_wait);
}

// Each step is its own xdotool run: text is typed character by character, otherwise the value is a
// key name such as "Return".
void XProgramWindow::input(const std::vector<KeyInput>& steps) {
    // "--" ends xdotool's options, so a text may start with "-".
    for (const auto& step : steps) run_xdotool({step.is_text ? "type" : "key", "--delay", "20", "--", step.value});
}

void XProgramWindow::key_down(const std::string& keys) { run_xdotool({"keydown", "--", keys}); }

void XProgramWindow::key_up(const std::string& keys) { run_xdotool({"keyup", "--", keys}); }

// --sync waits until the pointer has reached the point before clicking; button 1 is clicked
// `clicks` times, 80 ms apart.
void XProgramWindow::click(int x, int y, int clicks) {
    run_xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "--repeat",
                 std::to_string(clicks), "--delay", "80", "1"});
}

// Builds the WM_PROTOCOLS client message in 32-bit format: the protocol atom first, then a
// timestamp. An empty event mask sends it to the client that created the window.
void XProgramWindow::close_request() {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window();
    event.xclient.message_type = atom(display_, "WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(atom(display_, "WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    XErrorTrap trap(display_);
    XSendEvent(display_, window(), False, NoEventMask, &event);
    if (!trap.ok()) throw std::runtime_error("cannot send WM_DELETE_WINDOW: " + trap.describe());
}

// Kills whichever client created the window; the error trap turns a failure into an exception.
void XProgramWindow::kill_connection() {
    XErrorTrap trap(display_);
    XKillClient(display_, window());
    if (!trap.ok()) throw std::runtime_error("cannot kill jackpot's connection: " + trap.describe());
}

void XProgramWindow::destroy_window() {
    XErrorTrap trap(display_);
    XDestroyWindow(display_, window());
    if (!trap.ok()) throw std::runtime_error("cannot destroy jackpot's window: " + trap.describe());
}

}  // namespace jackpot::e2e
