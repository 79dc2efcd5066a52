// The two number formats of the screen: integers in the sign-space form
// (print_int) and single-precision reals through a pattern of "#" positions and a
// point (print_fixed).
//
// format_int and format_fixed are pure and build the text; print_int and
// print_fixed hand that text, in one piece, to write_text at the cursor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace jackpot {

class Screen;

// print_int flags: a blank after the number, and the line ended after it; 0
// for neither.
inline constexpr int int_flags_none = 0;
inline constexpr int int_flag_end_line = 1;
inline constexpr int int_flag_end_line_alt = 4;
inline constexpr int int_flag_trailing_blank = 16;
// print_fixed flags: the line ended after the field; 0 for that not.
inline constexpr int fixed_flags_none = 0;
inline constexpr int fixed_flag_end_line = 1;

// The value as "% d" writes it (a blank before zero or a positive value, "-"
// before a negative one), then a blank with flag 16, then "\r\n" with flag 1 or 4.
std::string format_int(std::int32_t value, int flags);

// The exact value of the 32-bit float through the pattern: rounded half away from
// zero to the pattern's decimals, right-aligned in its integer positions; marked
// with a leading "%" and widened by up to three digits, or put in exponent form,
// when it does not fit. Text before and after the pattern's field is kept as it
// stands.
std::string format_fixed(std::string_view pattern, float value);

void print_int(Screen& screen, std::int32_t value, int flags);
void print_fixed(Screen& screen, std::string_view pattern, float value, int flags);

}  // namespace jackpot
