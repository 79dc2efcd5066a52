// The Mersenne Twister behind next_random: the linear congruential state fill of
// seed_random, the regeneration of all 624 words, and the tempered words handed
// out one at a time.
#include "random/random_source.h"

#include "random/cpu_features.h"

namespace jackpot {

namespace {

constexpr int shift_size = RandomSource::shift_size;

// The standard MT19937 regeneration, split into the two ranges where the far word
// is an old one (i + 397) and where it is already new (i - 227), so that each loop
// runs in wide vector steps.
[[gnu::always_inline]] inline void regenerate_words(std::uint32_t* mt) {
    constexpr int n = RandomSource::state_size;
    constexpr int split = n - shift_size;  // 227
    for (int i = 0; i < split; ++i) mt[i] = RandomSource::twist(mt[i], mt[i + 1], mt[i + shift_size]);
    for (int i = split; i < n - 1; ++i) mt[i] = RandomSource::twist(mt[i], mt[i + 1], mt[i - split]);
    mt[n - 1] = RandomSource::twist(mt[n - 1], mt[0], mt[shift_size - 1]);
}

// The same regeneration built for three instruction sets; the widest one the
// processor has is chosen on first use.
void regenerate_baseline(std::uint32_t* mt) { regenerate_words(mt); }
__attribute__((target("avx2"))) void regenerate_avx2(std::uint32_t* mt) { regenerate_words(mt); }
__attribute__((target("avx512f"))) void regenerate_avx512(std::uint32_t* mt) { regenerate_words(mt); }

using RegenerateFunction = void (*)(std::uint32_t*);

RegenerateFunction choose_regenerate() {
    if (cpu_has_avx512()) return regenerate_avx512;
    if (cpu_has_avx2()) return regenerate_avx2;
    return regenerate_baseline;
}

void regenerate_state(std::uint32_t* mt) {
    static const RegenerateFunction regenerate = choose_regenerate();
    regenerate(mt);
}

}  // namespace

std::uint32_t RandomSource::seed_word(double seed) {
    // Truncation toward zero to 64 bits; the range test keeps the conversion
    // defined (NaN fails both comparisons).
    if (!(seed >= -0x1p63 && seed < 0x1p63)) return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(seed)));
}

void RandomSource::fill_state(std::uint32_t word) {
    mt_state[0] = word;
    for (int i = 1; i < state_size; ++i) mt_state[i] = mt_state[i - 1] * 1664525u + 1013904223u;
    mt_position = state_size;
}

void RandomSource::seed_random(double seed, std::int32_t choice) {
    if (choice != choice_mersenne_twister) return;
    fill_state(seed_word(seed));
    active_generator = choice_mersenne_twister;
}

void RandomSource::regenerate() {
    if (active_generator != choice_mersenne_twister) {
        fill_state(0);
        active_generator = choice_mersenne_twister;
    }
    regenerate_state(mt_state.data());
    mt_position = 0;
}

std::uint32_t RandomSource::next_word() {
    if (mt_position >= state_size) regenerate();
    const std::uint32_t y = temper(mt_state[mt_position]);
    ++mt_position;
    last_random = word_to_real(y);
    return y;
}

double RandomSource::next_random(float selector) {
    if (selector == 0.0f) return last_random;
    next_word();
    return last_random;
}

}  // namespace jackpot
