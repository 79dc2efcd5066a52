// The fast core of the jackpot search: simulates draws until one equals the
// ticket and returns how many it took. It consumes exactly the random values that
// draw_numbers would, so it finds the same draw count and leaves the source in the
// same state; per draw it keeps the fixed order of duties: draw, counters, progress
// callback after every 1,000,000th draw, key-poll callback, match test.
//
// How it is fast. The numbers of a whole block of 624 generator words are made at
// once, in vector steps. For every word position i of the block the block also
// holds steps[i]: the length in words (6, 7 or 8) of a draw that starts at i, or 0
// when that draw needs a closer look. A draw needs one when it holds more than two
// redrawn numbers, when its first six numbers all belong to the ticket (the only
// draws that can match), or when it might run past the block. The common draw is
// then one table read: a draw that is known to miss the ticket needs neither its
// numbers nor a sort. The closer look draws the six numbers one word at a time
// with a 64-bit mask of the numbers seen, regenerating the generator state at the
// block's end, and compares the mask with the ticket's.
#pragma once

#include <array>
#include <cstdint>

#include "random/random_source.h"
#include "simulation/ticket.h"

namespace jackpot {

// The instruction sets the block kernels are built for; the search uses the
// widest one the processor offers unless told otherwise.
enum class SearchKernel { baseline, avx2, avx512 };

bool search_kernel_supported(SearchKernel kernel);
SearchKernel best_search_kernel();

// The numbers and draw steps of one generator state.
struct SearchBlock {
    static constexpr int size = RandomSource::state_size;
    // Positions from which a whole draw of up to eight words fits in the block.
    static constexpr int checked_positions = size - 7;
    // Room for the kernels' widest reads past the end.
    static constexpr int padding = 128;

    // The number (1 to 49) of each word, with bit 7 set when the ticket holds it;
    // 0 in the padding.
    alignas(64) std::array<std::uint8_t, size + padding> numbers{};
    // Draw length from each position, 0 for a closer look (always 0 from
    // checked_positions on, and at size itself, where the state runs out).
    alignas(64) std::array<std::uint8_t, size + padding> steps{};
};

// What the search knows of the ticket.
struct TicketKey {
    // Bit n set for each number n; 0 (never matched) for a ticket that is not six
    // different numbers from 1 to 49 in ascending order, which no draw equals
    // position by position.
    std::uint64_t mask = 0;
    // The six numbers, each 0 when the mask is 0.
    std::array<std::uint8_t, 6> numbers{};
};

TicketKey make_ticket_key(const Ticket& ticket);

// Makes the block for the source's current state.
void build_search_block(const RandomSource& source, const TicketKey& key, SearchBlock& block, SearchKernel kernel);

// The closer look: draws one draw from position `position` word by word,
// regenerating the state and rebuilding the block when the state runs out.
// Advances position past the draw; true when the draw equals the ticket.
bool draw_closely(RandomSource& source, const TicketKey& key, SearchBlock& block, int& position, SearchKernel kernel);

inline constexpr std::int32_t draws_per_progress = 1000000;

// Draws from the source until a draw equals the ticket; returns the number of
// draws, the matching one included. progress(draw_count) is called after every
// 1,000,000th draw, poll() after every draw; poll may leave by an exception or by
// ending the program, which stops the search. Counts past 2,147,483,647 wrap
// around to negative values instead of overflowing.
template <typename Progress, typename Poll>
std::int32_t search_draws(RandomSource& source, const Ticket& ticket, Progress&& progress, Poll&& poll,
                          SearchKernel kernel = best_search_kernel()) {
    const TicketKey key = make_ticket_key(ticket);
    SearchBlock block;
    if (source.mt_position >= RandomSource::state_size) source.regenerate();
    build_search_block(source, key, block, kernel);
    int position = source.mt_position;

    std::uint32_t draw_count = 0;
    std::int32_t progress_count = 1;
    for (;;) {
        const int step = block.steps[static_cast<std::size_t>(position)];
        bool matched = false;
        if (step != 0) [[likely]] {
            position += step;
        } else {
            matched = draw_closely(source, key, block, position, kernel);
        }
        ++draw_count;
        ++progress_count;
        if (progress_count == draws_per_progress + 1) [[unlikely]] {
            progress(static_cast<std::int32_t>(draw_count));
            progress_count = 1;
        }
        poll();
        if (matched) [[unlikely]] break;
    }

    source.mt_position = position;
    source.last_random = RandomSource::word_to_real(RandomSource::temper(source.mt_state[static_cast<std::size_t>(position - 1)]));
    return static_cast<std::int32_t>(draw_count);
}

}  // namespace jackpot
