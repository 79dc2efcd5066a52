// The fast core of the jackpot search: simulates draws until one equals the
// ticket and returns how many it took. It consumes exactly the random values that
// draw_numbers would, so it finds the same draw count and leaves the source in the
// same state; per draw it keeps the fixed order of duties: draw, counters, progress
// callback after every 1,000,000th draw, key-poll callback, match test.
//
// How it is fast. The numbers of a whole block of 624 generator words (one state
// of the generator) are made at once, in vector steps. For every word position i
// the block also holds steps[i]: the length in words (6, 7 or 8) of the draw that
// starts at i, or 0 when that draw needs a closer look. A draw needs one when it
// holds more than two redrawn numbers, when its first six numbers all belong to
// the ticket (the only draws that can match), or when it might run past the
// block. The common draw is then one table read and an add: a draw known to miss
// the ticket needs neither its numbers nor a sort. The closer look draws the six
// numbers one word at a time with a 64-bit mask of the numbers seen and compares
// the mask with the ticket's.
//
// While the draws of one block are walked, the next block (the next state of the
// generator, its numbers and steps) is made a stage at a time between draws, so
// that the vector work and the walk, which waits on one table read per draw,
// overlap.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/cpu_features.h"
#include "random/random_source.h"
#include "search/ticket.h"

namespace jackpot {

// The instruction set the block kernels are built for; the search uses the
// widest one the processor offers unless told otherwise.
using SearchKernel = InstructionSet;

// The numbers and draw steps of one generator state.
struct SearchBlock {
    static constexpr int size = mt19937::state_size;
    // Positions from which a whole draw of up to eight words fits in the block.
    static constexpr int checked_positions = size - 7;
    // Room for the kernels' reads before the first number and past the last.
    static constexpr int margin = 64;
    static constexpr int padding = 128;

    // The number (1 to 49) of each word, at margin + position; 0 around them.
    alignas(64) std::array<std::uint8_t, margin + size + padding> number_store{};
    // Scratch for the kernels that mark the ticket's numbers byte by byte.
    alignas(64) std::array<std::uint8_t, size + padding> ticket_flags{};
    // Draw length from each position, 0 for a closer look (always 0 from
    // checked_positions on, and at size itself, where the state runs out).
    alignas(64) std::array<std::uint8_t, size + padding> steps{};

    std::uint8_t* numbers() { return number_store.data() + margin; }
    std::uint8_t number(std::size_t position) const { return number_store[margin + position]; }
};

struct TicketKey;

// Comparison masks over 64 positions at a time, for the AVX-512 kernel.
struct SearchMasks {
    static constexpr int chunks = (SearchBlock::checked_positions + 63) / 64;
    // seen[k - 1][c], bit j: the number at position 64c + j equals one of the k
    // numbers before it. The chunk after the last stays 0.
    std::uint64_t seen[7][chunks + 1] = {};
    // in_ticket[c], bit j: the ticket holds the number at position 64c + j.
    std::uint64_t in_ticket[chunks + 1] = {};
    // Each of the ticket's numbers 64 times, to compare 64 numbers with at once.
    alignas(64) std::uint8_t ticket_bytes[6][64] = {};

    void set_ticket(const TicketKey& key);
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

using GeneratorState = mt19937::State;

// Makes the whole block for a generator state at once.
void build_search_block(const GeneratorState& state, const TicketKey& key, SearchBlock& block, SearchKernel kernel);

inline constexpr std::int32_t draws_per_progress = 1000000;
// Draws between two stages of the next block.
inline constexpr int draws_per_stage = 8;

// One draw of the closer look: the position past it and whether it equals the
// ticket.
struct CloseDraw {
    std::size_t position;
    bool matched;
};

// The two generator states and blocks of a search: the current one, whose draws
// are being walked, and the next one, made a stage at a time.
class SearchPipeline {
public:
    // Starts from a snapshot of the source's state (regenerated first when it is
    // used up) and makes its block.
    SearchPipeline(const RandomSource& source, const Ticket& ticket, SearchKernel kernel);
    // Starts from a generator state, at position (0 to 623) of it.
    SearchPipeline(const GeneratorState& state, std::size_t position, const Ticket& ticket, SearchKernel kernel);

    const std::uint8_t* steps() const { return blocks_[current_].steps.data(); }
    std::size_t start_position() const { return start_position_; }

    // Does one more stage of the next block, if it is not made yet.
    void advance() {
        if (stage_ < stage_count_) run_stage();
    }

    // Draws one draw from position word by word; at the end of the state it
    // completes the next block and goes on in it. steps() may change.
    CloseDraw draw_closely(std::size_t position);

