// The window thread's keyboard: platform key and text events, as SDL delivers
// them, become key codes in the KeyQueue; held keys become key_state.
//
// The first tests drive KeyboardInput directly against a KeyQueue, one pass of
// events at a time; the last ones go through the headless platform and the real
// window thread to the program-side operations.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "base/keys.h"
#include "screen/keyboard/key_queue.h"
#include "screen/keyboard/keyboard_input.h"
#include "screen/platform/platform.h"
#include "screen/window/key_reading.h"
#include "support/expected_keys.h"
#include "support/screen_fixture.h"

namespace jackpot {
namespace {

using testing::extended_key;
namespace expected_key = testing::expected_key;

// Modifier masks as the platform reports them in RawEvent::modifiers.
constexpr std::uint32_t shift = modifier_shift;
constexpr std::uint32_t ctrl = modifier_ctrl;
constexpr std::uint32_t alt = modifier_alt;
// alt_gr is AltGr arriving as Ctrl with Alt. Cases also cover AltGr arriving as right Alt with Alt
// alone, which needs the right_alt key-down event to tell it apart.
constexpr std::uint32_t alt_gr = modifier_ctrl | modifier_alt;
constexpr std::uint32_t num_lock = modifier_num_lock;

// Builds a key-down event. base is the character the layout gives the key: it stays 'a' when Shift
// or Ctrl is held, and is 0 for keys such as F1 or the arrows. repeat marks an auto-repeat, which
// queues again (see HeldKeyQueuesOnEveryRepetition).
RawEvent key_down(HidKey position, std::uint32_t base = 0, std::uint32_t modifiers = 0, bool repeat = false) {
    RawEvent event;
    event.kind = RawEventKind::key_down;
    event.key_position = position;
    event.base_character = base;
    event.modifiers = modifiers;
    event.repeat = repeat;
    return event;
}

// Reuses key_down and only switches the kind, so repeat is always false on a key-up.
RawEvent key_up(HidKey position, std::uint32_t base = 0, std::uint32_t modifiers = 0) {
    RawEvent event = key_down(position, base, modifiers);
    event.kind = RawEventKind::key_up;
    return event;
}

// A text event carries the typed characters as UTF-8. They reach the queue as code page 437 bytes,
// or '?' when a character has none or the bytes are malformed.
RawEvent text(const std::string& typed) {
    RawEvent event;
    event.kind = RawEventKind::text;
    event.text = typed;
    return event;
}

// For events such as activated and deactivated, which carry nothing beyond their kind.
RawEvent window_event(RawEventKind kind) {
    RawEvent event;
    event.kind = kind;
    return event;
}

using Pass = std::vector<RawEvent>;

// passes holds the events split into passes: each inner vector is one pass, with end_pass after
// it. expected holds the codes in the order they must leave the queue, and an empty vector means
// nothing is queued.
struct Case {
    const char* name;
    std::vector<Pass> passes;
    std::vector<std::int32_t> expected;
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

// A KeyboardInput and its queue, fed one pass of events at a time.
class KeyboardInputFixture : public ::testing::Test {
protected:
    // end_pass after each pass matters for keys whose text is late or missing. A key-down with no
    // text in its pass still gets its character queued (Keypad7WithNumLockWithoutText), and text
    // that arrives a pass later and equals that character is not queued twice.
    void run(const std::vector<Pass>& passes) {
        for (const Pass& pass : passes) {
            for (const RawEvent& event : pass) keyboard.on_event(event, queue);
            keyboard.end_pass(queue);
        }
    }

    // The _locked calls run without the screen lock because no other thread touches this queue.
    // Draining also empties it for the next run in the same test.
    std::vector<std::int32_t> queued() {
        std::vector<std::int32_t> codes;
        while (!queue.empty_locked()) codes.push_back(queue.take_key_locked());
        return codes;
    }

