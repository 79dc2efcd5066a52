// The one seam between the program and the desktop.
//
// The window thread (window_loop.cpp) is the program's own code; everything it
// needs from the windowing system goes through this interface. Two implementations
// exist: the SDL one shipped in the program (platform_sdl.cpp, the only file that
// includes SDL) and a headless one used by the tests (tests/support).
//
// Threading: every call is made while the caller holds the screen lock, so an
// implementation never sees two calls at once; the program reaches its platform
// only through Screen::platform, which clang's thread-safety analysis lets no code
// call without the lock. open_window, show_rows, set_palette, poll_event,
// held_keys and close_window come from the window thread; beep comes from the
// program thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screen/keyboard/keys.h"
#include "screen/window/vga_palette.h"

namespace jackpot {

// Modifier and lock-key bits of a RawEvent.
enum Modifier : std::uint32_t {
    modifier_shift = 1u << 0,      // either Shift key
    modifier_ctrl = 1u << 1,       // either Ctrl key
    modifier_alt = 1u << 2,        // either Alt key (AltGr counts as Alt)
    modifier_num_lock = 1u << 3,   // Num Lock is on
    modifier_caps_lock = 1u << 4,  // Caps Lock is on
};

// Number of key positions (HidKey numbers, keys.h) that held_keys reports.
inline constexpr int platform_key_count = 512;

enum class RawEventKind {
    key_down,           // a key went down or auto-repeated
    key_up,             // a key was released
    text,               // text typed by the preceding key-down, UTF-8
    close_box,          // the close box or the window menu's close command
    activated,          // the window became the active window
    deactivated,        // the window stopped being the active window
    repaint,            // the desktop lost the window's picture (uncovered, restored)
};

struct RawEvent {
    RawEventKind kind = RawEventKind::repaint;
    // key_down / key_up: the key's position, also one that HidKey has no name for.
    HidKey key_position{};
    // key_down / key_up: the Unicode character the key types without modifiers
    // in the current keyboard layout (lower-case for letters), or 0.
    std::uint32_t base_character = 0;
    // key_down / key_up: Modifier bits in force when the key went down.
    std::uint32_t modifiers = 0;
    // key_down: true for an auto-repeat.
    bool repeat = false;
    // text: the typed characters, UTF-8.
    std::string text;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Opens the window with a client area of width by height pixels, centred,
    // titled title, with close and minimise boxes, not resizable. The display
    // has the colours of palette before the window is first shown, so nothing
    // is ever shown in other colours. Returns false (and keeps the cause for
    // open_error) when no window can be had.
    virtual bool open_window(const std::string& title, int width, int height, const Palette& palette) = 0;
    virtual std::string open_error() const = 0;

    // Hands a new set of 256 colours to the display.
    virtual void set_palette(const Palette& palette) = 0;
    // Shows pixel rows first to last (inclusive) of a frame of width by height
    // palette indices, row after row.
    virtual void show_rows(const std::uint8_t* frame, int first_row, int last_row) = 0;
    // Takes the next waiting window event; false when none waits.
    virtual bool poll_event(RawEvent& event) = 0;
    // The keys held down now, indexed by key position (HidKey's numbers).
    virtual void held_keys(std::array<bool, platform_key_count>& held) = 0;
    // Takes the window away and restores what open_window changed on the desktop.
    virtual void close_window() = 0;

    // A tone of the given frequency and duration; returns at once.
    virtual void beep(int frequency_hz, int duration_ms) = 0;
};

}  // namespace jackpot
