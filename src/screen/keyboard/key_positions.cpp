// The table from USB HID usage ids (SDL's scancode numbers) to set-1 scan codes.
#include "screen/keyboard/key_positions.h"

#include <array>

#include "screen/platform/platform.h"

namespace jackpot {

namespace {

struct Mapping {
    int position;
    int code;
    bool extended;
};

constexpr bool plain = false;
constexpr bool e0 = true;

constexpr Mapping mappings[] = {
    // Letters A to Z.
    {4, 30, plain}, {5, 48, plain}, {6, 46, plain}, {7, 32, plain},
    {8, 18, plain}, {9, 33, plain}, {10, 34, plain}, {11, 35, plain},
    {12, 23, plain}, {13, 36, plain}, {14, 37, plain}, {15, 38, plain},
    {16, 50, plain}, {17, 49, plain}, {18, 24, plain}, {19, 25, plain},
    {20, 16, plain}, {21, 19, plain}, {22, 31, plain}, {23, 20, plain},
    {24, 22, plain}, {25, 47, plain}, {26, 17, plain}, {27, 45, plain},
    {28, 21, plain}, {29, 44, plain},
    // Digits 1 to 9 and 0.
    {30, 2, plain}, {31, 3, plain}, {32, 4, plain}, {33, 5, plain},
    {34, 6, plain}, {35, 7, plain}, {36, 8, plain}, {37, 9, plain},
    {38, 10, plain}, {39, 11, plain},
    // Enter, Esc, Backspace, Tab, Space, - = [ ] \ (and the ISO key beside Enter) ; ' ` , . /
    {40, 28, plain}, {41, 1, plain}, {42, 14, plain}, {43, 15, plain},
    {44, 57, plain}, {45, 12, plain}, {46, 13, plain}, {47, 26, plain},
    {48, 27, plain}, {49, 43, plain}, {50, 43, plain}, {51, 39, plain},
    {52, 40, plain}, {53, 41, plain}, {54, 51, plain}, {55, 52, plain},
    {56, 53, plain},
    // Caps Lock, F1 to F12.
    {57, 58, plain}, {58, 59, plain}, {59, 60, plain}, {60, 61, plain},
    {61, 62, plain}, {62, 63, plain}, {63, 64, plain}, {64, 65, plain},
    {65, 66, plain}, {66, 67, plain}, {67, 68, plain}, {68, 87, plain},
    {69, 88, plain},
    // Scroll Lock. Print Screen (E0 2A E0 37) and Pause (E1 1D 45) get no scan
    // code: their sequences reuse the codes of Shift, keypad *, Ctrl and Num Lock.
    {71, 70, plain},
    // The cursor block: Insert, Home, Page Up, Delete, End, Page Down, Right,
    // Left, Down, Up.
    {73, 82, e0}, {74, 71, e0}, {75, 73, e0}, {76, 83, e0},
    {77, 79, e0}, {78, 81, e0}, {79, 77, e0}, {80, 75, e0},
    {81, 80, e0}, {82, 72, e0},
    // The keypad: Num Lock, / * - + Enter, 1 to 9, 0, point.
    {83, 69, plain}, {84, 53, e0}, {85, 55, plain}, {86, 74, plain},
    {87, 78, plain}, {88, 28, e0},
    {89, 79, plain}, {90, 80, plain}, {91, 81, plain}, {92, 75, plain},
    {93, 76, plain}, {94, 77, plain}, {95, 71, plain}, {96, 72, plain},
    {97, 73, plain}, {98, 82, plain}, {99, 83, plain},
    // The ISO key beside left Shift, Application (menu), keypad =.
    {100, 86, plain}, {101, 93, e0}, {103, 89, plain},
    // F13 to F24.
    {104, 100, plain}, {105, 101, plain}, {106, 102, plain}, {107, 103, plain},
    {108, 104, plain}, {109, 105, plain}, {110, 106, plain}, {111, 107, plain},
    {112, 108, plain}, {113, 109, plain}, {114, 110, plain}, {115, 118, plain},
    // Keypad comma and the Japanese keys: Ro, Katakana/Hiragana, Yen, Henkan,
    // Muhenkan.
    {133, 126, plain}, {135, 115, plain}, {136, 112, plain}, {137, 125, plain},
    {138, 121, plain}, {139, 123, plain},
    // Left Ctrl, Shift, Alt, Windows; right Ctrl, Shift, Alt, Windows.
    {224, 29, plain}, {225, 42, plain}, {226, 56, plain}, {227, 91, e0},
    {228, 29, e0}, {229, 54, plain}, {230, 56, e0}, {231, 92, e0},
    // AltGr where the desktop reports it as a key of its own (Mode switch).
    {257, 56, e0},
    // The media and system keys get no scan code: their E0-prefixed codes reuse
    // those of letter keys, and Previous Track (E0 10) held must not read as Q held.
};

constexpr std::array<ScanCode, platform_key_count> make_table() {
    std::array<ScanCode, platform_key_count> table{};
    for (const Mapping& m : mappings) table[static_cast<std::size_t>(m.position)] = {m.code, m.extended};
    return table;
}

constexpr std::array<ScanCode, platform_key_count> table = make_table();

}  // namespace

ScanCode scan_code_of(int key_position) {
    if (key_position < 0 || key_position >= platform_key_count) return {};
    return table[static_cast<std::size_t>(key_position)];
}

}  // namespace jackpot
