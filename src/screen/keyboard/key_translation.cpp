// The two translation tables and translate_key.
#include "screen/keyboard/key_translation.h"

#include <array>

#include "base/ascii.h"
#include "base/keys.h"
#include "base/raw_event.h"

namespace jackpot {

namespace {

enum Column { plain, shift, ctrl, alt };

using Row = std::array<std::int32_t, 4>;  // plain, Shift, Ctrl, Alt

// An entry that is the key code of the key without a character whose code
// character is c.
constexpr std::int32_t code(int c) { return extended_key_code(c); }
// An entry that is the character c itself.
constexpr std::int32_t character(int c) { return c; }

// Entries above this are key codes of keys without a character.
constexpr std::int32_t last_character = 255;

// Main table, indexed by scan code. Character entries never lead to a code, so
// only the entries of keys without a character are written out; the rest are 0.
constexpr std::array<Row, 89> main_table = {{
    /*  0 */ {0, 0, 0, 0},
    /*  1 Esc */ {0, 0, 0, code(1)},
    /*  2 1 */ {0, 0, 0, code(120)},
    /*  3 2 */ {0, 0, code(3), code(121)},
    /*  4 3 */ {0, 0, 0, code(122)},
    /*  5 4 */ {0, 0, 0, code(123)},
    /*  6 5 */ {0, 0, 0, code(124)},
    /*  7 6 */ {0, 0, 0, code(125)},
    /*  8 7 */ {0, 0, 0, code(126)},
    /*  9 8 */ {0, 0, 0, code(127)},
    /* 10 9 */ {0, 0, 0, code(128)},
    /* 11 0 */ {0, 0, 0, code(129)},
    /* 12 - */ {0, 0, 0, code(130)},
    /* 13 = */ {0, 0, 0, code(131)},
    /* 14 Backspace */ {0, 0, 0, code(224)},
    /* 15 Tab */ {0, code(15), code(148), code(15)},
    /* 16 Q */ {0, 0, 0, code(16)},
    /* 17 W */ {0, 0, 0, code(17)},
    /* 18 E */ {0, 0, 0, code(18)},
    /* 19 R */ {0, 0, 0, code(19)},
    /* 20 T */ {0, 0, 0, code(20)},
    /* 21 Y */ {0, 0, 0, code(21)},
    /* 22 U */ {0, 0, 0, code(22)},
    /* 23 I */ {0, 0, 0, code(23)},
    /* 24 O */ {0, 0, 0, code(24)},
    /* 25 P */ {0, 0, 0, code(25)},
    /* 26 [ */ {0, 0, 0, code(26)},
    /* 27 ] */ {0, 0, 0, code(27)},
    /* 28 Enter */ {0, 0, 0, code(28)},
    /* 29 Ctrl */ {0, 0, 0, 0},
    /* 30 A */ {0, 0, 0, code(30)},
    /* 31 S */ {0, 0, 0, code(31)},
    /* 32 D */ {0, 0, 0, code(32)},
    /* 33 F */ {0, 0, 0, code(33)},
    /* 34 G */ {0, 0, 0, code(34)},
    /* 35 H */ {0, 0, 0, code(35)},
    /* 36 J */ {0, 0, 0, code(36)},
    /* 37 K */ {0, 0, 0, code(37)},
    /* 38 L */ {0, 0, 0, code(38)},
    /* 39 ; */ {0, 0, 0, code(39)},
    /* 40 ' */ {0, 0, 0, code(40)},
    /* 41 ` */ {0, 0, 0, code(41)},
    /* 42 left Shift */ {0, 0, 0, 0},
    /* 43 \ */ {0, 0, 0, 0},
    /* 44 Z */ {0, 0, 0, code(44)},
    /* 45 X */ {0, 0, 0, code(45)},
    /* 46 C */ {0, 0, 0, code(46)},
    /* 47 V */ {0, 0, 0, code(47)},
    /* 48 B */ {0, 0, 0, code(48)},
    /* 49 N */ {0, 0, 0, code(49)},
    /* 50 M */ {0, 0, 0, code(50)},
    /* 51 , */ {0, 0, 0, code(51)},
    /* 52 . */ {0, 0, 0, code(52)},
    /* 53 / */ {0, 0, 0, code(53)},
    /* 54 right Shift */ {0, 0, 0, 0},
    /* 55 keypad * */ {0, 0, 0, 0},
    /* 56 Alt */ {0, 0, 0, 0},
    /* 57 Space */ {0, 0, 0, 0},
    /* 58 Caps Lock */ {0, 0, 0, 0},
    /* 59 F1 */ {code(59), code(84), code(94), code(104)},
    /* 60 F2 */ {code(60), code(85), code(95), code(105)},
    /* 61 F3 */ {code(61), code(86), code(96), code(106)},
    /* 62 F4 */ {code(62), code(87), code(97), code(107)},
    /* 63 F5 */ {code(63), code(88), code(98), code(108)},
    /* 64 F6 */ {code(64), code(89), code(99), code(109)},
    /* 65 F7 */ {code(65), code(90), code(100), code(110)},
    /* 66 F8 */ {code(66), code(91), code(101), code(111)},
    /* 67 F9 */ {code(67), code(92), code(102), code(112)},
    /* 68 F10 */ {code(68), code(93), code(103), code(113)},
    /* 69 Num Lock */ {0, 0, 0, 0},
    /* 70 Scroll Lock */ {0, 0, 0, 0},
    /* 71 keypad 7 Home */ {code(71), 0, code(119), 0},
    /* 72 keypad 8 Up */ {code(72), 0, code(141), 0},
    /* 73 keypad 9 Page Up */ {code(73), 0, code(132), 0},
    /* 74 keypad - */ {0, 0, 0, 0},
    /* 75 keypad 4 Left */ {code(75), 0, code(115), 0},
    /* 76 keypad 5 */ {code(76), 0, code(143), code(76)},
    /* 77 keypad 6 Right */ {code(77), 0, code(116), 0},
    /* 78 keypad + */ {0, 0, 0, 0},
    /* 79 keypad 1 End */ {code(79), 0, code(117), 0},
    /* 80 keypad 2 Down */ {code(80), 0, code(145), 0},
    /* 81 keypad 3 Page Down */ {code(81), 0, code(118), 0},
    /* 82 keypad 0 Insert */ {code(82), 0, code(146), 0},
    /* 83 keypad . Delete */ {code(83), 0, code(147), 0},
    /* 84 */ {0, 0, 0, 0},
    /* 85 */ {0, 0, 0, 0},
    /* 86 */ {0, 0, 0, 0},
    /* 87 F11 */ {code(133), code(135), code(137), code(139)},
    /* 88 F12 */ {code(134), code(136), code(138), code(140)},
}};

struct CursorRow {
    int scan_code;
    Row entries;
};

// Cursor-block table: the extended keys that type nothing.
constexpr std::array<CursorRow, 12> cursor_block_table = {{
    {28, {character(13), character(13), character(10), code(166)}},  // keypad Enter
    {53, {character(47), character(63), code(149), code(164)}},      // keypad /
    {71, {code(71), code(71), code(119), code(151)}},                // Home
    {72, {code(72), code(72), code(141), code(152)}},                // Up
    {73, {code(73), code(73), code(132), code(153)}},                // Page Up
    {75, {code(75), code(75), code(115), code(155)}},                // Left
    {77, {code(77), code(77), code(116), code(157)}},                // Right
    {79, {code(79), code(79), code(117), code(159)}},                // End
    {80, {code(80), code(80), code(145), code(160)}},                // Down
    {81, {code(81), code(81), code(118), code(161)}},                // Page Down
    {82, {code(82), code(82), code(146), code(162)}},                // Insert
    {83, {code(83), code(83), code(147), code(163)}},                // Delete
}};

Column column_for(std::uint32_t modifiers) {
    if (modifiers & modifier_alt) return alt;
    if (modifiers & modifier_ctrl) return ctrl;
    if (modifiers & modifier_shift) return shift;
    return plain;
}

std::int32_t translate_cursor_block(int scan_code, Column column) {
    for (const CursorRow& row : cursor_block_table) {
        if (row.scan_code != scan_code) continue;
        return row.entries[column];
    }
    return 0;
}

}  // namespace

std::int32_t translate_key(int typed, int scan_code, int base, std::uint32_t modifiers, bool extended) {
    const Column column = column_for(modifiers);
    if (extended && typed == 0) return translate_cursor_block(scan_code, column);
    if (scan_code < 0 || scan_code >= static_cast<int>(main_table.size())) return typed;
    std::int32_t entry = main_table[static_cast<std::size_t>(scan_code)][column];
    if (column == plain && typed != 0) entry = base;
    if (entry > last_character && ascii::same_letter(typed, base)) return entry;
    return typed;
}

}  // namespace jackpot
