// translate_key case by case: the column chosen by the highest modifier, the
// main table with its base and typed rules, the cursor-block table for extended
// keys that type nothing, and scan codes beyond the main table.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "screen/keyboard/key_translation.h"
#include "screen/platform/platform.h"
#include "support/expected_keys.h"

namespace jackpot {
namespace {

using testing::extended_key;
namespace expected_key = testing::expected_key;

// Modifier bits as translate_key takes them. Cases combine them with | to check which one picks
// the column: Alt beats Ctrl, and Ctrl beats Shift.
constexpr std::uint32_t none = 0;
constexpr std::uint32_t shift = modifier_shift;
constexpr std::uint32_t ctrl = modifier_ctrl;
constexpr std::uint32_t alt = modifier_alt;

// One row of the table: the inputs to translate_key and the code it must return.
struct Case {
    const char* name;
    // The character the key typed, or 0 when it typed nothing. A nonzero value can override the
    // table, as ShiftF1TypingSomething shows.
    int typed;
    // The key's scan code. Values past the main table (91, 93, 100) either give 0 or give the
    // typed character.
    int scan_code;
    // The key's base character, or 0 for keys without one. A column holding a code wins only when
    // typed equals base, in either case: AltA ('a'/'a') gives extended_key(30), while AltGrQ
    // ('@'/'q') gives '@'.
    int base;
    // Modifier bits. An ignored lower modifier can still be set, as AltShiftA shows.
    std::uint32_t modifiers;
    // Set for the extended keys. If the key also typed nothing, the cursor-block table applies.
    // Keypad Enter and keypad / that do type a character take the main table instead.
    bool extended;
    // A nonzero value is either a plain character code or extended_key(n).
    std::int32_t expected;  // 0: none
};

// Lets gtest print a failing parameter by its name instead of its bytes.
std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

// Each INSTANTIATE below adds a group of rows. The name lambda makes Case::name the test's name,
// so names must be unique within a group and valid identifiers.
class TranslateKeyTest : public ::testing::TestWithParam<Case> {};

TEST_P(TranslateKeyTest, GivesTheTableEntry) {
    const Case& c = GetParam();
    // The streamed name marks which row failed, even inside a long suite.
    EXPECT_EQ(translate_key(c.typed, c.scan_code, c.base, c.modifiers, c.extended), c.expected) << c.name;
}

// Function keys: the main table's four columns, the highest modifier deciding.
// clang-format off
INSTANTIATE_TEST_SUITE_P(FunctionKeys, TranslateKeyTest, ::testing::Values(
    Case{"F1", 0, 59, 0, none, false, extended_key(';')},
    Case{"ShiftF1", 0, 59, 0, shift, false, extended_key(84)},
    Case{"CtrlF1", 0, 59, 0, ctrl, false, extended_key(94)},
    Case{"AltF1", 0, 59, 0, alt, false, extended_key(104)},
    Case{"CtrlShiftF1TakesCtrl", 0, 59, 0, ctrl | shift, false, extended_key(94)},
    Case{"AltCtrlF1TakesAlt", 0, 59, 0, alt | ctrl, false, extended_key(104)},
    Case{"AltShiftF1TakesAlt", 0, 59, 0, alt | shift, false, extended_key(104)},
    Case{"F10", 0, 68, 0, none, false, extended_key(68)},
    Case{"ShiftF10", 0, 68, 0, shift, false, extended_key(93)},
    Case{"CtrlF10", 0, 68, 0, ctrl, false, extended_key(103)},
    Case{"AltF10", 0, 68, 0, alt, false, extended_key(113)},
    Case{"AltF4IsTheCloseRequest", 0, 62, 0, alt, false, expected_key::close_request},
    Case{"F11", 0, 87, 0, none, false, extended_key(133)},
    Case{"ShiftF11", 0, 87, 0, shift, false, extended_key(135)},
    Case{"CtrlF11", 0, 87, 0, ctrl, false, extended_key(137)},
    Case{"AltF11", 0, 87, 0, alt, false, extended_key(139)},
    Case{"F12", 0, 88, 0, none, false, extended_key(134)},
    Case{"ShiftF12", 0, 88, 0, shift, false, extended_key(136)},
    Case{"CtrlF12", 0, 88, 0, ctrl, false, extended_key(138)},
    Case{"AltF12", 0, 88, 0, alt, false, extended_key(140)}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The cursor block (extended, types nothing) and the editing keys' key strings.
// clang-format off
INSTANTIATE_TEST_SUITE_P(CursorBlock, TranslateKeyTest, ::testing::Values(
    Case{"Home", 0, 71, 0, none, true, expected_key::home},
    Case{"Up", 0, 72, 0, none, true, expected_key::up},
    Case{"PageUp", 0, 73, 0, none, true, extended_key('I')},
    Case{"Left", 0, 75, 0, none, true, expected_key::left},
    Case{"Right", 0, 77, 0, none, true, expected_key::right},
    Case{"End", 0, 79, 0, none, true, expected_key::end},
    Case{"Down", 0, 80, 0, none, true, expected_key::down},
    Case{"PageDown", 0, 81, 0, none, true, extended_key('Q')},
    Case{"Insert", 0, 82, 0, none, true, extended_key('R')},
    Case{"Delete", 0, 83, 0, none, true, expected_key::delete_key},
    Case{"ShiftHome", 0, 71, 0, shift, true, extended_key(71)},
    Case{"CtrlUp", 0, 72, 0, ctrl, true, extended_key(141)},
    Case{"CtrlHome", 0, 71, 0, ctrl, true, extended_key(119)},
    Case{"CtrlDelete", 0, 83, 0, ctrl, true, extended_key(147)},
    Case{"AltHome", 0, 71, 0, alt, true, extended_key(151)},
    Case{"AltLeft", 0, 75, 0, alt, true, extended_key(155)},
    Case{"AltDelete", 0, 83, 0, alt, true, extended_key(163)},
    // Keypad Enter and keypad / when they reach the table without a character.
    Case{"KeypadEnterUntyped", 0, 28, 0, none, true, 13},
    Case{"ShiftKeypadEnterUntyped", 0, 28, 0, shift, true, 13},
    Case{"CtrlKeypadEnterUntyped", 0, 28, 0, ctrl, true, 10},
    Case{"AltKeypadEnter", 0, 28, 0, alt, true, extended_key(166)},
    Case{"KeypadSlashUntyped", 0, 53, 0, none, true, 47},
    Case{"ShiftKeypadSlashUntyped", 0, 53, 0, shift, true, 63},
    Case{"CtrlKeypadSlash", 0, 53, 0, ctrl, true, extended_key(149)},
    Case{"AltKeypadSlash", 0, 53, 0, alt, true, extended_key(164)},
    // Keypad Enter and / typing their characters take the main table.
    Case{"KeypadEnter", 13, 28, 0, none, true, 13},
    Case{"CtrlKeypadEnter", 10, 28, 0, ctrl, true, 10},
    Case{"KeypadSlash", '/', 53, 0, none, true, '/'},
    // Extended keys without a row: right Ctrl and right Alt alone.
    Case{"RightCtrlAlone", 0, 29, 0, ctrl, true, 0},
    Case{"RightAltAlone", 0, 56, 0, alt, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The keypad: digits with Num Lock, cursor keys without it.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Keypad, TranslateKeyTest, ::testing::Values(
    Case{"Keypad7NumLockOn", '7', 71, 0, none, false, '7'},
    Case{"Keypad7NumLockOnWithBase", '7', 71, '7', none, false, '7'},
    Case{"Keypad7NumLockOff", 0, 71, 0, none, false, extended_key(71)},
    Case{"Keypad8NumLockOff", 0, 72, 0, none, false, extended_key(72)},
    Case{"Keypad5NumLockOff", 0, 76, 0, none, false, extended_key(76)},
    Case{"KeypadPointNumLockOff", 0, 83, 0, none, false, extended_key(83)},
    Case{"CtrlKeypad7", 0, 71, 0, ctrl, false, extended_key(119)},
    Case{"CtrlKeypad5", 0, 76, 0, ctrl, false, extended_key(143)},
    Case{"CtrlKeypad0", 0, 82, 0, ctrl, false, extended_key(146)},
    Case{"AltKeypad5", 0, 76, 0, alt, false, extended_key(76)},
    Case{"AltKeypad7", 0, 71, 0, alt, false, 0},
    Case{"ShiftKeypad7", 0, 71, 0, shift, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Keys that type: the typed character, unless the column holds a code and the
// key types its base character (in either case).
// clang-format off
INSTANTIATE_TEST_SUITE_P(TypingKeys, TranslateKeyTest, ::testing::Values(
    Case{"LetterA", 'a', 30, 'a', none, false, 'a'},
    Case{"ShiftA", 'A', 30, 'a', shift, false, 'A'},
    Case{"CapsLockA", 'A', 30, 'a', none, false, 'A'},
    Case{"CtrlA", 1, 30, 'a', ctrl, false, 1},
    Case{"AltA", 'a', 30, 'a', alt, false, extended_key(30)},
    Case{"AltShiftA", 'A', 30, 'a', alt | shift, false, extended_key(30)},
    Case{"AltQ", 'q', 16, 'q', alt, false, extended_key(16)},
    Case{"AltRightBracket", ']', 27, ']', alt, false, extended_key(27)},
    Case{"AltGrave", '`', 41, '`', alt, false, extended_key(41)},
    Case{"AltZ", 'z', 44, 'z', alt, false, extended_key(44)},
    Case{"AltSlash", '/', 53, '/', alt, false, extended_key(53)},
    Case{"AltBackslashHasNoCode", '\\', 43, '\\', alt, false, '\\'},
    Case{"AltGrQTypesAt", '@', 16, 'q', alt | ctrl, false, '@'},
    Case{"Alt1", '1', 2, '1', alt, false, extended_key(120)},
    Case{"AltEquals", '=', 13, '=', alt, false, extended_key(131)},
    Case{"Ctrl2TypingNothing", 0, 3, '2', ctrl, false, 0},
    Case{"Ctrl2OnAKeyWithoutCharacter", 0, 3, 0, ctrl, false, extended_key(3)},
    Case{"AltEsc", 27, 1, 27, alt, false, extended_key(1)},
    Case{"AltBackspace", 8, 14, 8, alt, false, extended_key(224)},
    Case{"AltEnter", 13, 28, 13, alt, false, extended_key(28)},
    Case{"Enter", 13, 28, 13, none, false, 13},
    Case{"CtrlEnter", 10, 28, 13, ctrl, false, 10},
    Case{"Tab", 9, 15, 9, none, false, 9},
    Case{"ShiftTab", 9, 15, 9, shift, false, extended_key(15)},
    Case{"CtrlTabTypingNothing", 0, 15, 9, ctrl, false, 0},
    Case{"AltTab", 9, 15, 9, alt, false, extended_key(15)},
    Case{"ShiftF1TypingSomethingIsThatCharacter", 'x', 59, 0, shift, false, 'x'}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Keys that type nothing and have no entry: none.
// clang-format off
INSTANTIATE_TEST_SUITE_P(KeysAlone, TranslateKeyTest, ::testing::Values(
    Case{"ShiftAlone", 0, 42, 0, shift, false, 0},
    Case{"RightShiftAlone", 0, 54, 0, shift, false, 0},
    Case{"CtrlAlone", 0, 29, 0, ctrl, false, 0},
    Case{"AltAlone", 0, 56, 0, alt, false, 0},
    Case{"CapsLockAlone", 0, 58, 0, none, false, 0},
    Case{"NumLockAlone", 0, 69, 0, none, false, 0},
    Case{"ScrollLockAlone", 0, 70, 0, none, false, 0},
    Case{"ScanCodeZero", 0, 0, 0, none, false, 0},
    Case{"BeyondTheTableTypingNothing", 0, 91, 0, none, false, 0},
    Case{"BeyondTheTableTyping", 'x', 100, 'x', alt, false, 'x'},
    Case{"ExtendedBeyondTheTable", 0, 93, 0, none, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace jackpot
