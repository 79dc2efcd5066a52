// The table from key positions to set-1 scan codes.
#include "screen/keyboard/key_positions.h"

#include <array>

#include "base/raw_event.h"

namespace jackpot {

namespace {

struct Mapping {
    HidKey position;
    int code;
    bool extended;
};

constexpr bool plain = false;
constexpr bool e0 = true;

// clang-format off
constexpr Mapping mappings[] = {
    // Letters A to Z.
    {HidKey::a, 30, plain}, {HidKey::b, 48, plain}, {HidKey::c, 46, plain}, {HidKey::d, 32, plain},
    {HidKey::e, 18, plain}, {HidKey::f, 33, plain}, {HidKey::g, 34, plain}, {HidKey::h, 35, plain},
    {HidKey::i, 23, plain}, {HidKey::j, 36, plain}, {HidKey::k, 37, plain}, {HidKey::l, 38, plain},
    {HidKey::m, 50, plain}, {HidKey::n, 49, plain}, {HidKey::o, 24, plain}, {HidKey::p, 25, plain},
    {HidKey::q, 16, plain}, {HidKey::r, 19, plain}, {HidKey::s, 31, plain}, {HidKey::t, 20, plain},
    {HidKey::u, 22, plain}, {HidKey::v, 47, plain}, {HidKey::w, 17, plain}, {HidKey::x, 45, plain},
    {HidKey::y, 21, plain}, {HidKey::z, 44, plain},
    // Digits 1 to 9 and 0.
    {HidKey::digit_1, 2, plain}, {HidKey::digit_2, 3, plain}, {HidKey::digit_3, 4, plain},
    {HidKey::digit_4, 5, plain}, {HidKey::digit_5, 6, plain}, {HidKey::digit_6, 7, plain},
    {HidKey::digit_7, 8, plain}, {HidKey::digit_8, 9, plain}, {HidKey::digit_9, 10, plain},
    {HidKey::digit_0, 11, plain},
    // The rest of the main block: the ISO key beside Enter shares the scan code of \.
    {HidKey::enter, 28, plain}, {HidKey::escape, 1, plain}, {HidKey::backspace, 14, plain},
    {HidKey::tab, 15, plain}, {HidKey::space, 57, plain}, {HidKey::minus, 12, plain},
    {HidKey::equals, 13, plain}, {HidKey::left_bracket, 26, plain}, {HidKey::right_bracket, 27, plain},
    {HidKey::backslash, 43, plain}, {HidKey::non_us_hash, 43, plain}, {HidKey::semicolon, 39, plain},
    {HidKey::apostrophe, 40, plain}, {HidKey::grave, 41, plain}, {HidKey::comma, 51, plain},
    {HidKey::period, 52, plain}, {HidKey::slash, 53, plain},
    // Caps Lock, F1 to F12.
    {HidKey::caps_lock, 58, plain}, {HidKey::f1, 59, plain}, {HidKey::f2, 60, plain}, {HidKey::f3, 61, plain},
    {HidKey::f4, 62, plain}, {HidKey::f5, 63, plain}, {HidKey::f6, 64, plain}, {HidKey::f7, 65, plain},
    {HidKey::f8, 66, plain}, {HidKey::f9, 67, plain}, {HidKey::f10, 68, plain}, {HidKey::f11, 87, plain},
    {HidKey::f12, 88, plain},
    // Scroll Lock. Print Screen (E0 2A E0 37) and Pause (E1 1D 45) get no scan
    // code: their sequences reuse the codes of Shift, keypad *, Ctrl and Num Lock.
    {HidKey::scroll_lock, 70, plain},
    // The cursor block.
    {HidKey::insert, 82, e0}, {HidKey::home, 71, e0}, {HidKey::page_up, 73, e0}, {HidKey::delete_key, 83, e0},
    {HidKey::end, 79, e0}, {HidKey::page_down, 81, e0}, {HidKey::right, 77, e0}, {HidKey::left, 75, e0},
    {HidKey::down, 80, e0}, {HidKey::up, 72, e0},
    // The keypad.
    {HidKey::num_lock, 69, plain}, {HidKey::keypad_slash, 53, e0}, {HidKey::keypad_star, 55, plain},
    {HidKey::keypad_minus, 74, plain}, {HidKey::keypad_plus, 78, plain}, {HidKey::keypad_enter, 28, e0},
    {HidKey::keypad_1, 79, plain}, {HidKey::keypad_2, 80, plain}, {HidKey::keypad_3, 81, plain},
    {HidKey::keypad_4, 75, plain}, {HidKey::keypad_5, 76, plain}, {HidKey::keypad_6, 77, plain},
    {HidKey::keypad_7, 71, plain}, {HidKey::keypad_8, 72, plain}, {HidKey::keypad_9, 73, plain},
    {HidKey::keypad_0, 82, plain}, {HidKey::keypad_point, 83, plain},
    // The ISO key beside left Shift, the menu key, keypad =.
    {HidKey::non_us_backslash, 86, plain}, {HidKey::application, 93, e0}, {HidKey::keypad_equals, 89, plain},
    // F13 to F24.
    {HidKey::f13, 100, plain}, {HidKey::f14, 101, plain}, {HidKey::f15, 102, plain}, {HidKey::f16, 103, plain},
    {HidKey::f17, 104, plain}, {HidKey::f18, 105, plain}, {HidKey::f19, 106, plain}, {HidKey::f20, 107, plain},
    {HidKey::f21, 108, plain}, {HidKey::f22, 109, plain}, {HidKey::f23, 110, plain}, {HidKey::f24, 118, plain},
    // Keypad comma and the Japanese keys.
    {HidKey::keypad_comma, 126, plain}, {HidKey::ro, 115, plain}, {HidKey::katakana_hiragana, 112, plain},
    {HidKey::yen, 125, plain}, {HidKey::henkan, 121, plain}, {HidKey::muhenkan, 123, plain},
    // The modifiers.
    {HidKey::left_ctrl, 29, plain}, {HidKey::left_shift, 42, plain}, {HidKey::left_alt, 56, plain},
    {HidKey::left_windows, 91, e0}, {HidKey::right_ctrl, 29, e0}, {HidKey::right_shift, 54, plain},
    {HidKey::right_alt, 56, e0}, {HidKey::right_windows, 92, e0},
    // AltGr where the desktop reports it as a key of its own.
    {HidKey::mode_switch, 56, e0},
    // The media and system keys get no scan code: their E0-prefixed codes reuse
    // those of letter keys, and Previous Track (E0 10) held must not read as Q held.
};
// clang-format on

constexpr std::array<ScanCode, platform_key_count> make_table() {
    std::array<ScanCode, platform_key_count> table{};
    for (const Mapping& m : mappings) table[static_cast<std::size_t>(m.position)] = {m.code, m.extended};
    return table;
}

constexpr std::array<ScanCode, platform_key_count> table = make_table();

}  // namespace

ScanCode scan_code_of(HidKey key) {
    const int position = static_cast<int>(key);
    if (position < 0 || position >= platform_key_count) return {};
    return table[static_cast<std::size_t>(position)];
}

}  // namespace jackpot
