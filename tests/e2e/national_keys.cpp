// Maps the national characters onto the free keycodes at the top of the test
// desktop's keymap, one character per key, at the key's first level.
#include "national_keys.h"

#include <stdexcept>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace jackpot::e2e {

const std::vector<NationalKey>& national_keys() {
    // clang-format off
    static const std::vector<NationalKey> keys = {
        {U'\u00e9', "eacute"},       {U'\u00f1', "ntilde"}, {U'\u00a3', "sterling"},
        {U'\u00b0', "degree"},       {U'\u00df', "ssharp"}, {U'\u20ac', "EuroSign"},
        {U'\u0416', "Cyrillic_ZHE"},
    };
    // clang-format on
    return keys;
}

void map_national_keys(XDisplay* display) {
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    int per_keycode = 0;
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &per_keycode);
    if (map == nullptr) throw std::runtime_error("cannot read the test desktop's keymap");
    std::vector<int> unused;
    for (int code = last; code >= first && unused.size() < national_keys().size(); --code) {
        bool empty = true;
        for (int level = 0; level < per_keycode; ++level) {
            if (map[(code - first) * per_keycode + level] != NoSymbol) empty = false;
        }
        if (empty) unused.push_back(code);
    }
    XFree(map);
    if (unused.size() < national_keys().size()) {
        throw std::runtime_error("the test desktop's keymap has " + std::to_string(unused.size()) +
                                 " unused keys, too few for the " + std::to_string(national_keys().size()) +
                                 " national characters");
    }
    for (std::size_t i = 0; i < national_keys().size(); ++i) {
        const char* name = national_keys()[i].keysym_name;
        KeySym symbol = XStringToKeysym(name);
        if (symbol == NoSymbol) throw std::runtime_error(std::string("Xlib knows no keysym ") + name);
        XChangeKeyboardMapping(display, unused[i], 1, &symbol, 1);
    }
    XSync(display, False);
    // Read the keymap back from the server: every character has its key now
    // (at some level of it: the server may give a capital letter its small
    // one at the first level, as a keyboard has them).
    for (std::size_t i = 0; i < national_keys().size(); ++i) {
        int count = 0;
        KeySym* got = XGetKeyboardMapping(display, static_cast<KeyCode>(unused[i]), 1, &count);
        const KeySym wanted = XStringToKeysym(national_keys()[i].keysym_name);
        bool taken = false;
        for (int level = 0; got != nullptr && level < count; ++level) taken = taken || got[level] == wanted;
        if (got != nullptr) XFree(got);
        if (!taken) {
            throw std::runtime_error(std::string("the keymap did not take the key for ") +
                                     national_keys()[i].keysym_name);
        }
    }
}

std::optional<std::string> national_key_name(char32_t character) {
    for (const NationalKey& key : national_keys()) {
        if (key.character == character) return std::string(key.keysym_name);
    }
    return std::nullopt;
}

}  // namespace jackpot::e2e
