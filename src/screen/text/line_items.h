// Items of a typed line, and the string helpers that judge answers.
//
// read_line (line_input.h) keeps what the user typed as an InputLine; the item
// readers then take its items from left to right: next_item cuts the next item
// (blanks, commas, double quotes), read_text_item keeps it as text and read_int
// turns it into a 32-bit integer through text_to_int or text_to_real. Every
// byte 0 to 255 is an ordinary character here. Pure functions: no screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace jackpot {

// The last line typed at a prompt and the 0-based index of its next unread byte.
struct InputLine {
    std::string text;
    std::size_t position = 0;
};

// Longest items: a longer item is cut and the rest of the line stays unread.
inline constexpr std::size_t text_item_limit = 4096;
inline constexpr std::size_t number_item_limit = 67;

struct Item {
    std::string text;
    // Set when the item holds ".", "e" or "E", or in number mode "d" or "D"
    // (and no "&" before them): read_int then reads it as a real number.
    bool looks_real = false;
};

// Cuts the next item from line at its read position and advances the position
// past it (and past a comma or line end that closes it). In text mode blanks
// inside an item are kept; in number mode a blank outside quotes ends it.
Item next_item(InputLine& line, std::size_t max_length, bool text_mode);

// The next item as text, possibly empty.
std::string read_text_item(InputLine& line);
// The next item as a number; an item that is no number reads as 0.
std::int32_t read_int(InputLine& line);

// Decimal with an optional sign (wrapping modulo 2^32 into the signed range,
// saturating at 4294967295), or "&H", "&O", "&B" and "&" radix forms.
std::int32_t text_to_int(std::string_view text);
// The longest leading decimal real ("d" and "D" count as "e" and "E"), as the
// nearest double; 0 when there is none; infinite when too large.
double text_to_real(std::string_view text);
// Rounds to the nearest integer, ties to the even one; a value outside the
// signed 32-bit range (infinite or NaN included) gives -2147483648.
std::int32_t round_to_int(double value);

// "A" to "Z" become "a" to "z"; every other byte stays as it is.
std::string to_lower(std::string_view text);
// Byte-wise comparison as unsigned values, then by length: -1, 0 or 1. Gives 0
// only for the same length and the same bytes.
int compare_strings(std::string_view a, std::string_view b);

}  // namespace jackpot
