// The 32-bit Mersenne Twister MT19937, word by word: its state, the standard
// regeneration of all 624 words, the tempering of one word, and the real that a
// word stands for. The random source (random_source.h) hands out its words one
// at a time; the draw search (search/draw_search.h) makes whole states at
// once from the same recurrence.
#pragma once

#include <array>
#include <cstdint>

namespace jackpot::mt19937 {

inline constexpr int state_size = 624;
// The distance to the far word of the recurrence.
inline constexpr int shift_size = 397;
// From here on the far word of a regenerated state is a new one (i - 227).
inline constexpr int split = state_size - shift_size;

using State = std::array<std::uint32_t, state_size>;

// The masks that split a word and the twist matrix of the recurrence.
inline constexpr std::uint32_t upper_mask = 0x80000000u;
inline constexpr std::uint32_t lower_mask = 0x7fffffffu;
inline constexpr std::uint32_t twist_matrix = 0x9908b0dfu;

// The masks of the tempering.
inline constexpr std::uint32_t tempering_mask_b = 0x9d2c5680u;
inline constexpr std::uint32_t tempering_mask_c = 0xefc60000u;

// One word of the regeneration, from the word it replaces, the word after it
// and the far word.
[[gnu::always_inline]] constexpr std::uint32_t twist(std::uint32_t current, std::uint32_t next, std::uint32_t far) {
    const std::uint32_t y = (current & upper_mask) | (next & lower_mask);
    return far ^ (y >> 1) ^ ((0u - (y & 1u)) & twist_matrix);
}

// The tempering of one state word: the generator's output for it.
constexpr std::uint32_t temper(std::uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & tempering_mask_b;
    y ^= (y << 15) & tempering_mask_c;
    y ^= y >> 18;
    return y;
}

// The real that a word stands for: y × 2^-32, exact in a double.
constexpr double word_to_real(std::uint32_t y) { return y * 0x1p-32; }

// The regeneration of `from` into `to`, the state after it: each word from the
// old words and, past the split, the new far word. Inlined into every caller,
// so that each instruction set's build of a caller vectorises it its own way.
[[gnu::always_inline]] inline void regenerate_into(const std::uint32_t* __restrict from, std::uint32_t* __restrict to) {
    for (int i = 0; i < split; ++i) to[i] = twist(from[i], from[i + 1], from[i + shift_size]);
    for (int i = split; i < state_size - 1; ++i) to[i] = twist(from[i], from[i + 1], to[i - split]);
    to[state_size - 1] = twist(from[state_size - 1], to[0], to[shift_size - 1]);
}

// The same regeneration in the widest instruction set the processor offers.
void regenerate(const State& from, State& to);

}  // namespace jackpot::mt19937
