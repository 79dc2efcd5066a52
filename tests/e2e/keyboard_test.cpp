// Keys pressed on the test desktop's keyboard (through XTEST) as the program
// receives them: the characters they type reach the choice prompt as their
// code page 437 bytes, the keypad types digits with Num Lock on and moves the
// cursor with it off, the keys that end a line end it, and keys without a
// character (function keys, Alt and Ctrl combinations, F10) type nothing.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "jackpot_app.h"
#include "screen_waits.h"
#include "x_queries.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace jackpot::e2e {
namespace {

using KeyboardTest = JackpotTest;

// Sets Num Lock on the test desktop's keyboard for as long as it lives, then
// puts back the state it found.
class NumLockSetting {
public:
    NumLockSetting(XDisplay* display, bool on) : display_(display) {
        mask_ = XkbKeysymToModifiers(display_, XK_Num_Lock);
        if (mask_ == 0) throw std::runtime_error("no modifier carries Num Lock on the test desktop");
        XkbStateRec state{};
        XkbGetState(display_, XkbUseCoreKbd, &state);
        was_on_ = (state.locked_mods & mask_) != 0;
        set(on);
    }
    ~NumLockSetting() { set(was_on_); }
    NumLockSetting(const NumLockSetting&) = delete;
    NumLockSetting& operator=(const NumLockSetting&) = delete;

private:
    void set(bool on) {
        XkbLockModifiers(display_, XkbUseCoreKbd, mask_, on ? mask_ : 0);
        XSync(display_, False);
    }

    XDisplay* display_;
    unsigned mask_ = 0;
    bool was_on_ = false;
};

void press_each(JackpotApp& app, const std::vector<std::string>& keys) {
    for (const auto& key : keys) app.key(key);
}

// Printable characters, each typed as a person types it, Shift included.
struct TypedText {
    const char* name;
    std::string text;
};

void PrintTo(const TypedText& c, std::ostream* out) { *out << c.name; }

class PrintableKeyTest : public JackpotTest, public ::testing::WithParamInterface<TypedText> {};

TEST_P(PrintableKeyTest, ReachesThePromptAsTyped) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    app.type(GetParam().text);
    EXPECT_TRUE(app.wait_for(choice_input(GetParam().text, GetParam().text.size())));
}

INSTANTIATE_TEST_SUITE_P(Characters, PrintableKeyTest,
                         ::testing::Values(TypedText{"LowerCaseLetters", "abcdefghijklmnopqrstuvwxyz"},
                                           TypedText{"CapitalLetters", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
                                           TypedText{"DigitsAndBlanks", "0 1 2 3 4 5 6 7 8 9"},
                                           TypedText{"PunctuationWithoutShift", "`-=[]\\;',./"},
                                           TypedText{"PunctuationWithShift", "~!@#$%^&*()_+{}|:\"<>?"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Characters outside ASCII arrive as their code page 437 byte, or as "?" when
// code page 437 has no such character.
struct ForeignCharacter {
    const char* name;
    std::string utf8;
    int code_page_437;
};

void PrintTo(const ForeignCharacter& c, std::ostream* out) { *out << c.name; }

class ForeignCharacterTest : public JackpotTest, public ::testing::WithParamInterface<ForeignCharacter> {};

// Each character is typed on its key of the test desktop's national keymap,
// between two letters, so that a character that typed nothing shows as the
// two letters side by side.
TEST_P(ForeignCharacterTest, ArrivesAsItsCodePage437Byte) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    app.type("a" + GetParam().utf8 + "b");
    std::string shown = "a?b";
    shown[1] = static_cast<char>(GetParam().code_page_437);
    EXPECT_TRUE(app.wait_for(choice_input(shown, 3)));
}

INSTANTIATE_TEST_SUITE_P(Characters, ForeignCharacterTest,
                         ::testing::Values(ForeignCharacter{"EAcute", "\xc3\xa9", 130},
                                           ForeignCharacter{"NTilde", "\xc3\xb1", 164},
                                           ForeignCharacter{"Pound", "\xc2\xa3", 156},
                                           ForeignCharacter{"Degree", "\xc2\xb0", 248},
                                           ForeignCharacter{"SharpS", "\xc3\x9f", 225},
                                           ForeignCharacter{"EuroSignIsNotInCodePage437", "\xe2\x82\xac", '?'},
                                           ForeignCharacter{"CyrillicZheIsNotInCodePage437", "\xd0\x96", '?'}),
                         [](const auto& info) { return std::string(info.param.name); });

// National characters arrive every time, also right after editing keys and
// one after the other.
TEST_F(KeyboardTest, NationalCharactersArriveAfterEditingKeysAndInARow) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    app.type("abc");
    app.key("Home");
    app.type("x");
    press_each(app, {"End", "Left", "Left", "Delete", "End", "Tab"});
    app.type("a\xc3\xa9!\xc3\xa9\xc3\xa9");
    // "xabc" less its "b", a Tab to column 8 of the text, then a, three e
    // acute (130) and the "!" between them.
    EXPECT_TRUE(app.wait_for(choice_input("xac     a\x82!\x82\x82", 13)));
}

TEST_F(KeyboardTest, KeypadTypesDigitsWithNumLockOn) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    const NumLockSetting num_lock(app.display(), true);
    // The keypad's keys by the names they have without Num Lock: with it on
    // they type their digits and the decimal point.
    press_each(app, {"KP_Home", "KP_Up", "KP_Prior", "KP_Left", "KP_Begin", "KP_Right", "KP_End", "KP_Down", "KP_Next",
                     "KP_Insert", "KP_Delete", "KP_Divide", "KP_Multiply", "KP_Subtract", "KP_Add"});
    EXPECT_TRUE(app.wait_for(choice_input("7894561230./*-+", 15)));
}

TEST_F(KeyboardTest, KeypadMovesAndDeletesWithNumLockOff) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    const NumLockSetting num_lock(app.display(), false);
    app.type("abcd");
    // Keypad 7 is Home, 6 is Right, . is Delete, 1 is End, 4 is Left.
    press_each(app, {"KP_Home", "KP_Right", "KP_Delete", "KP_End", "KP_Left"});
    app.type("x");
    EXPECT_TRUE(app.wait_for(choice_input("acxd", 3)));
}

