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
#include <type_traits>

#include "random/random_source.h"
#include "search/draw_search.h"
#include "search/search_pool.h"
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

class SearchTeam;

// What the program thread asks of the team, and what joining the stretches
// found (parallel_search.cpp).
struct SearchOutcome {
    // The true draws joined so far (all of them once matched).
    std::uint64_t draws = 0;
    bool matched = false;
    // The generator after the matching draw.
    GeneratorState state{};
    std::uint32_t position = 0;
};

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
    // pieces of a jump and while waiting; nullopt when it asked to stop.
    template <typename Poll>
    std::optional<SearchOutcome> step(Poll&& poll);

    // Ends the workers' share and waits for them; the search is over.
    void stop();

    // What the program thread is to do next.
    struct Action {
        enum class Kind { joined, walk, jump, wait } kind = Kind::wait;
        // walk: the stretch's first state, the offset to walk it from and
        // where the walk goes (a jump is make_first_state's).
        const GeneratorState* from = nullptr;
        std::uint32_t offset = 0;
        StretchWalk* record = nullptr;
    };
    // Joins what is walked into `outcome` (kind joined when that changed it),
    // else hands out the next task. Each walk or jump handed out is followed
    // by done() once it is complete.
    Action next_action(SearchOutcome& outcome);
    void done();
    // The jump handed out: makes its first state; between(context) runs
    // between its pieces and, returning true, abandons it (false).
    bool make_first_state(bool (*between)(void*), void* context);
    // For the program thread's walk of a stretch: whether a stretch before it
    // found a match; then the walk is left (abandon), to be walked again only
    // should that match not be on the true draws.
    std::uint64_t pending_stretch() const;
    bool match_before(std::uint64_t stretch) const;
    void abandon();

private:
    struct Shared;
    void work();

    Ticket ticket_;
    SearchKernel kernel_;
    StretchShape shape_;
    SearchPool& pool_;
    std::unique_ptr<Shared> shared_;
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
    if (threads <= 1) {
        struct Stopped {};
        try {
            return search_draws(source, ticket, progress, [&] {
                if (poll()) throw Stopped{};
            }, kernel);
        } catch (const Stopped&) {
            return std::nullopt;
        }
    }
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
std::optional<std::int32_t> search_draws_on_threads(RandomSource& source, const Ticket& ticket,
                                                    Progress&& progress, Poll&& poll, int threads,
                                                    SearchKernel kernel = widest_instruction_set(),
                                                    std::optional<StretchShape> shape = std::nullopt) {
    SearchPool pool(threads);
    return search_draws_on_pool(source, ticket, progress, poll, pool, kernel, shape);
}

template <typename Poll>
std::optional<SearchOutcome> SearchTeam::step(Poll&& poll) {
    SearchOutcome outcome;
    for (;;) {
        const Action action = next_action(outcome);
        switch (action.kind) {
            case Action::Kind::joined:
                return outcome;
            case Action::Kind::walk: {
                // A walk of a stretch after one that found a match is left.
                const std::uint64_t stretch = pending_stretch();
                const auto match_before_it = [&] { return match_before(stretch); };
                const WalkEnd end =
                    walk_stretch(shape_, *action.from, action.offset, ticket_, kernel_, *action.record, poll,
                                 match_before_it);
                if (end == WalkEnd::stopped) return std::nullopt;
                if (end == WalkEnd::halted) {
                    abandon();
                    break;
                }
                done();
                break;
            }
            case Action::Kind::jump: {
                using PollType = std::remove_reference_t<Poll>;
                const auto between = [](void* context) { return (*static_cast<PollType*>(context))(); };
                void* context = const_cast<void*>(static_cast<const void*>(std::addressof(poll)));
                if (!make_first_state(between, context)) return std::nullopt;
                done();
                break;
            }
            case Action::Kind::wait:
                if (poll()) return std::nullopt;
                break;
        }
    }
}

}  // namespace jackpot
