// What the draw search tests share: a seeded source; what a search shows (its
// draw count, progress counts, polls, and the source's state after it); the
// literal search run for it, to compare a faster search with; and whole
// searches of millions of draws to compare them on.
#pragma once

#include <cstdint>
#include <vector>

#include "random/random_source.h"
#include "search/ticket.h"
#include "support/doubles/literal_search.h"

namespace jackpot::testing {

// A source seeded with `seed` and the Mersenne Twister (choice 3).
inline RandomSource seeded(double seed) {
    RandomSource source;
    source.seed_random(seed, 3);
    return source;
}

struct SearchResult {
    std::int32_t draw_count = 0;
    std::vector<std::int32_t> progress;
    std::int64_t polls = 0;
    // The source's state after the search, and the next value it hands out.
    RandomSource::Snapshot after{};
    double last_value = 0;
};

// Takes the source's state after a search into `result`.
inline void keep_state_after(RandomSource& source, SearchResult& result) {
    result.after = source.snapshot();
    result.last_value = source.next_random(0.0f);
}

inline SearchResult run_literal(RandomSource source, const Ticket& ticket) {
    SearchResult result;
    result.draw_count = literal_search(
        source, ticket, [&](std::int32_t count) { result.progress.push_back(count); }, [&] { ++result.polls; });
    keep_state_after(source, result);
    return result;
}

// Whole searches for typed tickets and a Lucky Dip: millions of draws, through
// thousands of regenerations of the state.
struct FullSearchCase {
    double seed;
    Ticket ticket;
    // The ticket is the Lucky Dip drawn from the seeded source instead.
    bool lucky_dip;
};
inline constexpr FullSearchCase full_search_cases[] = {
    {0.0, {1, 12, 23, 34, 45, 49}, false},   // 1,102,181 draws
    {777.0, {3, 9, 17, 25, 38, 44}, false},  // 1,253,839 draws
    {0.0, {3, 9, 17, 25, 38, 44}, false},    // 2,359,773 draws
    {5000.0, {}, true},                      // the Lucky Dip's own pick
};

}  // namespace jackpot::testing
