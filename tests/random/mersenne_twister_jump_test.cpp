// The jump against the generator run the whole way: from states reached from
// several seeds and many states in, from arbitrary and nearly empty filled
// words, as window sums in every instruction set this processor offers and by
// carry-less multiplication where it offers that; in pieces and abandoned; two
// jumps in a row, a jump in place, jumps on several threads at once, and the
// words after a jump against the standard library's MT19937 stepped over the
// same distance.
#include "random/mersenne_twister_jump.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/cpu_features.h"
#include "random/random_source.h"
#include "support/instruction_sets.h"

namespace jackpot::mt19937 {
namespace {

using testing::instruction_set_name;
using testing::supported_instruction_sets;

// The state `count` regenerations after `state`, one at a time.
State regenerated(State state, int count) {
    for (int i = 0; i < count; ++i) {
        const State used = state;
        regenerate(used, state);
    }
    return state;
}

// The state a seeded source holds once it has handed out `words` words (at
// least one, so that it has regenerated its filled words).
State source_state(double seed, int words) {
    RandomSource source;
    source.seed_random(seed, RandomSource::choice_mersenne_twister);
    for (int i = 0; i < words; ++i) source.next_word();
    return source.snapshot().words;
}

// Filled words of no particular form, regenerated once.
State arbitrary_state(std::uint64_t seed) {
    std::mt19937_64 words(seed);
    State filled;
    for (std::uint32_t& word : filled) word = static_cast<std::uint32_t>(words() >> 17);
    return regenerated(filled, 1);
}

// Filled words with a single bit set, regenerated once: most of the state is
// still zero.
State single_bit_state(int word, int bit) {
    State filled{};
    filled[static_cast<std::size_t>(word)] = std::uint32_t{1} << bit;
    return regenerated(filled, 1);
}

struct Start {
    const char* what;
    State state;
};

std::vector<Start> starts() {
    return {
        {"seed 0, first regenerated state", source_state(0.0, 1)},
        {"seed 5000, third state, mid-way", source_state(5000.0, 2 * 624 + 300)},
        {"seed 4294967295, eighth state, used up", source_state(4'294'967'295.0, 8 * 624)},
        {"seed 123456789, 40000 states in", regenerated(source_state(123'456'789.0, 1), 40'000 - 1)},
        {"arbitrary filled words", arbitrary_state(2024)},
        {"only the top bit of the first filled word", single_bit_state(0, 31)},
        {"only the lowest bit of the last filled word", single_bit_state(623, 0)},
    };
}

// Each way of jumping this processor offers: the window sums in each
// instruction set, and the carry-less product where it is offered. Each jumps
// `multiple` stretches, calling between() now and then.
struct JumpWay {
    std::string name;
    std::function<bool(int multiple, const State& from, State& to, JumpBetween between)> jump;
};

std::vector<JumpWay> jump_ways() {
    std::vector<JumpWay> ways;
    for (InstructionSet set : supported_instruction_sets()) {
        ways.push_back({std::string("window sums, ") + instruction_set_name(set),
                        [set](int multiple, const State& from, State& to, JumpBetween between) {
                            return jump_ahead_by_with(multiple, from, to, set, between);
                        }});
    }
    if (carryless_jump_supported()) ways.push_back({"carry-less product", jump_ahead_carryless_by});
    return ways;
}

TEST(MersenneTwisterJumpTest, EqualsJumpStatesRegenerationsEveryWay) {
    for (const Start& start : starts()) {
        SCOPED_TRACE(start.what);
        const State expected = regenerated(start.state, jump_states);
        for (const JumpWay& way : jump_ways()) {
            SCOPED_TRACE(way.name);
            State jumped{};
            EXPECT_TRUE(way.jump(1, start.state, jumped, never_abandon));
            EXPECT_EQ(jumped, expected);
        }
        // The default: the fastest way.
        State jumped{};
        jump_ahead(start.state, jumped);
        EXPECT_EQ(jumped, expected);
    }
}

// The longer jumps, over 2, 4 and 8 times as many states, every way; in pieces
// of work with between() run after each, and abandoned when it returns true.
TEST(MersenneTwisterJumpTest, LongerJumpsEqualTheirRegenerations) {
    const State start = source_state(9.0, 3 * 624 + 5);
    for (const int multiple : {2, 4, 8}) {
        SCOPED_TRACE(multiple);
        const State expected = regenerated(start, multiple * jump_states);
        for (const JumpWay& way : jump_ways()) {
            SCOPED_TRACE(way.name);
            int pieces = 0;
            State jumped{};
            EXPECT_TRUE(way.jump(multiple, start, jumped, [&pieces] { return ++pieces < 0; }));
            EXPECT_EQ(jumped, expected);
            EXPECT_GT(pieces, 10);
            EXPECT_FALSE(way.jump(multiple, start, jumped, [&pieces] { return ++pieces > 0; }));
        }
        State jumped{};
        EXPECT_TRUE(jump_ahead_by(multiple, start, jumped, never_abandon));
        EXPECT_EQ(jumped, expected);
    }
}

TEST(MersenneTwisterJumpTest, TwoJumpsEqualTwiceTheRegenerations) {
    const State start = source_state(77.0, 5 * 624 + 1);
    State once{};
    State twice{};
    jump_ahead(start, once);
    jump_ahead(once, twice);
    EXPECT_EQ(once, regenerated(start, jump_states));
    EXPECT_EQ(twice, regenerated(start, 2 * jump_states));
}

TEST(MersenneTwisterJumpTest, JumpsInPlace) {
    const State start = source_state(31.0, 624);
    for (const JumpWay& way : jump_ways()) {
        SCOPED_TRACE(way.name);
        State state = start;
        EXPECT_TRUE(way.jump(1, state, state, never_abandon));
        EXPECT_EQ(state, regenerated(start, jump_states));
    }
}

// The tempered words of a source resumed at the jumped state, against the
// standard library's generator loaded with the state before the jump and
// stepped over all the words of the jump: the two stay word for word the same.
TEST(MersenneTwisterJumpTest, WordsAfterTheJumpAreThoseOfStdMt19937SteppedOverTheJump) {
    const State start = source_state(5000.0, 3 * 624 + 10);
    std::stringstream text;
    for (std::uint32_t word : start) text << word << ' ';
    text << state_size;  // the whole state used up
    std::mt19937 reference;
    text >> reference;
    ASSERT_FALSE(text.fail());
    reference.discard(static_cast<unsigned long long>(state_size) * jump_states);

    State jumped{};
    jump_ahead(start, jumped);
    RandomSource source;
    source.resume(jumped, state_size);
    for (int i = 0; i < 2 * state_size; ++i) ASSERT_EQ(source.next_word(), reference()) << "word " << i;
}

// Each thread jumps its own state while the others jump theirs; every result
// is the one a jump alone gives.
TEST(MersenneTwisterJumpTest, ConcurrentJumpsGiveWhatJumpsOneAtATimeGive) {
    constexpr int threads = 4;
    std::vector<State> from;
    std::vector<State> alone(threads);
    for (int t = 0; t < threads; ++t) {
        from.push_back(source_state(1000.0 + t, 624 * (t + 1)));
        jump_ahead(from.back(), alone[static_cast<std::size_t>(t)]);
    }
    std::vector<State> together(threads);
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int repeat = 0; repeat < 3; ++repeat) jump_ahead(from[t], together[t]);
        });
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(together, alone);
}

}  // namespace
}  // namespace jackpot::mt19937
