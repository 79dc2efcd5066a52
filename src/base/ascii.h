// Letter case in ASCII, the only case the program folds: "A" to "Z" and "a" to
// "z". Every other character, the letters of code page 437 above 127 among
// them, has no case here.
#pragma once

namespace jackpot::ascii {

constexpr bool is_upper(int c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(int c) { return c >= 'a' && c <= 'z'; }

// c with an upper-case letter made lower-case; any other c as it is.
constexpr int to_lower(int c) { return is_upper(c) ? c - 'A' + 'a' : c; }

// Whether a and b are the same character but for the case of a letter.
constexpr bool same_letter(int a, int b) { return to_lower(a) == to_lower(b); }

}  // namespace jackpot::ascii
