// The keys the tests press on KWin's fake input for what they type: each
// character on its key of a US keyboard, shift held around the characters that
// need it, and keys named as X names them with their modifiers around them.
// The codes are those of the Linux input layer (linux/input-event-codes.h).
#include "kwin_fake_input.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace jackpot::e2e {

// For GoogleTest's messages: "16 down".
void PrintTo(const FakeKey& key, std::ostream* out) { *out << key.code << (key.pressed ? " down" : " up"); }

namespace {

FakeKey down(std::uint32_t code) { return {code, true}; }
FakeKey up(std::uint32_t code) { return {code, false}; }

struct TextCase {
    std::string text;
    std::vector<FakeKey> keys;
};

void PrintTo(const TextCase& typed, std::ostream* out) { *out << '"' << typed.text << '"'; }

class WaylandKwinFakeKeysForTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(WaylandKwinFakeKeysForTextTest, PressesEachCharactersKeyWithShiftAroundThoseThatNeedIt) {
    EXPECT_EQ(fake_keys_for_text(GetParam().text), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    WaylandCharacters, WaylandKwinFakeKeysForTextTest,
    ::testing::Values(
        TextCase{"q", {down(KEY_Q), up(KEY_Q)}},
        TextCase{"Q", {down(KEY_LEFTSHIFT), down(KEY_Q), up(KEY_Q), up(KEY_LEFTSHIFT)}},
        TextCase{"n7", {down(KEY_N), up(KEY_N), down(KEY_7), up(KEY_7)}},
        TextCase{" -", {down(KEY_SPACE), up(KEY_SPACE), down(KEY_MINUS), up(KEY_MINUS)}},
        TextCase{"!", {down(KEY_LEFTSHIFT), down(KEY_1), up(KEY_1), up(KEY_LEFTSHIFT)}},
        TextCase{"_", {down(KEY_LEFTSHIFT), down(KEY_MINUS), up(KEY_MINUS), up(KEY_LEFTSHIFT)}},
        TextCase{"'\"", {down(KEY_APOSTROPHE), up(KEY_APOSTROPHE), down(KEY_LEFTSHIFT), down(KEY_APOSTROPHE),
                         up(KEY_APOSTROPHE), up(KEY_LEFTSHIFT)}},
        TextCase{"", {}}));

struct NamesCase {
    std::string names;
    bool press;
    bool release;
    std::vector<FakeKey> keys;
};

void PrintTo(const NamesCase& keys, std::ostream* out) {
    *out << keys.names << (keys.press ? " pressed" : "") << (keys.release ? " let go" : "");
}

class WaylandKwinFakeKeysForNamesTest : public ::testing::TestWithParam<NamesCase> {};

TEST_P(WaylandKwinFakeKeysForNamesTest, PressesTheModifiersFirstAndLetsThemGoLast) {
    const NamesCase& names = GetParam();
    EXPECT_EQ(fake_keys_for_names(names.names, names.press, names.release), names.keys);
}

INSTANTIATE_TEST_SUITE_P(
    WaylandKeys, WaylandKwinFakeKeysForNamesTest,
    ::testing::Values(
        NamesCase{"Return", true, true, {down(KEY_ENTER), up(KEY_ENTER)}},
        NamesCase{"BackSpace", true, true, {down(KEY_BACKSPACE), up(KEY_BACKSPACE)}},
        NamesCase{"q", true, true, {down(KEY_Q), up(KEY_Q)}},
        NamesCase{"shift+q", true, true, {down(KEY_LEFTSHIFT), down(KEY_Q), up(KEY_Q), up(KEY_LEFTSHIFT)}},
        NamesCase{"ctrl+alt+Delete",
                  true,
                  true,
                  {down(KEY_LEFTCTRL), down(KEY_LEFTALT), down(KEY_DELETE), up(KEY_DELETE), up(KEY_LEFTALT),
                   up(KEY_LEFTCTRL)}},
        NamesCase{"shift+q", true, false, {down(KEY_LEFTSHIFT), down(KEY_Q)}},
        NamesCase{"shift+q", false, true, {up(KEY_Q), up(KEY_LEFTSHIFT)}}));

TEST(WaylandKwinFakeKeysTest, ACharacterOrANameWithoutAKeyOfAUsKeyboardIsRefused) {
    EXPECT_THROW(fake_keys_for_text("\xc3\xa9"), std::invalid_argument);  // é in UTF-8
    EXPECT_THROW(fake_keys_for_text("\n"), std::invalid_argument);
    EXPECT_THROW(fake_keys_for_names("eacute"), std::invalid_argument);
    EXPECT_THROW(fake_keys_for_names("hyper+q"), std::invalid_argument);
    // A capital names no key of its own: it is shift and the letter's key.
    EXPECT_THROW(fake_keys_for_names("Q"), std::invalid_argument);
}

}  // namespace
}  // namespace jackpot::e2e