// Enter on the keypad and Ctrl+Enter end the line as Enter does: the answer is
// rejected and the prompt comes back on the next row.
class LineEndKeyTest : public JackpotTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LineEndKeyTest, EndsTheLine) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    app.type("abc");
    app.key(GetParam());
    EXPECT_TRUE(app.wait_for(choice_asked_again("abc")));
}

INSTANTIATE_TEST_SUITE_P(Keys, LineEndKeyTest, ::testing::Values("KP_Enter", "ctrl+Return"), [](const auto& info) {
    return std::string(info.param) == "KP_Enter" ? "KeypadEnter" : "CtrlEnter";
});

TEST_F(KeyboardTest, AltWithALetterAndF10TypeNothing) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    app.type("a");
    press_each(app, {"alt+b", "alt+x", "alt+shift+y", "F10"});
    app.type("c");
    EXPECT_TRUE(app.wait_for(choice_input("ac", 2)));
}

// Keys without a character arrive as extended codes that the editor passes
// over; the cursor-block keys with Ctrl are not the plain ones (Ctrl+Left is
// no Left), and Ctrl+A and Ctrl+Z type control characters the editor ignores.
TEST_F(KeyboardTest, FunctionKeysAndCtrlCombinationsTypeNothing) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    app.type("ab");
    app.key("Left");
    press_each(app, {"F1",   "F2",        "F3",         "F4",        "F5",       "F6",          "F7",     "F8",
                     "F9",   "F11",       "F12",        "shift+F1",  "ctrl+F1",  "alt+F1",      "Insert", "Prior",
                     "Next", "ctrl+Left", "ctrl+Right", "ctrl+Home", "ctrl+End", "ctrl+Delete", "ctrl+a", "ctrl+z"});
    app.type("x");
    EXPECT_TRUE(app.wait_for(choice_input("axb", 2)));
}

// Ctrl with a letter types its control character: Ctrl+H is Backspace,
// Ctrl+I is Tab and Ctrl+M is Enter.
TEST_F(KeyboardTest, CtrlLettersTypeTheControlCharactersOfTheEditingKeys) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    app.type("abcd");
    app.key("ctrl+h");
    app.key("ctrl+i");
    app.type("x");
    ASSERT_TRUE(app.wait_for(choice_input("abc     x", 9)));

    app.key("ctrl+m");
    EXPECT_TRUE(app.wait_for(choice_asked_again("abc     x")));
}

// Ctrl+[ types the character of Esc, which clears the line; Ctrl with \ and ]
// type control characters the editor passes over.
TEST_F(KeyboardTest, CtrlLeftBracketClearsTheLineAsEscDoes) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    app.type("abcd");
    press_each(app, {"ctrl+backslash", "ctrl+bracketright"});
    app.type("e");
    ASSERT_TRUE(app.wait_for(choice_input("abcde", 5)));
    app.key("ctrl+bracketleft");
    app.type("x");
    EXPECT_TRUE(app.wait_for(choice_input("x", 1)));
}

// Shift+Tab queues a key without a character and then the Tab character:
// the editor inserts blanks as for Tab.
TEST_F(KeyboardTest, ShiftTabInsertsBlanksAsTabDoes) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    app.type("a");
    app.key("shift+Tab");
    app.type("b");
    EXPECT_TRUE(app.wait_for(choice_input("a       b", 9)));
}

// The close box puts the close request into the key queue; the editor takes
// it out and drops it, so the window stays and the text and the cursor are as
// they were.
TEST_F(KeyboardTest, CloseBoxWhileTypingLeavesTheTextAndTheCursorAsTheyWere) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    app.type("ab");
    app.key("Left");
    app.close_box();
    app.type("x");
    EXPECT_TRUE(app.wait_for(choice_input("axb", 2)));
    EXPECT_TRUE(app.running());
}

// A key held down types its character again with each repetition of the
// keyboard's auto-repeat.
TEST_F(KeyboardTest, AHeldKeyRepeats) {
    ASSERT_TRUE(wait_for_choice_screen(app));
    const HeldKeys held(app, "a");
    const auto row_of_as = [](const testing::DecodedScreen& s) {
        const std::string row = s.text(choice_row, choice_input_column, screen_columns);
        const std::size_t count = row.find_first_not_of('a');
        return count >= 3 && count != std::string::npos && row.find_first_not_of(' ', count) == std::string::npos &&
               s.cursor_mark() == CursorPosition{choice_row, choice_input_column + static_cast<int>(count)};
    };
    EXPECT_TRUE(app.wait_for_screen(row_of_as, "three or more a's with the cursor mark after them"));
}

}  // namespace
}  // namespace jackpot::e2e
