// The random source against known values of its sequence, the seed word rules,
// the selector 0, and an independent check of regeneration and tempering through
// std::mt19937 loaded with the same filled state.
#include "random/random_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

namespace jackpot {
namespace {

// Seeds with the Mersenne Twister choice and collects the first `count` words in order. With the
// 700 words used below, the comparison runs past the first block of 624 words, so a second
// regeneration is covered as well.
std::vector<std::uint32_t> first_words(double seed, int count) {
    RandomSource source;
    source.seed_random(seed, RandomSource::choice_mersenne_twister);
    std::vector<std::uint32_t> words;
    for (int i = 0; i < count; ++i) words.push_back(source.next_word());
    return words;
}

// Each word w must come back from next_random as w / 2^32, a value in [0, 1). Right after each
// draw, the selector 0.0 must return the same value again.
TEST(RandomSourceTest, KnownFirstValuesForSeedZeroAndFiveThousand) {
    struct Case {
        double seed;
        std::uint32_t words[3];
    };
    const Case cases[] = {
        {0.0, {1'417'766'733u, 1'413'209'507u, 2'286'996'103u}},
        {5000.0, {4'128'684'532u, 2'178'732'323u, 3'474'448'926u}},
    };
    for (const Case& c : cases) {
        RandomSource source;
        source.seed_random(c.seed, 3);
        for (std::uint32_t word : c.words) {
            const double r = source.next_random(1.0f);
            // The comparison is exact, not within a tolerance: a 32-bit word divided by
            // 4294967296.0 (2^32) is exactly representable as a double.
            EXPECT_EQ(r, word / 4294967296.0) << "seed " << c.seed;
            EXPECT_EQ(source.next_random(0.0f), r);
        }
    }
}

// After seeding, position is 624, so no filled word counts as unused and the first draw
// regenerates. Word 0 is the seed word itself. Each later word is the one before it times the
// multiplier plus the increment, with uint32_t arithmetic wrapping modulo 2^32.
TEST(RandomSourceTest, SeedingFillsTheStateByTheLinearCongruentialRecurrence) {
    RandomSource source;
    source.seed_random(5000.0, 3);
    const RandomSource::Snapshot state = source.snapshot();
    EXPECT_EQ(state.position, 624);
    EXPECT_EQ(state.words[0], 5000u);
    EXPECT_EQ(state.words[1], 5000u * 1664525u + 1013904223u);
    std::uint32_t word = 5000u;
    // This loop takes 623 steps from word 0, which lands on word 623.
    for (int i = 1; i < 624; ++i) word = word * 1664525u + 1013904223u;
    EXPECT_EQ(state.words[623], word);
}

// The loop makes 623 draws and the first check is the 624th, which leaves the first block used up
// at position 624. The 625th draw must regenerate again and leave position 1.
TEST(RandomSourceTest, The625thValueComesFromASecondRegeneration) {
    RandomSource source;
    source.seed_random(0.0, 3);
    for (int i = 0; i < 623; ++i) source.next_random(1.0f);
    EXPECT_EQ(source.next_random(1.0f), 750'487'635u / 4294967296.0);
    EXPECT_EQ(source.snapshot().position, 624);
    EXPECT_EQ(source.next_random(1.0f), 1'968'666'426u / 4294967296.0);
    EXPECT_EQ(source.snapshot().position, 1);
}

TEST(RandomSourceTest, SeedsWithTheSameSeedWordGiveTheSameSequence) {
    struct Pair {
        double a;
        double b;
    };
    // Each pair differs as a double but must give the same seed word. The seed is truncated toward
    // zero and only its low 32 bits are kept. For example, 5,000,000,000 − 4,294,967,296 =
    // 705,032,704, and -1.5 truncates to -1, whose low 32 bits read as 4,294,967,295.
    const Pair pairs[] = {
        {5'000'000'000.0, 705'032'704.0},  // equal modulo 2^32
        {0.0, 0.75},                       // truncated toward zero
        {-0.75, 0.0},
        {-1.0, 4'294'967'295.0},  // -1 keeps its low 32 bits
        {-1.5, 4'294'967'295.0},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(first_words(p.a, 700), first_words(p.b, 700)) << p.a << " and " << p.b;
    }
    // Adjacent seed words must differ, so the equalities above cannot pass by every seed giving
    // one sequence.
    EXPECT_NE(first_words(5000.0, 10), first_words(5001.0, 10));
}

// 2^63, ±1e300 and NaN give 0. -2^63 also gives 0, since its low 32 bits are zero. 2^52 + 2^33 + 7
// gives 7, because 2^52 and 2^33 are both multiples of 2^32.
TEST(RandomSourceTest, SeedWordOfSeedsOutsideTheSignedRangeIsZero) {
    EXPECT_EQ(RandomSource::seed_word(0x1p63), 0u);
    EXPECT_EQ(RandomSource::seed_word(1e300), 0u);
    EXPECT_EQ(RandomSource::seed_word(-1e300), 0u);
    EXPECT_EQ(RandomSource::seed_word(std::numeric_limits<double>::quiet_NaN()), 0u);
    EXPECT_EQ(RandomSource::seed_word(-0x1p63), 0u);
    EXPECT_EQ(RandomSource::seed_word(0x1p52 + 0x1p33 + 7.0), 7u);
}

TEST(RandomSourceTest, SelectorZeroRepeatsTheLastValueWithoutAdvancing) {
    RandomSource source;
    source.seed_random(0.0, 3);
    const double first = source.next_random(1.0f);
    EXPECT_EQ(source.next_random(0.0f), first);
    EXPECT_EQ(source.next_random(0.0f), first);
    EXPECT_EQ(source.next_random(1.0f), 1'413'209'507u / 4294967296.0);
    EXPECT_EQ(source.next_random(0.0f), 1'413'209'507u / 4294967296.0);
    // Any selector other than 0 advances.
    EXPECT_EQ(source.next_random(-2.5f), 2'286'996'103u / 4294967296.0);
}

// The 1000 earlier draws pass a regeneration and leave the source mid-block. Getting seed 0's
// first word shows that reseeding reset both the words and the position.
TEST(RandomSourceTest, ReseedingReplacesTheWholeState) {
    RandomSource source;
    source.seed_random(5000.0, 3);
    for (int i = 0; i < 1000; ++i) source.next_word();
    source.seed_random(0.0, 3);
    EXPECT_EQ(source.next_word(), 1'417'766'733u);
}

// A source that was never seeded yields seed 0's first word. seed_random with choice 1 leaves the
// running sequence untouched: the next word is seed 5000's second word.
TEST(RandomSourceTest, UnseededSourceActsAsSeedWordZeroAndOtherChoicesChangeNothing) {
    RandomSource unseeded;
    EXPECT_EQ(unseeded.next_word(), 1'417'766'733u);

    RandomSource source;
    source.seed_random(5000.0, 3);
    source.next_word();
    source.seed_random(0.0, 1);
    EXPECT_EQ(source.next_word(), 2'178'732'323u);
}

// Regeneration and tempering checked against the standard library's MT19937,
// loaded with the state that the linear congruential fill leaves.
TEST(RandomSourceTest, MatchesStdMt19937LoadedWithTheFilledState) {
    for (double seed : {0.0, 5000.0, 123'456'789.0}) {
        RandomSource source;
        source.seed_random(seed, 3);
        const RandomSource::Snapshot filled = source.snapshot();
        // The filled words and the position are written as text for std::mt19937 to read in. The
        // fail check stops this seed before any comparison if the reference could not read the
        // text.
        std::stringstream state;
        for (std::uint32_t word : filled.words) state << word << ' ';
        state << filled.position;
        std::mt19937 reference;
        state >> reference;
        ASSERT_FALSE(state.fail());
        // 5000 words reach past eight full blocks, so regeneration is compared nine times,
        // tempering included.
        for (int i = 0; i < 5000; ++i) {
            ASSERT_EQ(source.next_word(), reference()) << "seed " << seed << ", word " << i;
        }
    }
}

// A search runs the generator on its own from a snapshot and hands back where
// it stopped: the source then goes on as if it had drawn those words itself.
TEST(RandomSourceTest, ResumingWhereASnapshotWasTakenAndAdvancedGoesOnAsTheWordByWordPath) {
    RandomSource by_word;
    RandomSource by_state;
    by_word.seed_random(42.0, 3);
    by_state.seed_random(42.0, 3);
    // by_state's words are regenerated by hand, block by block. by_word draws each block, and each
    // draw must equal the tempered hand-made word at that index.
    mt19937::State words = by_state.snapshot().words;
    for (int block = 0; block < 3; ++block) {
        // The previous block is kept in `used` while the new one is written into `words`.
        const mt19937::State used = words;
        mt19937::regenerate(used, words);
        for (int i = 0; i < 624; ++i) {
            ASSERT_EQ(by_word.next_word(), mt19937::temper(words[static_cast<std::size_t>(i)]));
        }
    }
    // A fourth state, 100 words into it.
    const mt19937::State third = words;
    mt19937::regenerate(third, words);
    for (int i = 0; i < 100; ++i) by_word.next_word();
    // Resuming at position 100 marks the first 100 words of the fourth block as used, matching
    // by_word after its 100 draws.
    by_state.resume(words, 100);
    // The selector-0 values must agree after the resume, and so must the words. Then 1000 more
    // draws, which cross the next regeneration, must match one for one.
    EXPECT_EQ(by_state.next_random(0.0f), by_word.next_random(0.0f));
    EXPECT_EQ(by_state.snapshot().words, by_word.snapshot().words);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(by_state.next_word(), by_word.next_word()) << "word " << i;
}

}  // namespace
}  // namespace jackpot
