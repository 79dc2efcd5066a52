// The random source: the linear congruential state fill of seed_random and the
// tempered words handed out one at a time, the state regenerated when used up.
#include "random/random_source.h"

namespace jackpot {

RandomSource::RandomSource() { fill_state(0); }

std::uint32_t RandomSource::seed_word(double seed) {
    // Truncation toward zero to 64 bits; the range test keeps the conversion
    // defined (NaN fails both comparisons).
    if (!(seed >= -0x1p63 && seed < 0x1p63)) return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(seed)));
}

void RandomSource::fill_state(std::uint32_t word) {
    state_[0] = word;
    for (int i = 1; i < state_size; ++i) state_[i] = state_[i - 1] * 1664525u + 1013904223u;
    position_ = state_size;
}

void RandomSource::seed_random(double seed, std::int32_t choice) {
    if (choice != choice_mersenne_twister) return;
    fill_state(seed_word(seed));
}

std::uint32_t RandomSource::next_word() {
    if (position_ >= state_size) {
        const mt19937::State used = state_;
        mt19937::regenerate(used, state_);
        position_ = 0;
    }
    const std::uint32_t y = mt19937::temper(state_[position_]);
    ++position_;
    last_random_ = mt19937::word_to_real(y);
    return y;
}

double RandomSource::next_random(float selector) {
    if (selector == 0.0f) return last_random_;
    next_word();
    return last_random_;
}

void RandomSource::resume(const mt19937::State& words, int position) {
    state_ = words;
    position_ = position;
    if (position > 0) last_random_ = mt19937::word_to_real(mt19937::temper(words[position - 1]));
}

}  // namespace jackpot
