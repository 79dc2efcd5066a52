// The names of keys, in the three numberings the program meets:
//   - key positions (HidKey::), as the platform reports keys going down, up or held;
//   - set-1 scan codes (set1::), the index of the held-key table (key_state);
//   - key codes (key_code::, extended_key_code), the entries of the key queue.
// Every part of the program and its tests names keys from here; the table that
// maps positions to scan codes is in key_positions.cpp.
#pragma once

#include <cstdint>

namespace jackpot {

// A key position: its USB HID usage id on the keyboard page, which is also how
// SDL numbers its scancodes (the platform layer checks that, name by name).
// Above 255 the numbers are SDL's own. Positions without a name here are still
// positions: HidKey{n} stands for any of the platform's numbers.
// clang-format off
enum class HidKey : int {
    a = 4, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
    digit_1 = 30, digit_2, digit_3, digit_4, digit_5, digit_6, digit_7, digit_8, digit_9, digit_0,
    enter = 40,
    escape = 41,
    backspace = 42,
    tab = 43,
    space = 44,
    minus = 45,
    equals = 46,
    left_bracket = 47,
    right_bracket = 48,
    backslash = 49,
    non_us_hash = 50,  // the ISO key beside Enter
    semicolon = 51,
    apostrophe = 52,
    grave = 53,
    comma = 54,
    period = 55,
    slash = 56,
    caps_lock = 57,
    f1 = 58, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    scroll_lock = 71,
    // The cursor block.
    insert = 73,
    home = 74,
    page_up = 75,
    delete_key = 76,
    end = 77,
    page_down = 78,
    right = 79,
    left = 80,
    down = 81,
    up = 82,
    // The keypad.
    num_lock = 83,
    keypad_slash = 84,
    keypad_star = 85,
    keypad_minus = 86,
    keypad_plus = 87,
    keypad_enter = 88,
    keypad_1 = 89, keypad_2, keypad_3, keypad_4, keypad_5, keypad_6, keypad_7, keypad_8, keypad_9,
    keypad_0 = 98,
    keypad_point = 99,
    non_us_backslash = 100,  // the ISO key beside left Shift
    application = 101,       // the menu key
    keypad_equals = 103,
    f13 = 104, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24,
    keypad_comma = 133,
    // The Japanese keys.
    ro = 135,
    katakana_hiragana = 136,
    yen = 137,
    henkan = 138,
    muhenkan = 139,
    // The modifiers.
    left_ctrl = 224,
    left_shift = 225,
    left_alt = 226,
    left_windows = 227,
    right_ctrl = 228,
    right_shift = 229,
    right_alt = 230,
    right_windows = 231,
    // SDL's own: AltGr where the desktop reports it as a key of its own (Mode
    // switch), and the media key Previous Track.
    mode_switch = 257,
    previous_track = 259,
};
// clang-format on

// Set-1 scan codes that the program asks for by name.
namespace set1 {
// The key that types Q on a US keyboard; held at the closing prompt, it quits.
inline constexpr std::int32_t q = 16;
}  // namespace set1

// Key codes: 0 is no key and 1 to 255 a character in code page 437; a key
// without a character has a code character c from 1 to 255 and the code below.
constexpr std::int32_t extended_key_code(int code_character) { return code_character * 256 + 255; }

// The key codes the line editor acts on.
namespace key_code {
inline constexpr std::int32_t backspace = 8;
inline constexpr std::int32_t tab = 9;
inline constexpr std::int32_t ctrl_enter = 10;
inline constexpr std::int32_t enter = 13;
inline constexpr std::int32_t escape = 27;
inline constexpr std::int32_t home = extended_key_code('G');
inline constexpr std::int32_t up = extended_key_code('H');
inline constexpr std::int32_t left = extended_key_code('K');
inline constexpr std::int32_t right = extended_key_code('M');
inline constexpr std::int32_t end = extended_key_code('O');
inline constexpr std::int32_t down = extended_key_code('P');
inline constexpr std::int32_t delete_key = extended_key_code('S');
}  // namespace key_code

// The close request, queued when the window's close box is clicked: code 27647,
// key string character 255 then "k".
inline constexpr std::int32_t close_request_code = extended_key_code('k');
inline constexpr const char close_request[] =
    "\xff"
    "k";

}  // namespace jackpot
