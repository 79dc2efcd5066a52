// The national characters the tests type, and the keys that type them on the
// test desktop's keyboard. A national keyboard has such characters on keys of
// its own; the test desktop gets the same: each character is put on an unused
// key of the keymap once, when the desktop starts and before any program under
// test starts, so the program reads a keymap that holds them from its first
// moment. The tests then press those keys. (Typing a character the keymap
// lacks through a tool that maps a key for each keystroke and maps it back at
// once races the program's reading of the keymap, and loses characters.)
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "x_queries.h"

namespace jackpot::e2e {

struct NationalKey {
    char32_t character;       // the Unicode character the key types
    const char* keysym_name;  // its keysym, by the name xdotool and Xlib know
};

// Every national character the tests type.
const std::vector<NationalKey>& national_keys();

// Puts every national character on an unused key of the keyboard of the
// display. Throws std::runtime_error, naming the cause, when the keymap has
// too few unused keys or refuses the change.
void map_national_keys(XDisplay* display);

// The keysym name of the key that types `character`; std::nullopt when the
// tests have no key for it.
std::optional<std::string> national_key_name(char32_t character);

}  // namespace jackpot::e2e
