// Key codes as the tests know them, in their own words: what the keyboard
// queues for a key and what the line editor acts on. Nothing here is read from
// the program, so that a wrong key code in the program fails the tests that
// expect it.
//
// A key code is 0 for no key, 1 to 255 for a character in code page 437, and
// c * 256 + 255 for a key without a character whose code character is c; its
// key string is then byte 255 followed by c.
#pragma once

#include <cstdint>

namespace jackpot::testing {

constexpr std::int32_t extended_key(int code_character) { return code_character * 256 + 255; }

namespace expected_key {
inline constexpr std::int32_t backspace = 8;
inline constexpr std::int32_t tab = 9;
inline constexpr std::int32_t ctrl_enter = 10;
inline constexpr std::int32_t enter = 13;
inline constexpr std::int32_t escape = 27;
inline constexpr std::int32_t home = extended_key('G');
inline constexpr std::int32_t up = extended_key('H');
inline constexpr std::int32_t page_up = extended_key('I');
inline constexpr std::int32_t left = extended_key('K');
inline constexpr std::int32_t right = extended_key('M');
inline constexpr std::int32_t end = extended_key('O');
inline constexpr std::int32_t down = extended_key('P');
inline constexpr std::int32_t page_down = extended_key('Q');
inline constexpr std::int32_t insert = extended_key('R');
inline constexpr std::int32_t delete_key = extended_key('S');
inline constexpr std::int32_t f1 = extended_key(';');
// The close request: the close box, or Ctrl+Alt+F4.
inline constexpr std::int32_t close_request = 27647;
static_assert(close_request == extended_key('k'));
}  // namespace expected_key

// The close request's key string.
inline constexpr char close_request_keys[] =
    "\xff"
    "k";

}  // namespace jackpot::testing
