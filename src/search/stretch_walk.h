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
#include "random/mersenne_twister_jump.h"
#include "search/draw_search.h"

namespace jackpot {

// The most draws whose starts are kept at each end of a walk.
inline constexpr int prefix_draws_kept = 256;

// Jumps a generator state ahead by a number of stretches (1, 2, 4 or 8;
// `to` may be `from`); between() runs now and then and may abandon the jump by
// returning true (the jump then returns false).
using StretchJump = bool (*)(int stretches, const GeneratorState& from, GeneratorState& to,
                             mt19937::JumpBetween between);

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

// The walk of one stretch, in its three parts: the first draws, their starts
// kept; the rest of the stretch's own draws, at full speed; the draws into the
// next stretch, their starts kept. Each part returns the part to walk next.
class StretchWalker {
public:
    enum class Part { own_draws, next_stretch, over };

    StretchWalker(const StretchShape& shape, const GeneratorState& first_state, std::uint32_t offset,
                  const Ticket& ticket, SearchKernel kernel, StretchWalk& walk);

    template <typename Poll>
    Part walk_first_draws(Poll& poll);
    template <typename Poll, typename Halt>
    Part walk_own_draws(Poll& poll, Halt& halt);
    template <typename Poll>
    Part walk_next_draws(Poll& poll);

    // How the walk ended, once a part returned over.
    WalkEnd end() const { return end_; }

private:
    static constexpr std::uint32_t size = mt19937::state_size;

    // The state that holds the offset.
    static GeneratorState state_holding(const GeneratorState& first_state, std::uint32_t offset);

    // The local offset of `position` in the pipeline's current state.
    std::uint64_t local(std::size_t position) const {
        return static_cast<std::uint64_t>(first_index_ + pipeline_.states_passed()) * size + position;
    }
    // The pipeline's current state is the stretch's last, or past it.
    bool in_last_state() const { return first_index_ + pipeline_.states_passed() + 1 == shape_.states; }
    bool past_last_state() const { return first_index_ + pipeline_.states_passed() == shape_.states; }
    // Keeps the start of the draw at `position` among the first (next)
    // draws; false when the list is full or the draw starts past the stretch.
    bool keep_first_start(std::size_t position);
    bool keep_next_start(std::size_t position);
    void record_match(FoundMatch& match, std::uint64_t index, std::size_t position) const;
    // Walks from position_ draw by draw, after_draw(matched) after each,
    // until it returns true: the parts that keep the draws' starts.
    template <typename AfterDraw>
    void walk_draw_by_draw(AfterDraw& after_draw) {
        const auto missed = [&] { return after_draw(false); };
        const auto always_look = [](std::size_t) { return false; };
        pipeline_.walk(position_, missed, always_look, after_draw);
    }
    Part leave(WalkEnd end) {
        end_ = end;
        return Part::over;
    }

    const StretchShape& shape_;
    StretchWalk& walk_;
    std::uint32_t first_index_;
    SearchPipeline pipeline_;
    std::size_t position_;
    WalkEnd end_ = WalkEnd::done;
};

// Walks the stretch whose first state is `first_state` from `offset`.
// poll() runs after every draw and halt() before every closer look (about one
// draw in a hundred); either returning true ends the walk there.
template <typename Poll, typename Halt>
WalkEnd walk_stretch(const StretchShape& shape, const GeneratorState& first_state, std::uint32_t offset,
                     const Ticket& ticket, SearchKernel kernel, StretchWalk& walk, Poll&& poll, Halt&& halt) {
    StretchWalker walker(shape, first_state, offset, ticket, kernel, walk);
    StretchWalker::Part part = walker.walk_first_draws(poll);
    if (part == StretchWalker::Part::own_draws) part = walker.walk_own_draws(poll, halt);
    if (part == StretchWalker::Part::next_stretch) walker.walk_next_draws(poll);
    return walker.end();
}

template <typename Poll>
StretchWalker::Part StretchWalker::walk_first_draws(Poll& poll) {
    if (walk_.first.count == shape_.prefix_draws) return Part::own_draws;
    if (!keep_first_start(position_)) return Part::next_stretch;
    Part next = Part::own_draws;
    const auto after_draw = [&](bool matched) {
        ++walk_.draws;
        if (poll()) {
            next = leave(WalkEnd::stopped);
        } else if (matched) {
            walk_.matched = true;
            record_match(walk_.match, walk_.draws - 1, position_);
            next = leave(WalkEnd::done);
        } else if (walk_.first.count == shape_.prefix_draws) {
            next = Part::own_draws;
        } else if (!keep_first_start(position_)) {
            next = Part::next_stretch;
        } else {
            return false;
        }
        return true;
    };
    walk_draw_by_draw(after_draw);
    return next;
}

// The rest of the stretch, as search_draws walks: a block's draws that miss
// the ticket are a table read and an add each; the end of the stretch is
// only ever met by a closer look, as it is the end of a state.
template <typename Poll, typename Halt>
StretchWalker::Part StretchWalker::walk_own_draws(Poll& poll, Halt& halt) {
    Part next = Part::next_stretch;
    std::size_t position = position_;
    // The count in a register of its own while the draws miss.
    std::uint64_t draws = walk_.draws;
    const auto missed = [&] {
        ++draws;
        if (!poll()) return false;
        walk_.draws = draws;
        next = leave(WalkEnd::stopped);
        return true;
    };
    const auto before_look = [&](std::size_t at) {
        walk_.draws = draws;
        if (at == size && in_last_state()) return true;
        if (!halt()) return false;
        next = leave(WalkEnd::halted);
        return true;
    };
    const auto looked = [&](bool matched) {
        walk_.draws = ++draws;
        if (poll()) {
            next = leave(WalkEnd::stopped);
            return true;
        }
        if (matched) {
            walk_.matched = true;
            record_match(walk_.match, draws - 1, position);
            next = leave(WalkEnd::done);
            return true;
        }
        return past_last_state();
    };
    pipeline_.walk(position, missed, before_look, looked);
    position_ = position;
    return next;
}

// On into the next stretch, up to its end at most.
template <typename Poll>
StretchWalker::Part StretchWalker::walk_next_draws(Poll& poll) {
    if (!keep_next_start(position_)) return leave(WalkEnd::done);
    Part next = Part::over;
    const auto after_draw = [&](bool matched) {
        if (poll()) {
            next = leave(WalkEnd::stopped);
        } else if (matched) {
            walk_.next_matched = true;
            record_match(walk_.next_match, static_cast<std::uint64_t>(walk_.next.count - 1), position_);
            next = leave(WalkEnd::done);
        } else if (!keep_next_start(position_)) {
            next = leave(WalkEnd::done);
        } else {
            return false;
        }
        return true;
    };
    walk_draw_by_draw(after_draw);
    return next;
}

}  // namespace jackpot
