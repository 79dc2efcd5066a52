// Key positions and set-1 scan codes.
//
// The platform names a key by its position, a USB HID usage id numbered as SDL
// numbers its scancodes; the key queue and the held-key table speak in the
// set-1 scan codes of a PC keyboard, with the extended flag that marks the keys
// of the separate cursor block, keypad Enter, keypad /, right Ctrl and right Alt.
#pragma once

#include <cstdint>

namespace jackpot {

struct ScanCode {
    int code = 0;           // set-1 scan code 1 to 127, 0 for a key without one
    bool extended = false;  // sent with the E0 prefix
};

// The set-1 scan code of a key position; a position without one gives code 0.
ScanCode scan_code_of(int key_position);

// USB HID usage ids of the keys the keyboard code treats by position.
namespace key_position {
inline constexpr int a = 4;
inline constexpr int q = 20;
inline constexpr int z = 29;
inline constexpr int enter = 40;
inline constexpr int escape = 41;
inline constexpr int backspace = 42;
inline constexpr int tab = 43;
inline constexpr int f4 = 61;
inline constexpr int f10 = 67;
inline constexpr int keypad_enter = 88;
inline constexpr int keypad_1 = 89;  // keypad 1 to 9 are 89 to 97
inline constexpr int keypad_9 = 97;
inline constexpr int keypad_0 = 98;
inline constexpr int keypad_point = 99;
inline constexpr int left_alt = 226;
inline constexpr int right_alt = 230;
}  // namespace key_position

}  // namespace jackpot
