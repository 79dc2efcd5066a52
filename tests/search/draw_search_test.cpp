// The fast draw search against the literal one: the same draw counts, the same
// random values consumed, the progress callback at the multiples of 1,000,000, the
// key-poll callback after every draw, and a poll that does not return ending the
// search. Every instruction set this processor offers is tried.
#include "search/draw_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "random/random_source.h"
#include "search/draw_generator.h"
#include "support/doubles/word_source.h"
#include "support/instruction_sets.h"
#include "support/search_runs.h"

namespace jackpot {
namespace {

using testing::instruction_set_name;
using testing::supported_instruction_sets;

using testing::first_word_reaching;
using testing::keep_state_after;
using testing::regenerated;
using testing::run_literal;
using testing::SearchResult;
using testing::seeded;
using testing::state_giving;
using testing::untemper;

// The draw made `depth` draws after the source's current state.
Draw draw_at(RandomSource source, int depth) {
    Draw draw{};
    for (int i = 0; i < depth; ++i) draw_numbers(source, draw);
    return draw;
}

SearchResult run_fast(RandomSource source, const Ticket& ticket, SearchKernel kernel) {
    SearchResult result;
    result.draw_count = search_draws(
                            source, ticket, [&](std::int32_t count) { result.progress.push_back(count); },
                            [&] {
                                ++result.polls;
                                return false;
                            },
                            kernel)
                            .value_or(-1);
    keep_state_after(source, result);
    return result;
}

void expect_same_search(const SearchResult& fast, const SearchResult& literal, const std::string& label) {
    EXPECT_EQ(fast.draw_count, literal.draw_count) << label;
    EXPECT_EQ(fast.progress, literal.progress) << label;
    EXPECT_EQ(fast.polls, literal.polls) << label;
    // The same random values consumed: the source is left in the same state.
    EXPECT_EQ(fast.after.position, literal.after.position) << label;
    EXPECT_EQ(fast.last_value, literal.last_value) << label;
    EXPECT_EQ(fast.after.words, literal.after.words) << label;
}

bool holds(const Ticket& ticket, std::int32_t number) {
    for (std::int32_t n : ticket) {
        if (n == number) return true;
    }
    return false;
}

// Many seeds; for each, tickets taken from the source's own later draws at
// scattered depths (so the search ends there or at an earlier equal draw), some
// chosen to hold 1, 49 or both; with and without a Lucky Dip first.
TEST(DifferentialDrawSearch, SameCountsAndStateAsTheLiteralSearchOverManySeeds) {
    const std::vector<SearchKernel> kernels = supported_instruction_sets();
    // Which kernels this processor (and system) let the test compare.
    std::string names;
    for (SearchKernel kernel : kernels) {
        if (!names.empty()) names += ' ';
        names += instruction_set_name(kernel);
    }
    std::cout << "kernels compared: " << names << std::endl;
    RecordProperty("kernels", names);
    RandomSource chooser = seeded(99.0);
    int with_one = 0;
    int with_forty_nine = 0;
    for (int case_index = 0; case_index < 400; ++case_index) {
        const double seed = case_index == 0 ? 0.0 : case_index == 1 ? 5000.0 : static_cast<double>(chooser.next_word());
        RandomSource source = seeded(seed);
        const bool after_lucky_dip = case_index % 3 == 1;
        if (after_lucky_dip) {
            lucky_dip(source);
        }
        // Some searches start anywhere in the state, some near its end.
        if (case_index % 5 == 3) {
            const int skipped = case_index % 2 == 0 ? 600 + static_cast<int>(chooser.next_word() % 24)
                                                    : static_cast<int>(chooser.next_word() % 624);
            for (int i = 0; i < skipped; ++i) source.next_random(1.0f);
        }
        // Depths from 1 up to about 60,000 draws; every fourth case looks on for
        // a draw holding 1 or 49.
        int depth = 1 + static_cast<int>(chooser.next_word() % (case_index < 40 ? 200 : 60'000));
        RandomSource ahead = source;
        Ticket ticket{};
        for (int i = 0; i < depth; ++i) draw_numbers(ahead, ticket);
        if (case_index % 4 == 2) {
            while (!holds(ticket, 1) && !holds(ticket, 49)) {
                draw_numbers(ahead, ticket);
                ++depth;
            }
        }
        with_one += holds(ticket, 1) ? 1 : 0;
        with_forty_nine += holds(ticket, 49) ? 1 : 0;

        const SearchResult literal = run_literal(source, ticket);
        ASSERT_LE(literal.draw_count, depth);
        for (SearchKernel kernel : kernels) {
            expect_same_search(run_fast(source, ticket, kernel), literal,
                               "seed " + std::to_string(seed) + ", depth " + std::to_string(depth) + ", " +
                                   instruction_set_name(kernel) + (after_lucky_dip ? ", after a Lucky Dip" : ""));
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(with_one, 20);
    EXPECT_GT(with_forty_nine, 20);
}

// Whole searches for tickets that are not taken from the sequence: millions of
// draws, through thousands of regenerations of the state.
TEST(DifferentialDrawSearch, FullSearchesForTypedTicketsAndALuckyDip) {
    for (const testing::FullSearchCase& c : testing::full_search_cases) {
        RandomSource source = seeded(c.seed);
        Ticket ticket = c.ticket;
        if (c.lucky_dip) ticket = lucky_dip(source);
        const SearchResult literal = run_literal(source, ticket);
        for (SearchKernel kernel : supported_instruction_sets()) {
            expect_same_search(run_fast(source, ticket, kernel), literal,
                               "seed " + std::to_string(c.seed) + ", " + instruction_set_name(kernel));
        }
    }
}

TEST(DrawSearchTest, FirstDrawAfterSeedZeroMatchesAtOnce) {
    for (SearchKernel kernel : supported_instruction_sets()) {
        const SearchResult result = run_fast(seeded(0.0), Ticket{15, 17, 27, 32, 37, 48}, kernel);
        EXPECT_EQ(result.draw_count, 1);
        EXPECT_EQ(result.polls, 1);
        EXPECT_TRUE(result.progress.empty());
        EXPECT_EQ(result.after.position, 8);
        EXPECT_EQ(result.last_value, 4'166'610'437u * 0x1p-32);
    }
}

TEST(DrawSearchTest, ProgressAfterEveryMillionthDrawAndAPollAfterEveryDraw) {
    // Seed 5000.0 and this ticket take 4,447,908 draws.
    const Ticket ticket = {7, 14, 21, 28, 35, 42};
    for (SearchKernel kernel : supported_instruction_sets()) {
        const SearchResult result = run_fast(seeded(5000.0), ticket, kernel);
        EXPECT_EQ(result.draw_count, 4'447'908);
        EXPECT_EQ(result.progress, (std::vector<std::int32_t>{1'000'000, 2'000'000, 3'000'000, 4'000'000}));
        EXPECT_EQ(result.polls, 4'447'908);
    }
}

TEST(DrawSearchTest, MatchOnTheMillionthDrawComesAfterItsProgressAndPoll) {
    RandomSource source = seeded(5000.0);
    const Ticket ticket = draw_at(source, 1'000'000);
    const SearchResult literal = run_literal(source, ticket);
    ASSERT_EQ(literal.draw_count, 1'000'000) << "the ticket came up earlier; pick another seed";
    for (SearchKernel kernel : supported_instruction_sets()) {
        std::vector<std::string> events;
        RandomSource copy = source;
        std::int64_t polls = 0;
        const std::optional<std::int32_t> count = search_draws(
            copy, ticket, [&](std::int32_t n) { events.push_back("progress " + std::to_string(n)); },
            [&] {
                if (++polls >= 999'999) events.push_back("poll " + std::to_string(polls));
                return false;
            },
            kernel);
        EXPECT_EQ(count, 1'000'000);
        EXPECT_EQ(events, (std::vector<std::string>{"poll 999999", "progress 1000000", "poll 1000000"}));
    }
}

TEST(DrawSearchTest, APollThatAsksToStopEndsTheSearch) {
    // Searching for a ticket that takes millions of draws, the poll asks to
    // stop at its 250,000th call: the search stops there, after as many draws,
    // and leaves the source as it was.
    for (SearchKernel kernel : supported_instruction_sets()) {
        std::int64_t polls = 0;
        std::int64_t progress_calls = 0;
        RandomSource source = seeded(5000.0);
        const RandomSource before = source;
        const std::optional<std::int32_t> count = search_draws(
            source, Ticket{1, 2, 3, 4, 5, 6}, [&](std::int32_t) { ++progress_calls; },
            [&] { return ++polls == 250'000; }, kernel);
        EXPECT_FALSE(count.has_value());
        EXPECT_EQ(polls, 250'000);
        EXPECT_EQ(progress_calls, 0);
        EXPECT_EQ(source.snapshot().words, before.snapshot().words);
        EXPECT_EQ(source.snapshot().position, before.snapshot().position);
    }
}

TEST(DrawSearchTest, ATicketThatIsNotAscendingIsNeverMatched) {
    // The same numbers as the first draw after seed 0.0, out of order: a
    // position-by-position comparison never succeeds, so the search goes on until
    // the poll asks to stop.
    for (const Ticket& ticket : {Ticket{48, 15, 17, 27, 32, 37}, Ticket{15, 15, 27, 32, 37, 48},
                                 Ticket{0, 15, 17, 27, 32, 37}, Ticket{15, 17, 27, 32, 37, 50}}) {
        std::int64_t polls = 0;
        RandomSource source = seeded(0.0);
        const auto progress = [](std::int32_t) {};
        const auto poll = [&] { return ++polls == 100'000; };
        EXPECT_FALSE(search_draws(source, ticket, progress, poll));
        EXPECT_EQ(polls, 100'000);
    }
}

TEST(TicketKeyTest, MaskOfAValidTicketAndNothingForAnInvalidOne) {
    const TicketKey key = make_ticket_key({1, 2, 17, 30, 48, 49});
    EXPECT_EQ(key.mask, (1ull << 1) | (1ull << 2) | (1ull << 17) | (1ull << 30) | (1ull << 48) | (1ull << 49));
    EXPECT_EQ(key.numbers, (std::array<std::uint8_t, 6>{1, 2, 17, 30, 48, 49}));
    EXPECT_EQ(make_ticket_key({2, 1, 17, 30, 48, 49}).mask, 0u);
    EXPECT_EQ(make_ticket_key({1, 1, 17, 30, 48, 49}).mask, 0u);
    EXPECT_EQ(make_ticket_key({-3, 1, 17, 30, 48, 49}).mask, 0u);
    EXPECT_EQ(make_ticket_key({1, 2, 17, 30, 48, 64}).mask, 0u);
}

// The length of the draw from `position` and whether its first six numbers all
// belong to the ticket, worked out one number at a time.
struct DrawShape {
    int length;
    bool all_six_in_ticket;
};

DrawShape shape_at(const std::vector<std::int32_t>& numbers, int position, std::uint64_t ticket_mask) {
    std::uint64_t seen = 0;
    int distinct = 0;
    int length = 0;
    bool all_in_ticket = true;
    // Eight numbers at most: beyond that only "longer than eight" matters.
    while (distinct < 6 && length < 8) {
        const std::uint64_t bit = std::uint64_t{1} << numbers[static_cast<std::size_t>(position + length)];
        if (length < 6) all_in_ticket &= (ticket_mask & bit) != 0;
        ++length;
        if ((seen & bit) == 0) ++distinct;
        seen |= bit;
    }
    return {distinct < 6 ? 9 : length, all_in_ticket};
}

TEST(SearchBlockTest, StepsAgreeWithDrawsMadeOneNumberAtATime) {
    // A state full of repeats exercises every step length: words that give only
    // the ticket's numbers and a few others.
    mt19937::State state = regenerated(seeded(31.0).snapshot().words);
    const Ticket ticket = {4, 9, 16, 25, 36, 49};
    const TicketKey key = make_ticket_key(ticket);
    RandomSource chooser = seeded(7.0);
    // Words for the ticket's numbers and for 1, 2 and 3.
    std::vector<std::uint32_t> pool;
    for (std::int32_t number : {4, 9, 16, 25, 36, 49, 1, 2, 3}) {
        const std::uint32_t word =
            number == 49 ? 0xffffffffu : static_cast<std::uint32_t>(((std::uint64_t{1} << 28) * (number - 1) + 2) / 3);
        ASSERT_EQ(number_for_word(word), number);
        pool.push_back(word);
    }
    for (int round = 0; round < 60; ++round) {
        if (round > 0) {
            state = regenerated(state);
            if (round % 2 == 0) {
                // Some words drawn from the small pool, in their state form.
                for (auto& word : state) {
                    if (chooser.next_word() % 3 != 0) continue;
                    word = untemper(pool[chooser.next_word() % pool.size()]);
                }
            }
        }
        std::vector<std::int32_t> numbers;
        for (std::uint32_t word : state) numbers.push_back(number_for_word(mt19937::temper(word)));
        for (SearchKernel kernel : supported_instruction_sets()) {
            SearchBlock block;
            build_search_block(state, key, block, kernel);
            for (int i = 0; i < SearchBlock::size; ++i) {
                ASSERT_EQ(block.number(static_cast<std::size_t>(i)), numbers[static_cast<std::size_t>(i)]);
            }
            for (int i = 0; i <= SearchBlock::size; ++i) {
                const int step = block.steps[static_cast<std::size_t>(i)];
                if (i >= SearchBlock::checked_positions) {
                    ASSERT_EQ(step, 0) << "position " << i;
                    continue;
                }
                const DrawShape shape = shape_at(numbers, i, key.mask);
                const int expected = shape.all_six_in_ticket || shape.length > 8 ? 0 : shape.length;
                ASSERT_EQ(step, expected)
                    << "position " << i << ", round " << round << ", " << instruction_set_name(kernel);
            }
        }
    }
}

TEST(SearchBlockTest, NumbersAtEveryRoundingBoundaryInEveryKernel) {
    // The words on either side of each step from one number to the next, and
    // the sixteen exact halves with their neighbours.
    std::vector<std::uint32_t> words = {0u, 1u, 0xfffffffeu, 0xffffffffu};
    for (std::int32_t number = 2; number <= 49; ++number) {
        const std::uint64_t low = first_word_reaching(number);
        for (std::uint64_t word : {low - 1, low, low + 1}) words.push_back(static_cast<std::uint32_t>(word));
    }
    for (std::uint32_t odd = 1; odd < 32; odd += 2) {
        for (std::uint32_t word : {(odd << 27) - 1, odd << 27, (odd << 27) + 1}) words.push_back(word);
    }
    ASSERT_LE(words.size(), static_cast<std::size_t>(SearchBlock::size));
    EXPECT_EQ(number_for_word(1u << 27), 2);    // 2.5 to 2
    EXPECT_EQ(number_for_word(3u << 27), 6);    // 5.5 to 6
    EXPECT_EQ(number_for_word(31u << 27), 48);  // 47.5 to 48

    const mt19937::State state = state_giving(words, 3.0);
    for (SearchKernel kernel : supported_instruction_sets()) {
        SearchBlock block;
        build_search_block(state, make_ticket_key({1, 2, 3, 4, 5, 6}), block, kernel);
        for (std::size_t i = 0; i < words.size(); ++i) {
            EXPECT_EQ(block.number(i), number_for_word(words[i]))
                << "word " << words[i] << ", " << instruction_set_name(kernel);
        }
    }
}

}  // namespace
}  // namespace jackpot