    // The walk loop of every search: draws from `position` on until a callback
    // says to leave, by returning true. A draw that misses the ticket is one
    // step read from the block, then missed() runs; any other draw is looked
    // at closely, unless before_look(position) leaves first, then
    // looked(matched) runs. On leaving, `position` is where the draw after the
    // last one walked starts. The next block is made a stage further after
    // every draws_per_stage draws.
    template <typename Missed, typename BeforeLook, typename Looked>
    [[gnu::always_inline]] void walk(std::size_t& position, Missed&& missed, BeforeLook&& before_look,
                                     Looked&& looked) {
        const std::uint8_t* steps = this->steps();
        for (;;) {
#pragma GCC unroll 16
            for (int k = 0; k < draws_per_stage; ++k) {
                const std::size_t step = steps[position];
                if (step != 0) [[likely]] {
                    position += step;
                    if (missed()) return;
                } else {
                    if (before_look(position)) return;
                    const CloseDraw draw = draw_closely(position);
                    position = draw.position;
                    steps = this->steps();
                    if (looked(draw.matched)) return;
                }
            }
            advance();
        }
    }

    // Hands the state back: the source is left as the word-by-word draws would
    // leave it, with its next word at position of the current state.
    void finish(RandomSource& source, std::size_t position) const;

    // The generator state whose draws are being walked, and how many states
    // the pipeline has gone on to since its first.
    const GeneratorState& current_state() const { return states_[static_cast<std::size_t>(current_)]; }
    std::uint64_t states_passed() const { return states_passed_; }

private:
    void start(const GeneratorState& state, std::size_t position);
    void run_stage();
    void switch_blocks();

    std::array<GeneratorState, 2> states_;
    std::array<SearchBlock, 2> blocks_;
    SearchMasks masks_;
    TicketKey key_;
    SearchKernel kernel_;
    int current_ = 0;
    int stage_ = 0;
    int stage_count_ = 0;
    std::size_t start_position_ = 0;
    std::uint64_t states_passed_ = 0;
};

// The draw count of a search is not kept per draw: it is the number of
// progress calls made times 1,000,000 plus the draws since the last one, in
// two counters of their own, which the compiler keeps in registers (as one
// struct, it packs them into one). Unsigned, so that a count past 2^31 - 1
// wraps instead of overflowing. count_draw adds a draw, and calls
// progress(count) after every 1,000,000th.
template <typename Progress>
[[gnu::always_inline]] inline void count_draw(std::uint32_t& progress_calls, std::int32_t& draws_to_progress,
                                              Progress& progress) {
    if (--draws_to_progress == 0) [[unlikely]] {
        ++progress_calls;
        progress(static_cast<std::int32_t>(progress_calls * static_cast<std::uint32_t>(draws_per_progress)));
        draws_to_progress = draws_per_progress;
    }
}

inline std::int32_t draw_count(std::uint32_t progress_calls, std::int32_t draws_to_progress) {
    return static_cast<std::int32_t>(progress_calls * static_cast<std::uint32_t>(draws_per_progress) +
                                     static_cast<std::uint32_t>(draws_per_progress - draws_to_progress));
}

// Draws from the source until a draw equals the ticket; returns the number of
// draws, the matching one included. progress(draw_count) is called after every
// 1,000,000th draw, poll() after every draw; poll returns true to stop the
// search, which then returns nullopt and leaves the source as it was. Counts
// past 2,147,483,647 wrap around to negative values instead of overflowing.
template <typename Progress, typename Poll>
std::optional<std::int32_t> search_draws(RandomSource& source, const Ticket& ticket, Progress&& progress, Poll&& poll,
                                         SearchKernel kernel = widest_instruction_set()) {
    SearchPipeline pipeline(source, ticket, kernel);
    // Unsigned and full width, so that the step-to-step chain of the common
    // draw is one load and one add.
    std::size_t position = pipeline.start_position();

    std::uint32_t progress_calls = 0;
    std::int32_t draws_to_progress = draws_per_progress;
    bool matched = false;
    // Each callback counts its draw itself: a lambda that counts, captured by
    // the others, would keep the counters in memory.
    pipeline.walk(
        position,
        [&] {
            count_draw(progress_calls, draws_to_progress, progress);
            return poll();
        },
        [](std::size_t) { return false; },
        [&](bool equal) {
            count_draw(progress_calls, draws_to_progress, progress);
            if (poll()) return true;
            matched = equal;
            return equal;
        });
    if (!matched) return std::nullopt;
    pipeline.finish(source, position);
    return draw_count(progress_calls, draws_to_progress);
}

}  // namespace jackpot
