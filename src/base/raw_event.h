// What the desktop's platform layer delivers to the window thread: plain
// values, never the windowing system's own events. The platform makes them
// (screen/platform); the keyboard (screen/keyboard) and the window loop
// (screen/window) read them.
#pragma once

#include <cstdint>
#include <string>

#include "base/keys.h"

namespace jackpot {

// Modifier and lock-key bits of a RawEvent.
enum Modifier : std::uint32_t {
    modifier_shift = 1u << 0,      // either Shift key
    modifier_ctrl = 1u << 1,       // either Ctrl key
    modifier_alt = 1u << 2,        // either Alt key (AltGr counts as Alt)
    modifier_num_lock = 1u << 3,   // Num Lock is on
    modifier_caps_lock = 1u << 4,  // Caps Lock is on
};

// Number of key positions (HidKey numbers, keys.h) that the platform reports
// as held or not.
inline constexpr int platform_key_count = 512;

enum class RawEventKind {
    key_down,     // a key went down or auto-repeated
    key_up,       // a key was released
    text,         // text typed by the preceding key-down, UTF-8
    close_box,    // the close box or the window menu's close command
    activated,    // the window became the active window
    deactivated,  // the window stopped being the active window
    repaint,      // the desktop lost the window's picture (uncovered, restored)
};

struct RawEvent {
    RawEventKind kind = RawEventKind::repaint;
    // key_down / key_up: the key's position, also one that HidKey has no name for.
    HidKey key_position{};
    // key_down / key_up: the Unicode character the key types without modifiers
    // in the current keyboard layout (lower-case for letters), or 0.
    std::uint32_t base_character = 0;
    // key_down / key_up: Modifier bits in force when the key went down or up.
    std::uint32_t modifiers = 0;
    // key_down: true for an auto-repeat.
    bool repeat = false;
    // text: the typed characters, UTF-8.
    std::string text;
};

}  // namespace jackpot
