// The program's pseudo-random source: the 32-bit Mersenne Twister MT19937
// (mersenne_twister.h), whose 624 state words are filled from the seed by a
// linear congruential recurrence (not by the usual MT19937 seeding from one
// word, which gives a different sequence).
//
// next_random hands out one tempered word y at a time as the real y / 2^32. The
// draw search runs the generator a whole state at a time on its own: it takes a
// snapshot of the source and hands back the state it ends in with resume, so
// that the source goes on as if the search had drawn word by word.
#pragma once

#include <cstdint>

#include "random/mersenne_twister.h"

namespace jackpot {

class RandomSource {
public:
    static constexpr int state_size = mt19937::state_size;
    // The only generator choice the program makes: the Mersenne Twister.
    static constexpr std::int32_t choice_mersenne_twister = 3;

    // The generator's words and the index of the next one to temper; 624 means
    // that the state is used up and is regenerated before the next word.
    struct Snapshot {
        mt19937::State words;
        int position;
    };

    // Unseeded: as if seeded with the seed word 0.
    RandomSource();

    // Replaces the whole state. With the choice 3 the seed, truncated toward zero
    // to a signed 64-bit integer, gives its low 32 bits as the seed word; a seed
    // outside that range (or NaN) gives the seed word 0. Any other choice leaves
    // the source as it is.
    void seed_random(double seed, std::int32_t choice);

    // With the selector 0: the previous result again, the generator untouched.
    // Otherwise the next value y / 2^32 of the generator, from 0 up to but
    // excluding 1.
    double next_random(float selector);

    // The next tempered 32-bit word; the last value becomes its real, as with
    // next_random.
    std::uint32_t next_word();

    Snapshot snapshot() const { return {state_, position_}; }
    // Goes on from `words`, with `position` (0 to 624) the index of the next
    // word to temper. A position past 0 also makes the word before it the last
    // value handed out, as drawing up to it would.
    void resume(const mt19937::State& words, int position);

    // The seed word for a seed: the low 32 bits of the seed truncated toward zero
    // to a signed 64-bit integer (0 for a seed outside that range or NaN).
    static std::uint32_t seed_word(double seed);

private:
    void fill_state(std::uint32_t seed_word);

    mt19937::State state_;
    int position_ = state_size;
    double last_random_ = 0.0;
};

}  // namespace jackpot
