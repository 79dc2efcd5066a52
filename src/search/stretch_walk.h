// One thread's walk over one stretch of the generator's stream, for the search
// on every core (parallel_search.h). A stretch is stretch_states generator
// states; its words are numbered from 0 at the first word of its first state
// (its "local offsets"). The stretches' length is a StretchShape.
//
// The walk starts at a local offset as if a draw started there, and walks the
// stretch's draws with the pipeline of draw_search.h. It records:
//   - the starts of its first draws (the shape's prefix_draws), so that the walk of the
//     stretch before, which knows where the true draws enter this stretch, can
//     find where the two walks meet (from then on their draws are the same);
//   - how many of its draws start inside the stretch;
//   - its first draw that equals the ticket, with the generator state after it
//     (the walk ends there);
//   - without a match, as many draws after the stretch (those that start in
//     the next stretch), in the next stretch's local offsets, and a match
//     among them: the draws by which the next stretch's walk is joined.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "random/mersenne_twister.h"
#include "search/draw_search.h"

namespace jackpot {

// The most draws whose starts are kept at each end of a walk.
inline constexpr int prefix_draws_kept = 256;

// Jumps a generator state ahead by a number of stretches (1, 2, 4 or 8;
// `to` may be `from`); between() runs now and then and may abandon the jump by
// returning true (the jump then returns false).
using StretchJump = bool (*)(int stretches, const GeneratorState& from, GeneratorState& to,
                             bool (*between)(void*), void* context);

// How the stream is cut: the program's shape, or a test's.
struct StretchShape {
    // The generator states of a stretch, and the jump over them.
    std::uint32_t states;
    StretchJump jump;
    // The draws whose starts are kept at each end of a walk (at most
    // prefix_draws_kept). Two walks of the same words from different starts
    // meet after a few dozen draws, as a rule.
    int prefix_draws;
    // The chains along which the stretches' first states are made, each
    // jumping this many stretches at a time (1, 2, 4 or 8).
    int chains = 1;

    std::uint64_t words() const { return std::uint64_t{states} * mt19937::state_size; }
};

// The program's for a number of threads: stretches of mt19937::jump_states
// states, and enough chains of first states to keep every thread walking.
StretchShape program_stretch_shape(int threads);

// A draw that equals the ticket: its index among the walk's draws (from 0) and
// the generator after it.
struct FoundMatch {
    std::uint64_t index = 0;
    GeneratorState state{};
    std::uint32_t position = 0;
};

// A list of draw starts (local offsets), the first of a walk.
struct DrawStarts {
    std::array<std::uint32_t, prefix_draws_kept> starts{};
    int count = 0;
};

struct StretchWalk {
    DrawStarts first;
    std::uint64_t draws = 0;
    bool matched = false;
    FoundMatch match;
    // Into the next stretch: its first draws on this walk, a match among them,
    // and where the draw after the last of them starts.
    DrawStarts next;
    bool next_matched = false;
    FoundMatch next_match;
    std::uint32_t next_end = 0;
};

// done: the walk is complete; stopped: poll() asked to stop; halted: halt()
// did.
enum class WalkEnd { done, stopped, halted };

// Walks the stretch whose first state is `first_state` from `offset`.
// poll() runs after every draw and halt() before every closer look (about one
// draw in a hundred); either returning true ends the walk there.
template <typename Poll, typename Halt>
WalkEnd walk_stretch(const StretchShape& shape, const GeneratorState& first_state, std::uint32_t offset,
                     const Ticket& ticket, SearchKernel kernel, StretchWalk& walk, Poll&& poll, Halt&& halt) {
    constexpr std::uint32_t size = mt19937::state_size;
    const std::uint64_t stretch_states = shape.states;
    const std::uint64_t stretch_words = shape.words();
    const int prefix_draws = shape.prefix_draws;
    walk = StretchWalk{};
    // The state that holds the offset.
    const std::uint32_t first_index = offset / size;
    GeneratorState states[2] = {first_state, {}};
    for (std::uint32_t k = 0; k < first_index; ++k) mt19937::regenerate(states[k % 2], states[(k + 1) % 2]);
    SearchPipeline pipeline(states[first_index % 2], offset % size, ticket, kernel);
    const std::uint8_t* steps = pipeline.steps();
    std::size_t position = pipeline.start_position();
    const auto local = [&] {
        return static_cast<std::uint64_t>(first_index + pipeline.states_passed()) * size + position;
    };
    const auto record_match = [&](FoundMatch& match, std::uint64_t index) {
        match.index = index;
        match.state = pipeline.current_state();
        match.position = static_cast<std::uint32_t>(position);
    };
    // One draw from position; true when it equals the ticket.
    const auto draw = [&] {
        const std::size_t step = steps[position];
        if (step != 0) {
            position += step;
            return false;
        }
        const CloseDraw close = pipeline.draw_closely(position);
        position = close.position;
        steps = pipeline.steps();
        return close.matched;
    };

    // The first draws, their starts kept.
    while (walk.first.count < prefix_draws) {
        const std::uint64_t start = local();
        if (start >= stretch_words) goto own_draws_done;
        walk.first.starts[static_cast<std::size_t>(walk.first.count++)] = static_cast<std::uint32_t>(start);
        const bool matched = draw();
        ++walk.draws;
        if (poll()) return WalkEnd::stopped;
        if (matched) {
            walk.matched = true;
            record_match(walk.match, walk.draws - 1);
            return WalkEnd::done;
        }
        if (walk.draws % draws_per_stage == 0) pipeline.advance();
    }
    // The rest of the stretch, as search_draws walks: a block's draws that miss
    // the ticket are a table read and an add each; the end of the stretch is
    // only ever met by a closer look, as it is the end of a state.
    {
        // The count in a register of its own while the draws miss.
        std::uint64_t draws = walk.draws;
        for (;;) {
#pragma GCC unroll 16
            for (int k = 0; k < draws_per_stage; ++k) {
                const std::size_t step = steps[position];
                if (step != 0) [[likely]] {
                    position += step;
                    ++draws;
                    if (poll()) return WalkEnd::stopped;
                } else {
                    walk.draws = draws;
                    if (position == size && first_index + pipeline.states_passed() + 1 == stretch_states) {
                        goto own_draws_done;
                    }
                    if (halt()) return WalkEnd::halted;
                    const CloseDraw close = pipeline.draw_closely(position);
                    position = close.position;
                    steps = pipeline.steps();
                    walk.draws = ++draws;
                    if (poll()) return WalkEnd::stopped;
                    if (close.matched) {
                        walk.matched = true;
                        record_match(walk.match, draws - 1);
                        return WalkEnd::done;
                    }
                    if (first_index + pipeline.states_passed() == stretch_states) goto own_draws_done;
                }
            }
            pipeline.advance();
        }
    }

own_draws_done:
    // On into the next stretch, up to its end at most.
    for (;;) {
        const std::uint64_t start = local() - stretch_words;
        if (walk.next.count == prefix_draws || start >= stretch_words) {
            walk.next_end = static_cast<std::uint32_t>(start);
            return WalkEnd::done;
        }
        walk.next.starts[static_cast<std::size_t>(walk.next.count++)] = static_cast<std::uint32_t>(start);
        const bool matched = draw();
        if (poll()) return WalkEnd::stopped;
        if (matched) {
            walk.next_matched = true;
            record_match(walk.next_match, static_cast<std::uint64_t>(walk.next.count - 1));
            return WalkEnd::done;
        }
        if (walk.next.count % draws_per_stage == 0) pipeline.advance();
    }
}

}  // namespace jackpot