    // Lives as long as the test, so state such as a held Alt or a pending key-down carries from
    // one pass to the next.
    KeyboardInput keyboard;
    // Owned here and separate from any screen, so nothing but this fixture puts codes into it.
    KeyQueue queue;
};

// The fixture's run and queued, with the Case parameters.
class KeyboardInputTest : public KeyboardInputFixture, public ::testing::WithParamInterface<Case> {};

// Runs every pass of the case, then compares the whole queue, order included.
TEST_P(KeyboardInputTest, QueuesTheKeyCodes) {
    run(GetParam().passes);
    EXPECT_EQ(queued(), GetParam().expected);
}

// A generic lambda, so the same naming serves both Case and HeldCase suites.
const auto case_name = [](const auto& info) { return std::string(info.param.name); };

// Typed characters reach the queue as their code page 437 bytes.
// clang-format off
INSTANTIATE_TEST_SUITE_P(TypedText, KeyboardInputTest, ::testing::Values(
    Case{"Letter", {{key_down(HidKey::a, 'a'), text("a"), key_up(HidKey::a, 'a')}}, {'a'}},
    Case{"ShiftedLetter",
         {{key_down(HidKey::left_shift, 0, shift), key_down(HidKey::a, 'a', shift), text("A"),
           key_up(HidKey::a, 'a', shift), key_up(HidKey::left_shift)}},
         {'A'}},
    Case{"EAcuteIs130", {{key_down(HidKey::digit_2, U'é'), text("é")}}, {130}},
    Case{"EuroIsQuestionMark",
         {{key_down(HidKey::right_alt, 0, alt_gr), key_down(HidKey::e, 'e', alt_gr), text("€"),
           key_up(HidKey::e, 'e', alt_gr), key_up(HidKey::right_alt)}},
         {'?'}},
    Case{"AltGrQTypesAt", {{key_down(HidKey::q, 'q', alt_gr), text("@")}}, {'@'}},
    // AltGr reported as right Alt with Alt alone.
    Case{"RightAltAsAltGrTypesAt",
         {{key_down(HidKey::right_alt, 0, alt), key_down(HidKey::q, 'q', alt), text("@"), key_up(HidKey::q, 'q', alt),
           key_up(HidKey::right_alt)}},
         {'@'}},
    Case{"RightAltAsAltGrTypesEuro",
         {{key_down(HidKey::right_alt, 0, alt), key_down(HidKey::e, 'e', alt), text("€")}},
         {'?'}},
    Case{"RightAltAsAltGrTypesSuperscriptTwo",
         {{key_down(HidKey::right_alt, 0, alt), key_down(HidKey::digit_2, '2', alt), text("²")}},
         {253}},
    Case{"NoBreakSpaceIs255", {{key_down(HidKey::a, 'a'), text("\u00a0")}}, {255}},
    Case{"MalformedTextIsQuestionMark", {{key_down(HidKey::a, 'a'), text("\xff")}}, {'?'}},
    Case{"DeadKeyThenLetter",
         {{key_down(HidKey::apostrophe, 0), key_up(HidKey::apostrophe), key_down(HidKey::e, 'e'), text("ê")}},
         {136}},
    Case{"SeveralCharactersFromOneKey", {{key_down(HidKey::e, 'e'), text("`e")}}, {'`', 'e'}},
    Case{"TextWithoutKeyDown", {{text("xy")}}, {'x', 'y'}},
    Case{"TextAPassAfterItsKeyDown", {{key_down(HidKey::a, 'a')}, {text("a")}}, {'a'}},
    Case{"KeyDownWithoutTextSettledByTheNextKey",
         {{key_down(HidKey::enter, '\r'), key_down(HidKey::a, 'a'), text("a")}},
         {'\r', 'a'}}),
    case_name);
// clang-format on

// The characters a desktop delivers where the platform reports no text.
// clang-format off
INSTANTIATE_TEST_SUITE_P(ImpliedCharacters, KeyboardInputTest, ::testing::Values(
    Case{"Enter", {{key_down(HidKey::enter, '\r'), key_up(HidKey::enter, '\r')}}, {expected_key::enter}},
    Case{"ShiftEnter", {{key_down(HidKey::enter, '\r', shift)}}, {expected_key::enter}},
    Case{"CtrlEnter", {{key_down(HidKey::enter, '\r', ctrl)}}, {expected_key::ctrl_enter}},
    Case{"KeypadEnter", {{key_down(HidKey::keypad_enter, 0)}}, {expected_key::enter}},
    Case{"CtrlKeypadEnter", {{key_down(HidKey::keypad_enter, 0, ctrl)}}, {expected_key::ctrl_enter}},
    Case{"Backspace", {{key_down(HidKey::backspace, '\b')}}, {expected_key::backspace}},
    Case{"Tab", {{key_down(HidKey::tab, '\t')}}, {expected_key::tab}},
    Case{"ShiftTabGivesTwoCodes",
         {{key_down(HidKey::left_shift, 0, shift), key_down(HidKey::tab, '\t', shift),
           key_up(HidKey::tab, '\t', shift), key_up(HidKey::left_shift)}},
         {extended_key(15), expected_key::tab}},
    Case{"Esc", {{key_down(HidKey::escape, 27)}}, {expected_key::escape}},
    Case{"CtrlA",
         {{key_down(HidKey::left_ctrl, 0, ctrl), key_down(HidKey::a, 'a', ctrl), key_up(HidKey::a, 'a', ctrl),
           key_up(HidKey::left_ctrl)}},
         {1}},
    Case{"CtrlShiftZ", {{key_down(HidKey::z, 'z', ctrl | shift)}}, {26}},
    Case{"CtrlTakesTheLayoutsLetter", {{key_down(HidKey::q, 'a', ctrl)}}, {1}},
    Case{"CtrlWithANonLatinLetterTakesThePosition", {{key_down(HidKey::q, U'й', ctrl)}}, {17}},
    Case{"CtrlTabTypesNothing", {{key_down(HidKey::tab, '\t', ctrl)}}, {}},
    // Ctrl with [ \ ], and Ctrl+Shift with the keys of ^ and _, type the
    // control characters 27 to 31; the other combinations of those keys type
    // nothing.
    Case{"CtrlLeftBracketIsEsc", {{key_down(HidKey::left_bracket, '[', ctrl)}}, {expected_key::escape}},
    Case{"CtrlBackslash", {{key_down(HidKey::backslash, '\\', ctrl)}}, {28}},
    Case{"CtrlRightBracket", {{key_down(HidKey::right_bracket, ']', ctrl)}}, {29}},
    Case{"CtrlShiftSixIsCaret", {{key_down(HidKey::digit_6, '6', ctrl | shift)}}, {30}},
    Case{"CtrlShiftMinusIsUnderscore", {{key_down(HidKey::minus, '-', ctrl | shift)}}, {31}},
    Case{"CtrlSixTypesNothing", {{key_down(HidKey::digit_6, '6', ctrl)}}, {}},
    Case{"CtrlMinusTypesNothing", {{key_down(HidKey::minus, '-', ctrl)}}, {}},
    Case{"CtrlShiftLeftBracketTypesNothing", {{key_down(HidKey::left_bracket, '[', ctrl | shift)}}, {}},
    Case{"Keypad7WithNumLockAndText", {{key_down(HidKey::keypad_7, 0, num_lock), text("7")}}, {'7'}},
    Case{"Keypad7WithNumLockWithoutText", {{key_down(HidKey::keypad_7, 0, num_lock)}}, {'7'}},
    Case{"Keypad1WithNumLockWithoutText", {{key_down(HidKey::keypad_1, 0, num_lock)}}, {'1'}},
    Case{"KeypadPointWithNumLockWithoutText", {{key_down(HidKey::keypad_point, 0, num_lock)}}, {'.'}},
    Case{"Keypad7WithNumLockTextAPassLate", {{key_down(HidKey::keypad_7, 0, num_lock)}, {text("7")}}, {'7'}},
    Case{"OtherTextAPassLateIsQueued", {{key_down(HidKey::keypad_7, 0, num_lock)}, {text("x")}}, {'7', 'x'}},
    Case{"Keypad7WithoutNumLockIsHome", {{key_down(HidKey::keypad_7, 0)}}, {expected_key::home}},
    Case{"KeypadSlash", {{key_down(HidKey::keypad_slash, 0), text("/")}}, {'/'}}),
    case_name);
// clang-format on

// Keys without a character.
// clang-format off
INSTANTIATE_TEST_SUITE_P(KeysWithoutCharacter, KeyboardInputTest, ::testing::Values(
    Case{"F1", {{key_down(HidKey::f1), key_up(HidKey::f1)}}, {extended_key(';')}},
    Case{"ShiftF1",
         {{key_down(HidKey::left_shift, 0, shift), key_down(HidKey::f1, 0, shift)}},
         {extended_key(84)}},
    Case{"CtrlUp",
         {{key_down(HidKey::right_ctrl, 0, ctrl), key_down(HidKey::up, 0, ctrl)}},
         {extended_key(141)}},
    Case{"Home", {{key_down(HidKey::home)}}, {expected_key::home}},
    Case{"Up", {{key_down(HidKey::up)}}, {expected_key::up}},
    Case{"PageUp", {{key_down(HidKey::page_up)}}, {extended_key('I')}},
    Case{"Left", {{key_down(HidKey::left)}}, {expected_key::left}},
    Case{"Right", {{key_down(HidKey::right)}}, {expected_key::right}},
    Case{"End", {{key_down(HidKey::end)}}, {expected_key::end}},
    Case{"Down", {{key_down(HidKey::down)}}, {expected_key::down}},
    Case{"Insert", {{key_down(HidKey::insert)}}, {extended_key('R')}},
    // SDL reports character 127 for Delete; it still types nothing.
    Case{"Delete", {{key_down(HidKey::delete_key, 127)}}, {expected_key::delete_key}},
    Case{"CtrlAltF1", {{key_down(HidKey::f1, 0, ctrl | alt)}}, {extended_key(104)}},
    // Ctrl+Alt+F4, and AltGr+F4 reported as Ctrl with Alt: the close request.
    Case{"CtrlAltF4IsTheCloseRequest",
         {{key_down(HidKey::left_ctrl, 0, ctrl), key_down(HidKey::left_alt, 0, ctrl | alt),
           key_down(HidKey::f4, 0, ctrl | alt)}},
         {expected_key::close_request}},
    Case{"AltGrF4IsTheCloseRequest", {{key_down(HidKey::f4, 0, alt_gr)}}, {expected_key::close_request}}),
    case_name);
// clang-format on

// System keys, the close request and keys alone: nothing.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Nothing, KeyboardInputTest, ::testing::Values(
    Case{"AltWithALetter",
         {{key_down(HidKey::left_alt, 0, alt), key_down(HidKey::a, 'a', alt), text("a"), key_up(HidKey::a, 'a', alt),
           key_up(HidKey::left_alt)}},
         {}},
    Case{"AltWithALetterWithoutText", {{key_down(HidKey::left_alt, 0, alt), key_down(HidKey::a, 'a', alt)}}, {}},
    Case{"AltF1", {{key_down(HidKey::f1, 0, alt)}}, {}},
    Case{"AltF4", {{key_down(HidKey::left_alt, 0, alt), key_down(HidKey::f4, 0, alt)}}, {}},
    Case{"F10", {{key_down(HidKey::f10), key_up(HidKey::f10)}}, {}},
    Case{"ShiftF10", {{key_down(HidKey::f10, 0, shift)}}, {}},
    Case{"CtrlF10", {{key_down(HidKey::f10, 0, ctrl)}}, {}},
    Case{"TextWhileAltIsHeld", {{key_down(HidKey::left_alt, 0, alt), text("x")}}, {}},
    Case{"RightAltWithTheKeysOwnLetter",
         {{key_down(HidKey::right_alt, 0, alt), key_down(HidKey::a, 'a', alt), text("a")}},
         {}},
    Case{"RightAltShiftWithTheKeysOwnLetter",
         {{key_down(HidKey::right_alt, 0, alt | shift), key_down(HidKey::a, 'a', alt | shift), text("A")}},
         {}},
    Case{"LeftAltWithAnotherCharacter",
         {{key_down(HidKey::left_alt, 0, alt | shift), key_down(HidKey::digit_2, '2', alt | shift), text("@")}},
         {}},
    Case{"BothAltsWithAnotherCharacter",
         {{key_down(HidKey::left_alt, 0, alt), key_down(HidKey::right_alt, 0, alt), key_down(HidKey::q, 'q', alt),
           text("@")}},
         {}},
    Case{"RightAltReleasedThenLeftAlt",
         {{key_down(HidKey::right_alt, 0, alt), key_up(HidKey::right_alt), key_down(HidKey::left_alt, 0, alt),
           key_down(HidKey::q, 'q', alt), text("@")}},
         {}},
    Case{"RightAltWithAKeyTypingNothing", {{key_down(HidKey::right_alt, 0, alt), key_down(HidKey::f1, 0, alt)}}, {}},
    Case{"TextAfterAltIsReleased",
         {{key_down(HidKey::left_alt, 0, alt), key_up(HidKey::left_alt, 0, 0), text("x")}},
         {'x'}},
    Case{"KeyUpAlone", {{key_up(HidKey::a, 'a')}}, {}},
    Case{"PreviousTrack", {{key_down(HidKey::previous_track)}}, {}}),
    case_name);
// clang-format on

using KeyboardInputRepeatTest = KeyboardInputFixture;

// Each repeat key-down brings its own text event, yet each press or repeat must give exactly one
// code.
TEST_F(KeyboardInputRepeatTest, HeldKeyQueuesOnEveryRepetition) {
    // Each pass: an auto-repeat key-down with its own text, as SDL sends them.
    run({{key_down(HidKey::a, 'a'), text("a")},
         {key_down(HidKey::a, 'a', 0, true), text("a")},
         {key_down(HidKey::a, 'a', 0, true), text("a"), key_down(HidKey::a, 'a', 0, true), text("a")}});
    // The first press and three repeats make four 'a's. The third pass holds two repeats, and
    // neither is merged or dropped.
    EXPECT_EQ(queued(), (std::vector<std::int32_t>{'a', 'a', 'a', 'a'}));

    // F1 has no text, so each of the three key-downs, repeats included, queues extended_key(';')
    // on its own, across two passes.
    run({{key_down(HidKey::f1), key_down(HidKey::f1, 0, 0, true)}, {key_down(HidKey::f1, 0, 0, true)}});
    EXPECT_EQ(queued(), (std::vector<std::int32_t>(3, extended_key(';'))));

    // Backspace's implied character is queued for the press and each repeat within a single pass.
    run({{key_down(HidKey::backspace, '\b'), key_down(HidKey::backspace, '\b', 0, true),
          key_down(HidKey::backspace, '\b', 0, true)}});
    EXPECT_EQ(queued(), (std::vector<std::int32_t>(3, expected_key::backspace)));
}

// Modifier and lock keys pressed alone leave the queue untouched, key_arrived
// included, so they do not end wait_key.
class KeyAloneTest : public ::testing::TestWithParam<std::pair<HidKey, std::uint32_t>> {};

// Each key goes through a press, a repeat and a key-up reported with no modifiers, over two
// passes. None of these may queue a code.
TEST_P(KeyAloneTest, LeavesTheQueueUntouched) {
    const auto [position, modifier] = GetParam();
    KeyboardInput keyboard;
    KeyQueue queue;
    keyboard.on_event(key_down(position, 0, modifier), queue);
    keyboard.end_pass(queue);
    keyboard.on_event(key_down(position, 0, modifier, true), queue);
    keyboard.on_event(key_up(position, 0, 0), queue);
    keyboard.end_pass(queue);
    EXPECT_TRUE(queue.empty_locked());
    // key_arrived is checked as well as emptiness, because wait_key ends on the flag even when no
    // code is left.
    EXPECT_FALSE(queue.key_arrived);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ModifierAndLockKeys, KeyAloneTest, ::testing::Values(
    std::pair{HidKey::left_shift, shift}, std::pair{HidKey::right_shift, shift},
    std::pair{HidKey::left_ctrl, ctrl}, std::pair{HidKey::right_ctrl, ctrl},
    std::pair{HidKey::left_alt, alt}, std::pair{HidKey::right_alt, alt},
    std::pair{HidKey::right_alt, alt_gr}, std::pair{HidKey::caps_lock, modifier_caps_lock},
    std::pair{HidKey::num_lock, num_lock}));
// clang-format on

// refresh_key_state: held key positions to set-1 scan code flags.
struct HeldCase {
    // The name of the case, which becomes the test's name.
    const char* name;
    // Positions marked held in the platform's held array.
    std::vector<HidKey> held_positions;
    // Set-1 scan codes whose flags must end at 1. Both Ctrl keys share 29, and Keypad 7 and Home
    // share 71, so positions to codes is many-to-one. Previous Track and position 511 set nothing.
    std::vector<int> set_scan_codes;
};

std::ostream& operator<<(std::ostream& out, const HeldCase& c) { return out << c.name; }

class RefreshKeyStateTest : public ::testing::TestWithParam<HeldCase> {};

TEST_P(RefreshKeyStateTest, SetsExactlyTheFlagsOfTheHeldKeys) {
    // Indexed by the numeric value of HidKey, with platform_key_count entries. HidKey{511} must be
    // an index within that size.
    std::array<bool, platform_key_count> held{};
    for (HidKey position : GetParam().held_positions) held[static_cast<std::size_t>(position)] = true;
    KeyState key_state;
    // Pre-filling every flag with 1 shows that refresh_key_state writes the whole table, clearing
    // the flags of keys no longer held, instead of only setting new ones.
    key_state.fill(1);  // whatever the last pass left must go
    KeyboardInput::refresh_key_state(held, key_state);
    KeyState expected{};
    // Every flag is 0 except the listed codes, so a stray flag anywhere fails the comparison.
    for (int code : GetParam().set_scan_codes) expected[static_cast<std::size_t>(code)] = 1;
    EXPECT_EQ(key_state, expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, RefreshKeyStateTest, ::testing::Values(
    HeldCase{"Nothing", {}, {}},
    HeldCase{"Q", {HidKey::q}, {16}},
    HeldCase{"QAndA", {HidKey::q, HidKey::a}, {16, 30}},
    HeldCase{"LeftCtrl", {HidKey::left_ctrl}, {29}},
    HeldCase{"RightCtrl", {HidKey::right_ctrl}, {29}},
    HeldCase{"BothCtrl", {HidKey::left_ctrl, HidKey::right_ctrl}, {29}},
    HeldCase{"LeftShift", {HidKey::left_shift}, {42}},
    HeldCase{"RightShift", {HidKey::right_shift}, {54}},
    HeldCase{"RightAlt", {HidKey::right_alt}, {56}},
    HeldCase{"Keypad7", {HidKey::keypad_7}, {71}},
    HeldCase{"Home", {HidKey::home}, {71}},
    HeldCase{"KeypadEnter", {HidKey::keypad_enter}, {28}},
    HeldCase{"F12", {HidKey::f12}, {88}},
    HeldCase{"PreviousTrackIsNotQ", {HidKey::previous_track}, {}},
    HeldCase{"UnknownPosition", {HidKey{511}}, {}}),
    case_name);
// clang-format on

// Through the window thread of an opened headless screen.
using testing::ScreenTest;

// Events go through the headless platform's queue to the real window thread. Codes are read back
// through the program-side poll_key.
class KeyboardThroughWindowTest : public ScreenTest {
protected:
    // wait_passes makes the window thread handle the pushed events before the test reads anything.
    // Without it, reads could race ahead of the events.
    void pass(std::initializer_list<RawEvent> events) {
        for (const RawEvent& event : events) platform.push_event(event);
        platform.wait_passes();
    }

    // Drains with poll_key until it returns the empty string, which marks an empty queue.
    std::vector<std::string> polled() {
        std::vector<std::string> keys;
        for (std::string key = poll_key(screen); !key.empty(); key = poll_key(screen)) keys.push_back(key);
        return keys;
    }
};

using Keys = std::vector<std::string>;

// é comes out as byte 0x82 (130). € has no code page 437 byte, so it arrives as '?'.
TEST_F(KeyboardThroughWindowTest, TypedCharactersArriveAsCodePage437) {
    pass({key_down(HidKey::digit_2, U'é'), text("é"), key_up(HidKey::digit_2, U'é')});
    pass({key_down(HidKey::right_alt, 0, alt_gr), key_down(HidKey::e, 'e', alt_gr), text("€"),
          key_up(HidKey::e, 'e', alt_gr), key_up(HidKey::right_alt)});
    EXPECT_EQ(polled(), (Keys{"\x82", "?"}));
}

// None of these passes carries text. Ctrl+A gives "\x01" and Enter gives "\r". Shift+Tab gives two
// keys, the extended key string first and then "\t".
TEST_F(KeyboardThroughWindowTest, ControlCharactersArriveWithoutText) {
    pass({key_down(HidKey::left_ctrl, 0, ctrl), key_down(HidKey::a, 'a', ctrl), key_up(HidKey::a, 'a', ctrl),
          key_up(HidKey::left_ctrl)});
    pass({key_down(HidKey::enter, '\r'), key_up(HidKey::enter, '\r')});
    pass({key_down(HidKey::left_shift, 0, shift), key_down(HidKey::tab, '\t', shift)});
    EXPECT_EQ(polled(), (Keys{"\x01", "\r", "\xff\x0f", "\t"}));
}

// The key_up in the third pass queues nothing. Each F1 key-down gives its own "\xff;", the repeat
// included.
TEST_F(KeyboardThroughWindowTest, HeldKeyRepeats) {
    pass({key_down(HidKey::a, 'a'), text("a")});
    pass({key_down(HidKey::a, 'a', 0, true), text("a")});
    pass({key_down(HidKey::a, 'a', 0, true), text("a"), key_up(HidKey::a, 'a')});
    pass({key_down(HidKey::f1), key_down(HidKey::f1, 0, 0, true)});
    EXPECT_EQ(polled(), (Keys{"a", "a", "a", "\xff;", "\xff;"}));
}

// The screen lock is held while reading, because the window thread writes key_queue under it.
TEST_F(KeyboardThroughWindowTest, ModifierAloneDoesNotEndWaitKey) {
    pass({key_down(HidKey::left_shift, 0, shift), key_up(HidKey::left_shift), key_down(HidKey::num_lock, 0, num_lock),
          key_up(HidKey::num_lock, 0, num_lock)});
    ScreenLock hold(screen);
    EXPECT_FALSE(screen.key_queue.key_arrived);
    EXPECT_TRUE(screen.key_queue.empty_locked());
}

// key_is_down gives -1 for a held key and 0 otherwise. Scan code 30 stays 0 while only Q is held,
// so only Q's flag is set.
TEST_F(KeyboardThroughWindowTest, QIsDownOnlyWhileHeldAndTheWindowActive) {
    EXPECT_EQ(key_is_down(screen, set1::q), 0);
    platform.set_key_held(HidKey::q, true);
    platform.wait_passes();
    EXPECT_EQ(key_is_down(screen, set1::q), -1);
    EXPECT_EQ(key_is_down(screen, 30), 0);

    platform.set_key_held(HidKey::q, false);
    platform.wait_passes();
    EXPECT_EQ(key_is_down(screen, set1::q), 0);

    // Held while the window loses the focus: reads as up, and stays up while
    // the window is inactive.
    platform.set_key_held(HidKey::q, true);
    platform.wait_passes();
    // The deactivated pass must clear Q's flag at once, even though the platform still reports Q
    // held.
    pass({window_event(RawEventKind::deactivated)});
    EXPECT_EQ(key_is_down(screen, set1::q), 0);
    // A further pass while inactive leaves the table untouched, so Q still reads as up.
    platform.wait_passes();
    EXPECT_EQ(key_is_down(screen, set1::q), 0);

    // Active again: seen again from the next refresh on.
    pass({window_event(RawEventKind::activated)});
    // The pass with activated refreshes the table again, and Q, still held, reads -1 again.
    EXPECT_EQ(key_is_down(screen, set1::q), -1);
}

}  // namespace
}  // namespace jackpot
