// next_number, draw_numbers, lucky_dip and the sort of six numbers. Each number
// takes one value of the random source in real arithmetic: v = r × 48 + 1,
// rounded to the nearest integer with ties to even.
#include "search/draw_generator.h"

#include <algorithm>
#include <cmath>

#include "random/random_source.h"

namespace jackpot {

namespace {

// Six numbers in drawing order: each one redrawn while it repeats an earlier one.
void draw_six(RandomSource& source, Draw& slots) {
    slots[0] = next_number(source);
    for (int k = 1; k < 6; ++k) {
        bool repeated;
        do {
            slots[k] = next_number(source);
            repeated = false;
            for (int j = 0; j < k; ++j) {
                if (slots[j] == slots[k]) repeated = true;
            }
        } while (repeated);
    }
}

}  // namespace

std::int32_t next_number(RandomSource& source) {
    const double r = source.next_random(1.0f);
    const double v = r * 48.0 + 1.0;  // exact: 1 + 3y / 2^28
    // rint rounds in the current mode: to nearest, ties to even.
    return static_cast<std::int32_t>(std::rint(v));
}

void draw_numbers(RandomSource& source, Draw& draw) {
    Draw slots;
    draw_six(source, slots);
    draw = slots;
    sort_numbers(draw);
}

Ticket lucky_dip(RandomSource& source) {
    Ticket lucky_pick;
    draw_numbers(source, lucky_pick);
    return lucky_pick;
}

std::int32_t compare_numbers(std::int32_t a, std::int32_t b) {
    if (a < b) return -1;
    if (a > b) return 1;
    return 0;
}

void sort_numbers(Ticket& numbers) {
    std::ranges::sort(numbers, [](std::int32_t a, std::int32_t b) { return compare_numbers(a, b) < 0; });
}

}  // namespace jackpot
