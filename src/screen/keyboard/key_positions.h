// From key positions to set-1 scan codes.
//
// The platform names a key by its position (HidKey, keys.h); the key queue and
// the held-key table speak in the set-1 scan codes of a PC keyboard, with the
// extended flag that marks the keys of the separate cursor block, keypad Enter,
// keypad /, right Ctrl, right Alt, the Windows keys and the menu key.
#pragma once

#include "base/keys.h"

namespace jackpot {

struct ScanCode {
    int code = 0;           // set-1 scan code 1 to 127, 0 for a key without one
    bool extended = false;  // sent with the E0 prefix
};

// The set-1 scan code of a key position; a position without one gives code 0.
ScanCode scan_code_of(HidKey key);

}  // namespace jackpot
