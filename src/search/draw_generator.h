// The draw generator: lottery numbers from the random source, six different ones
// at a time for a Draw or the Lucky Dip pick, and the ascending sort of six
// numbers.
//
// A number is r × 48 + 1 rounded to the nearest integer with ties to even, r being
// the source's next real y / 2^32; so 1 and 49 come up half as often as the
// others. A number that repeats an earlier one of the same six is drawn again.
#pragma once

#include <cstdint>

#include "search/ticket.h"

namespace jackpot {

class RandomSource;

// The number for one generator word y: 1 + 3y / 2^28 rounded half to even,
// computed in integers (the same value as the real arithmetic of next_number).
constexpr std::int32_t number_for_word(std::uint32_t y) {
    // Rounded half up: floor((3y + 2^27) / 2^28) + 1, which stays within 32 bits
    // as floor((floor(3y / 4) + 2^25) / 2^26) + 1, with floor(3y / 4) = y - ceil(y / 4).
    const std::uint32_t three_quarters = y - (y >> 2) - ((y & 3u) != 0 ? 1u : 0u);
    const std::uint32_t rounded_up = (three_quarters + (1u << 25) + (1u << 26)) >> 26;
    // The exact halves are the odd multiples of 2^27; half of them have an odd
    // upper neighbour (the low 29 bits of y are 2^27) and go down to the even one.
    return static_cast<std::int32_t>(rounded_up - ((y & 0x1fffffffu) == 0x08000000u ? 1u : 0u));
}

// One number from 1 to 49; takes exactly one value of the source.
std::int32_t next_number(RandomSource& source);

// Six different numbers in ascending order into draw; takes six or more values.
void draw_numbers(RandomSource& source, Draw& draw);

// The random pick, made by the same method as draw_numbers: the caller keeps it
// as its lucky_pick.
Ticket lucky_dip(RandomSource& source);

// -1 if a < b, +1 if a > b, 0 if equal.
std::int32_t compare_numbers(std::int32_t a, std::int32_t b);

// Ascending order in place, by compare_numbers.
void sort_numbers(Ticket& numbers);

}  // namespace jackpot
