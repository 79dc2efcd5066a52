// The draw search on every core: the same draw count, progress counts and
// final generator state as search_draws (and the literal search), found by
// several threads at once.
//
// The stream is cut into stretches of mt19937::jump_states states, each begun
// by a jump (mersenne_twister_jump.h) and walked by one thread
// (stretch_walk.h); the program thread joins the stretches in order where the
// walk of one meets the walk of the next, and walks a stretch again where they
// do not meet. How, and why the result is the literal search's, is in
// parallel_search.md beside this file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "random/random_source.h"
#include "search/draw_search.h"
#include "search/search_pool.h"
#include "search/stretch_join.h"
#include "search/stretch_walk.h"
#include "search/ticket.h"

namespace jackpot {

// The threads the search uses: the machine's hardware threads (`hardware`, as
// std::thread::hardware_concurrency reports them, 0 when it cannot tell), or
// the processors the program may run on (`usable`, 0 when unknown) when those
// are fewer, as a program confined to one processor gains nothing from a
// second thread and loses the time the two take turns; at least 1.
int search_threads_for(unsigned hardware, int usable);
// The same for this machine and process.
int search_threads();

// The threads of one search: the pool's workers walk stretches and make their
// first states; the program thread (step) joins the walked stretches in order
// and works between.
class SearchTeam {
public:
    // Starts the pool's workers on the search from `first` (a regenerated
    // state) at `position`, for `ticket`.
    SearchTeam(const GeneratorState& first, std::uint32_t position, const Ticket& ticket, SearchKernel kernel,
               SearchPool& pool, const StretchShape& shape);
    ~SearchTeam();
    SearchTeam(const SearchTeam&) = delete;
    SearchTeam& operator=(const SearchTeam&) = delete;

    // The program thread's share, until the joined draws grow or a match is
    // found: joins the stretches that are walked, walks or jumps to the next
    // one, or waits for one. poll() runs after each draw walked, between the
    // pieces of a jump and while waiting, and returns true to stop: then
    // step returns nullopt.
    template <typename Poll>
    std::optional<SearchOutcome> step(Poll&& poll);

    // Ends the workers' share and waits for them; the search is over.
    void stop();

private:
    struct Shared;
    struct MakeTask;

    // What the program thread is to do next.
    struct Action {
        enum class Kind { joined, walk, jump, wait } kind = Kind::wait;
        // walk: the stretch's first state, the offset to walk it from and
        // where the walk goes (a jump is make_first_state's).
        const GeneratorState* from = nullptr;
        std::uint32_t offset = 0;
        StretchWalk* record = nullptr;
    };
    // What the program thread has handed itself, which done() completes.
    enum class Pending { nothing, walk, rewalk, jump };

    // Joins what is walked (kind joined when that changed the outcome), else
    // hands out the next task. Each walk or jump handed out is followed by
    // done() once it is complete, or a walk by abandon() when it is left.
    Action next_action();
    std::optional<Action> join_walked();
    Action hand_out();
    Action walk_of(Pending pending, std::uint64_t stretch, std::uint32_t offset);
    void done();
    // The jump handed out: makes its first state; between() runs between its
    // pieces and, returning true, abandons it (false).
    bool make_first_state(mt19937::JumpBetween between);
    // For the program thread's walk of a stretch: whether a stretch before it
    // found a match; then the walk is left (abandon), to be walked again only
    // should that match not be on the true draws.
    bool match_before(std::uint64_t stretch) const;
    void abandon();
    // A worker's share.
    void work();

    Ticket ticket_;
    SearchKernel kernel_;
    StretchShape shape_;
    SearchPool& pool_;
    std::unique_ptr<Shared> shared_;
    // The program thread's own: the joining, and the task it has handed itself.
    StretchJoin join_;
    // Where the true draws start in the first stretch, which the program
    // thread walks first.
    std::uint32_t first_offset_;
    Pending pending_ = Pending::nothing;
    std::uint64_t pending_stretch_ = 0;
    std::unique_ptr<MakeTask> making_;
    GeneratorState made_{};
};

// search_draws on the calling thread and the pool's: the same draw count,
// progress counts and final state of the source. poll() runs on the calling
// thread and returns true to stop the search; the search then returns nullopt
// once the pool's threads have left it. With one thread it is search_draws
// itself.
template <typename Progress, typename Poll>
std::optional<std::int32_t> search_draws_on_pool(RandomSource& source, const Ticket& ticket, Progress&& progress,
                                                 Poll&& poll, SearchPool& pool,
                                                 SearchKernel kernel = widest_instruction_set(),
                                                 std::optional<StretchShape> shape = std::nullopt) {
    const int threads = pool.threads();
    if (threads <= 1) return search_draws(source, ticket, progress, poll, kernel);
    const RandomSource::Snapshot snapshot = source.snapshot();
    GeneratorState first = snapshot.words;
    std::uint32_t position = static_cast<std::uint32_t>(snapshot.position);
    if (snapshot.position >= mt19937::state_size) {
        mt19937::regenerate(snapshot.words, first);
        position = 0;
    }
    SearchTeam team(first, position, ticket, kernel, pool, shape.value_or(program_stretch_shape(threads)));
    std::uint64_t progress_reported = 0;
    const auto report_progress = [&](std::uint64_t draws) {
        while ((progress_reported + 1) * draws_per_progress <= draws) {
            ++progress_reported;
            // Counts past 2^31 - 1 wrap around, as the one-thread search's do.
            progress(static_cast<std::int32_t>(
                static_cast<std::uint32_t>(progress_reported * static_cast<std::uint64_t>(draws_per_progress))));
        }
    };
    for (;;) {
        const std::optional<SearchOutcome> outcome = team.step(poll);
        if (!outcome) {
            team.stop();
            return std::nullopt;
        }
        report_progress(outcome->draws);
        if (outcome->matched) {
            team.stop();
            source.resume(outcome->state, static_cast<int>(outcome->position));
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(outcome->draws));
        }
    }
}

// The same on `threads` threads that the search starts and joins.
template <typename Progress, typename Poll>
std::optional<std::int32_t> search_draws_on_threads(RandomSource& source, const Ticket& ticket, Progress&& progress,
                                                    Poll&& poll, int threads,
                                                    SearchKernel kernel = widest_instruction_set(),
                                                    std::optional<StretchShape> shape = std::nullopt) {
    SearchPool pool(threads);
    return search_draws_on_pool(source, ticket, progress, poll, pool, kernel, shape);
}

template <typename Poll>
std::optional<SearchOutcome> SearchTeam::step(Poll&& poll) {
    for (;;) {
        const Action action = next_action();
        switch (action.kind) {
        case Action::Kind::joined:
            return join_.outcome();
        case Action::Kind::walk: {
            // A walk of a stretch after one that found a match is left.
            const std::uint64_t stretch = pending_stretch_;
            const auto match_before_it = [&] { return match_before(stretch); };
            const WalkEnd end = walk_stretch(shape_, *action.from, action.offset, ticket_, kernel_, *action.record,
                                             poll, match_before_it);
            if (end == WalkEnd::stopped) return std::nullopt;
            if (end == WalkEnd::halted) {
                abandon();
            } else {
                done();
            }
            break;
        }
        case Action::Kind::jump:
            if (!make_first_state(poll)) return std::nullopt;
            done();
            break;
        case Action::Kind::wait:
            if (poll()) return std::nullopt;
            break;
        }
    }
}

}  // namespace jackpot
