// Random sources whose next generator words are chosen by the test, and the
// words where the number mapping steps, for cases at exact words.
#pragma once

#include <cstdint>
#include <vector>

#include "random/random_source.h"
#include "search/draw_generator.h"

namespace jackpot::testing {

// The state word that tempers to y (the tempering steps undone in reverse).
inline std::uint32_t untemper(std::uint32_t y) {
    y ^= y >> 18;
    y ^= (y << 15) & mt19937::tempering_mask_c;
    std::uint32_t x = y;
    for (int i = 0; i < 5; ++i) x = y ^ ((x << 7) & mt19937::tempering_mask_b);
    y = x;
    for (int i = 0; i < 3; ++i) x = y ^ (x >> 11);
    return x;
}

// The state after `state`, by the generator's regeneration.
inline mt19937::State regenerated(const mt19937::State& state) {
    mt19937::State next;
    mt19937::regenerate(state, next);
    return next;
}

// The state regenerated from the one `seed` fills, with its first words
// changed so that they temper to exactly `words`.
inline mt19937::State state_giving(const std::vector<std::uint32_t>& words, double seed = 0.0) {
    RandomSource source;
    source.seed_random(seed, 3);
    mt19937::State state = regenerated(source.snapshot().words);
    for (std::size_t i = 0; i < words.size(); ++i) state[i] = untemper(words[i]);
    return state;
}

// A source whose next words are exactly `words`, then those of the state
// state_giving makes.
inline RandomSource source_giving(const std::vector<std::uint32_t>& words, double seed = 0.0) {
    RandomSource source;
    source.resume(state_giving(words, seed), 0);
    return source;
}

// The first word that gives a number of at least `number`, found by bisection;
// valid once the mapping is known never to decrease.
inline std::uint64_t first_word_reaching(std::int32_t number) {
    std::uint64_t low = 0;
    std::uint64_t high = 1ull << 32;
    while (low < high) {
        const std::uint64_t middle = (low + high) / 2;
        if (number_for_word(static_cast<std::uint32_t>(middle)) >= number) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

}  // namespace jackpot::testing
