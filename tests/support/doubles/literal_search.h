// The jackpot search written straight from its rules, for the differential test
// and the benchmark: draw_numbers with its real arithmetic and sort, the two
// counters, the progress callback after every 1,000,000th draw, the key-poll
// callback after every draw, and the position-by-position comparison with the
// ticket.
#pragma once

#include <cstdint>
#include <functional>

#include "search/ticket.h"

namespace jackpot {

class RandomSource;

namespace testing {

using ProgressCallback = std::function<void(std::int32_t draw_count)>;
using PollCallback = std::function<void()>;

// Returns draw_count, the matching draw included. Counts wrap past 2^31 - 1.
std::int32_t literal_search(RandomSource& source, const Ticket& ticket, const ProgressCallback& progress,
                            const PollCallback& poll);

}  // namespace testing
}  // namespace jackpot
