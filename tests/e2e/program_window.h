// The program's window as the harness reaches it on one kind of desktop: an
// X desktop (x_program_window.*) or a Wayland compositor
// (wayland_test_desktop.*). JackpotApp holds one and does the rest the same
// way on both: the bounded waits, reading the pixels into cells, typing text
// as runs of characters and keys.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace jackpot::e2e {

// An image read from the screen, row by row, each pixel 0xRRGGBB.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Where `image` fails to be made of `scale` by `scale` squares of one colour
// each (its size a multiple of the scale): the first square that is not, or
// nothing when every one is.
std::optional<std::string> first_mixed_square(const RgbImage& image, int scale);

class ProgramWindow {
public:
    virtual ~ProgramWindow() = default;

    // Looks for the window of the process `pid` among those the desktop
    // shows, and remembers it; whether it is found.
    virtual bool find(pid_t pid) = 0;
    // The window, for messages.
    virtual std::string describe() const = 0;

    // The pixels of the window's client area as the screen shows them, in
    // the display's own pixels; or what kept them from being read.
    virtual std::optional<RgbImage> pixels(std::string& problem) = 0;

    // Whether the window has the keyboard focus; when not, `elsewhere` says
    // where the focus is.
    virtual bool focused(std::string& elsewhere) = 0;
    // Keyboard input in order, each step a run of characters the keyboard
    // has (ASCII, no newline) or keys pressed and let go, named as X names
    // keys with modifiers before a '+': "Return", "BackSpace", "shift+q",
    // "eacute".
    struct KeyInput {
        bool is_text;
        std::string value;
    };
    virtual void input(const std::vector<KeyInput>& steps) = 0;
    // Holds `keys` down until key_up. On a desktop whose tools cannot hold a
    // key across two calls, key_down holds it for a while by itself and
    // key_up waits for it to be let go.
    virtual void key_down(const std::string& keys) = 0;
    virtual void key_up(const std::string& keys) = 0;

    // Asks the program to close as the desktop does when the person closes
    // the window: the close box's message on X, the compositor's close
    // request on Wayland.
    virtual void close_request() = 0;
};

}  // namespace jackpot::e2e
