// translate_key: the key code of a key-down, from the character it types, its
// set-1 scan code, the character it types without modifiers, the modifiers held
// and whether it is one of the extended keys.
//
// Two tables drive it, each row with a plain, Shift, Ctrl and Alt column: the
// main table for scan codes 0 to 88 and the cursor-block table for the extended
// keys that type nothing (the separate cursor block, keypad Enter and keypad /).
// An entry above 255 is the key code of a key without a character,
// extended_key_code(c) for its code character c (keys.h); a smaller entry is a
// character or 0 and never leads to a queued code.
#pragma once

#include <cstdint>

namespace jackpot {

// translate_key:
//   typed     the character (1 to 255, code page 437) the key types with the
//             modifiers now held, or 0 when it types none;
//   scan_code its set-1 scan code;
//   base      the character the key types without modifiers in the current
//             layout, or 0;
//   modifiers Modifier bits (raw_event.h); only Shift, Ctrl and Alt count, and the
//             highest one held chooses the column: Alt, else Ctrl, else Shift;
//   extended  true for the keys sent with the E0 prefix (key_positions.h), the
//             cursor-block keys, keypad Enter and keypad / among them.
// Returns the key code, or 0 when the key-down yields none. Codes from 1 to 255
// are characters, which the window queues from the typed text itself, not from
// the key-down.
std::int32_t translate_key(int typed, int scan_code, int base, std::uint32_t modifiers, bool extended);

}  // namespace jackpot
