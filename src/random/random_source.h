// The program's pseudo-random source: the 32-bit Mersenne Twister MT19937 with
// its standard regeneration and tempering, whose 624 state words are filled from
// the seed by a linear congruential recurrence (not by the usual MT19937 seeding
// from one word, which gives a different sequence).
//
// next_random hands out one tempered word y at a time as the real y / 2^32. The
// draw search reads the state a block at a time through mt_state, mt_position and
// regenerate(); the word-level helpers below are shared by both paths.
#pragma once

#include <array>
#include <cstdint>

namespace jackpot {

class RandomSource {
public:
    static constexpr int state_size = 624;
    // The only generator choice the program makes: the Mersenne Twister.
    static constexpr std::int32_t choice_mersenne_twister = 3;
    static constexpr std::int32_t no_generator = 0;

    // Replaces the whole state. With the choice 3 the seed, truncated toward zero
    // to a signed 64-bit integer, gives its low 32 bits as the seed word; a seed
    // outside that range (or NaN) gives the seed word 0. Any other choice leaves
    // the source as it is.
    void seed_random(double seed, std::int32_t choice);

    // With the selector 0: the previous result again, the generator untouched.
    // Otherwise the next value y / 2^32 of the generator, from 0 up to but
    // excluding 1. An unseeded source behaves as one seeded with the seed word 0.
    double next_random(float selector);

    // The next tempered 32-bit word; updates last_random like next_random.
    std::uint32_t next_word();

    // Regenerates all 624 words in place and sets mt_position to 0.
    void regenerate();

    // The constants of the standard MT19937 regeneration: the distance to the
    // far word, the masks that split a word and the twist matrix.
    static constexpr int shift_size = 397;
    static constexpr std::uint32_t upper_mask = 0x80000000u;
    static constexpr std::uint32_t lower_mask = 0x7fffffffu;
    static constexpr std::uint32_t twist_matrix = 0x9908b0dfu;

    // One word of the standard MT19937 regeneration, from the word it replaces,
    // the word after it and the far word.
    [[gnu::always_inline]] static constexpr std::uint32_t twist(std::uint32_t current, std::uint32_t next,
                                                                std::uint32_t far) {
        const std::uint32_t y = (current & upper_mask) | (next & lower_mask);
        return far ^ (y >> 1) ^ ((0u - (y & 1u)) & twist_matrix);
    }

    // The masks of the standard MT19937 tempering.
    static constexpr std::uint32_t tempering_mask_b = 0x9d2c5680u;
    static constexpr std::uint32_t tempering_mask_c = 0xefc60000u;

    // The standard MT19937 tempering of one state word.
    static constexpr std::uint32_t temper(std::uint32_t y) {
        y ^= y >> 11;
        y ^= (y << 7) & tempering_mask_b;
        y ^= (y << 15) & tempering_mask_c;
        y ^= y >> 18;
        return y;
    }

    // The real that a word stands for: y × 2^-32, exact in a double.
    static constexpr double word_to_real(std::uint32_t y) { return y * 0x1p-32; }

    // The seed word for a seed: the low 32 bits of the seed truncated toward zero
    // to a signed 64-bit integer (0 for a seed outside that range or NaN).
    static std::uint32_t seed_word(double seed);

    std::int32_t active_generator = no_generator;
    std::array<std::uint32_t, state_size> mt_state{};
    // Index of the next word to temper; 624 means regenerate first.
    std::int32_t mt_position = state_size;
    double last_random = 0.0;

private:
    void fill_state(std::uint32_t seed_word);
};

}  // namespace jackpot
