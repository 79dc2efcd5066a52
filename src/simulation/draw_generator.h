// The draw generator: lottery numbers from the random source, six different ones
// at a time for a Draw or the Lucky Dip pick, and the ascending sort of six
// numbers.
//
// A number is r × 48 + 1 rounded to the nearest integer with ties to even, r being
// the source's next real y / 2^32; so 1 and 49 come up half as often as the
// others. A number that repeats an earlier one of the same six is drawn again.
#pragma once

#include <cstdint>

#include "simulation/ticket.h"

namespace jackpot {

class RandomSource;

// The number for one generator word y: 1 + 3y / 2^28 rounded half to even,
// computed in integers (the same value as the real arithmetic above).
constexpr std::int32_t number_for_word(std::uint32_t y) {
    // floor((3y + 2^27) / 2^28) without leaving 32 bits: with y = 4h + b,
    // it is floor((3h + 2^25 + floor(3b / 4)) / 2^26).
    const std::uint32_t h = y >> 2;
    const std::uint32_t b = y & 3u;
    const std::uint32_t rounded_up = ((3u * h + (1u << 25) + ((3u * b) >> 2)) >> 26) + 1u;
    // An exact half (the low 28 bits of y are 2^27) goes to the even neighbour.
    const bool exact_half = (y & 0x0fffffffu) == 0x08000000u;
    return static_cast<std::int32_t>(exact_half ? (rounded_up & ~1u) : rounded_up);
}

// One number from 1 to 49; takes exactly one value of the source.
std::int32_t next_number(RandomSource& source);

// Six different numbers in ascending order into draw; takes six or more values.
void draw_numbers(RandomSource& source, Draw& draw);

// Fills the caller's lucky_pick by the same method as draw_numbers.
void lucky_dip(RandomSource& source, Ticket& lucky_pick);

// -1 if a < b, +1 if a > b, 0 if equal.
std::int32_t compare_numbers(std::int32_t a, std::int32_t b);

// Ascending order in place, by compare_numbers.
void sort_numbers(std::array<std::int32_t, 6>& numbers);

}  // namespace jackpot
