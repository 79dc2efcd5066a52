// The draw generator: the number for a generator word at the rounding boundaries
// and over all 2^32 words, draws and Lucky Dips after known seeds, the redraw of
// repeated numbers, and the sort of six numbers.
#include "search/draw_generator.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/cpu_features.h"
#include "random/random_source.h"
#include "support/doubles/word_source.h"

namespace jackpot {
namespace {

using testing::first_word_reaching;
using testing::source_giving;
using testing::untemper;

constexpr std::uint32_t boundary_words[][2] = {
    {0u, 1},
    {44'739'242u, 1},  // v just under 1.5
    {44'739'243u, 2},
    {134'217'728u, 2},  // v = 2.5 exactly: to the even neighbour
    {134'217'729u, 3},
    {402'653'184u, 6},     // v = 5.5 exactly
    {671'088'640u, 8},     // v = 8.5 exactly
    {4'160'749'568u, 48},  // v = 47.5 exactly
    {4'250'228'053u, 48},  // v just under 48.5
    {4'250'228'054u, 49},
    {4'294'967'295u, 49},
};

TEST(NumberForWordTest, BoundaryWordsInIntegersAndThroughTheRandomSource) {
    for (const auto& [word, number] : boundary_words) {
        ASSERT_EQ(mt19937::temper(untemper(word)), word);
        EXPECT_EQ(number_for_word(word), static_cast<std::int32_t>(number)) << "word " << word;
        RandomSource source = source_giving({word});
        EXPECT_EQ(next_number(source), static_cast<std::int32_t>(number)) << "word " << word;
        EXPECT_EQ(source.snapshot().position, 1);
    }
}

struct ChunkCheck {
    std::uint32_t mismatches = 0;
    std::uint32_t decreases = 0;
};

// Checks the 2^16 words from high × 2^16 on against the real arithmetic.
[[gnu::always_inline]] inline ChunkCheck check_chunk(std::uint32_t high) {
    ChunkCheck check;
    for (std::uint32_t low = 0; low < (1u << 16); ++low) {
        const std::uint32_t word = high << 16 | low;
        const std::int32_t number = number_for_word(word);
        // The word as a double through a signed conversion, which vectorises.
        const double y = static_cast<double>(static_cast<std::int32_t>(word ^ 0x80000000u)) + 0x1p31;
        const double v = y * 0x1p-32 * 48.0 + 1.0;
        // Adding and taking away 2^52 rounds to an integer, to nearest with ties
        // to even, exactly for 0 <= v < 2^52.
        const auto real_number = static_cast<std::int32_t>((v + 0x1p52) - 0x1p52);
        check.mismatches += number != real_number ? 1u : 0u;
        check.decreases += number < number_for_word(word - (word != 0 ? 1u : 0u)) ? 1u : 0u;
    }
    return check;
}

// Built also for AVX2, chosen at run time, to keep the run short.
[[gnu::noinline]] ChunkCheck check_chunk_baseline(std::uint32_t high) { return check_chunk(high); }
[[gnu::noinline, gnu::target("avx2")]] ChunkCheck check_chunk_avx2(std::uint32_t high) { return check_chunk(high); }

// Every word: the integer mapping equals r × 48 + 1 rounded half to even in
// double arithmetic and never decreases; so the counts of the table follow from
// the first word of each number.
TEST(ExhaustiveNumberForWord, AllWordsMatchTheRealArithmeticAndTheDistribution) {
    std::uint64_t mismatches = 0;
    std::uint64_t decreases = 0;
    const bool avx2 = instruction_set_supported(InstructionSet::avx2);
    for (std::uint32_t high = 0; high < (1u << 16); ++high) {
        const ChunkCheck check = avx2 ? check_chunk_avx2(high) : check_chunk_baseline(high);
        mismatches += check.mismatches;
        decreases += check.decreases;
    }
    ASSERT_EQ(mismatches, 0u);
    ASSERT_EQ(decreases, 0u);

    EXPECT_EQ(number_for_word(0), 1);
    EXPECT_EQ(number_for_word(0xffffffffu), 49);
    std::array<std::uint64_t, 51> first{};
    for (std::int32_t number = 1; number <= 50; ++number)
        first[static_cast<std::size_t>(number)] = first_word_reaching(number);
    const auto count = [&](std::int32_t number) {
        return first[static_cast<std::size_t>(number) + 1] - first[static_cast<std::size_t>(number)];
    };
    EXPECT_EQ(count(1), 44'739'243u);
    EXPECT_EQ(count(49), 44'739'242u);
    const std::array<int, 16> with_a_half = {2, 6, 8, 12, 14, 18, 20, 24, 26, 30, 32, 36, 38, 42, 44, 48};
    for (int number = 2; number <= 48; ++number) {
        bool gets_half = false;
        for (int n : with_a_half) gets_half |= n == number;
        EXPECT_EQ(count(number), gets_half ? 89'478'486u : 89'478'485u) << number;
    }
}

TEST(NextNumberTest, FirstEightNumbersAfterSeedZero) {
    RandomSource source;
    source.seed_random(0.0, 3);
    const std::int32_t expected[] = {17, 17, 27, 37, 32, 32, 15, 48};
    for (std::int32_t number : expected) EXPECT_EQ(next_number(source), number);
}

TEST(DrawNumbersTest, FirstDrawAfterSeedZeroRedrawsTheRepeatsAndSorts) {
    RandomSource source;
    source.seed_random(0.0, 3);
    Draw draw{};
    draw_numbers(source, draw);
    EXPECT_EQ(draw, (Draw{15, 17, 27, 32, 37, 48}));
    EXPECT_EQ(source.snapshot().position, 8);  // the second 17 and the second 32 were drawn again
    EXPECT_EQ(source.next_random(0.0f), 4'166'610'437u * 0x1p-32);
}

TEST(DrawNumbersTest, LuckyDipAndTheDrawsAfterItShareOneSequence) {
    RandomSource source;
    source.seed_random(5000.0, 3);
    Ticket lucky_pick{};
    lucky_pick = lucky_dip(source);
    EXPECT_EQ(lucky_pick, (Ticket{10, 25, 31, 33, 40, 47}));
    Draw draw{};
    draw_numbers(source, draw);
    EXPECT_EQ(draw, (Draw{14, 17, 22, 25, 38, 39}));
    draw_numbers(source, draw);
    EXPECT_EQ(draw, (Draw{6, 19, 22, 29, 32, 43}));

    // A Lucky Dip after seed 0.0 is the first draw after it.
    source.seed_random(0.0, 3);
    lucky_pick = lucky_dip(source);
    EXPECT_EQ(lucky_pick, (Ticket{15, 17, 27, 32, 37, 48}));
}

TEST(DrawNumbersTest, RepeatsAreDrawnAgainAsOftenAsTheyCome) {
    // Words for 5, 5, 5, 9, 5, 9, 12, 1, 1, 49, 12, 30: two redraws each for the
    // second and third numbers, one each for the fifth and sixth.
    const auto word_for = [](std::int32_t number) {
        // The word for which v lies just below the number (49: the largest word).
        if (number == 49) return 0xffffffffu;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(number - 1) << 28) / 3);
    };
    const std::int32_t stream[] = {5, 5, 5, 9, 5, 9, 12, 1, 1, 49, 12, 30};
    std::vector<std::uint32_t> words;
    for (std::int32_t number : stream) {
        words.push_back(word_for(number));
        ASSERT_EQ(number_for_word(words.back()), number);
    }
    RandomSource source = source_giving(words);
    Draw draw{};
    draw_numbers(source, draw);
    EXPECT_EQ(draw, (Draw{1, 5, 9, 12, 30, 49}));
    EXPECT_EQ(source.snapshot().position, 12);
}

TEST(DrawNumbersTest, DrawsHoldSixDifferentNumbersInAscendingOrder) {
    RandomSource source;
    source.seed_random(123.0, 3);
    Draw draw{};
    std::array<int, 50> seen{};
    for (int i = 0; i < 200'000; ++i) {
        draw_numbers(source, draw);
        ASSERT_GE(draw[0], 1);
        ASSERT_LE(draw[5], 49);
        for (int k = 1; k < 6; ++k) ASSERT_LT(draw[k - 1], draw[k]) << "draw " << i;
        for (std::int32_t n : draw) ++seen[static_cast<std::size_t>(n)];
    }
    // 1 and 49 come up about half as often as the middle numbers.
    EXPECT_NEAR(static_cast<double>(seen[1]) / seen[25], 0.5, 0.05);
    EXPECT_NEAR(static_cast<double>(seen[49]) / seen[25], 0.5, 0.05);
}

TEST(SortNumbersTest, SortsSixNumbersAscending) {
    const std::array<std::array<std::int32_t, 6>, 4> inputs = {{
        {49, 1, 25, 3, 17, 8},
        {1, 3, 8, 17, 25, 49},
        {49, 25, 17, 8, 3, 1},
        {-5, 2147483647, 0, -2147483647 - 1, 7, 7},
    }};
    const std::array<std::array<std::int32_t, 6>, 4> sorted = {{
        {1, 3, 8, 17, 25, 49},
        {1, 3, 8, 17, 25, 49},
        {1, 3, 8, 17, 25, 49},
        {-2147483647 - 1, -5, 0, 7, 7, 2147483647},
    }};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::array<std::int32_t, 6> numbers = inputs[i];
        sort_numbers(numbers);
        EXPECT_EQ(numbers, sorted[i]);
    }
}

TEST(CompareNumbersTest, SignedThreeWayComparison) {
    EXPECT_EQ(compare_numbers(3, 7), -1);
    EXPECT_EQ(compare_numbers(7, 3), 1);
    EXPECT_EQ(compare_numbers(5, 5), 0);
    EXPECT_EQ(compare_numbers(-2147483647 - 1, 2147483647), -1);
    EXPECT_EQ(compare_numbers(2147483647, -1), 1);
}

}  // namespace
}  // namespace jackpot
