// The literal jackpot search: one draw_numbers per pass, then the counters, the
// progress callback, the key poll and the match test, in that order.
#include "support/doubles/literal_search.h"

#include "random/random_source.h"
#include "search/draw_generator.h"

namespace jackpot::testing {

std::int32_t literal_search(RandomSource& source, const Ticket& ticket, const ProgressCallback& progress,
                            const PollCallback& poll) {
    Draw draw{};
    std::uint32_t draw_count = 0;
    std::int32_t progress_count = 1;
    for (;;) {
        draw_numbers(source, draw);
        ++draw_count;
        ++progress_count;
        if (progress_count == 1000001) {
            progress(static_cast<std::int32_t>(draw_count));
            progress_count = 1;
        }
        poll();
        bool matched = true;
        for (int k = 0; k < 6; ++k) {
            if (draw[static_cast<std::size_t>(k)] != ticket[static_cast<std::size_t>(k)]) matched = false;
        }
        if (matched) break;
    }
    return static_cast<std::int32_t>(draw_count);
}

}  // namespace jackpot::testing
