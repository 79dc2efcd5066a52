// The draw search on every core: the same draw count, progress counts and
// final generator state as search_draws (and the literal search), found by
// several threads at once.
//
// Design: stretches of the stream. The draws come from one MT19937 stream and
// take 6 to 8 words each, so the work does not split by itself. The stream is
// cut into stretches of mt19937::jump_states (4096) generator states, about
// 400,000 draws or under 2 ms of one core's search. A stretch's first state
// is made by jumping the generator ahead (mersenne_twister_jump.h: the stream
// is linear over GF(2), so a jump of a fixed distance is a fixed polynomial,
// worked out once, applied to a state in about 19 microseconds with AVX-512's
// carry-less multiply, a ninetieth of a stretch's walk, or in 0.13 to 0.25 ms
// as sums of windows of the stream without it, under a seventh). Each thread takes the next stretch whose first state is
// made, walks it with the one-thread search's pipeline and kernels
// (stretch_walk.h) and records its first and last draws; a worker makes the
// next first state first when fewer are ready than there are threads, the
// program thread only when none is ready. The first states
// come along chains, each jump waiting for the one before it on its chain:
// one chain, jumping one stretch at a time, keeps about ten threads walking
// even with the slower jump; more threads get 2, 4 or 8 chains, each jumping as many stretches at a time
// (program_stretch_shape), so that the jumps keep up with the walks.
// A pipeline (threads that make blocks for one walker) was the other way: it
// splits one core's work in two unequal halves, the making and the walk,
// which the one-thread search already overlaps on one core, and it cannot go
// past two cores; stretches scale with the cores.
//
// Why the result is the literal's. Only the first stretch's walk starts where
// the draws start. A later stretch's walk starts at the stretch's first word
// as if a draw started there, which it may not. But the walk of the stretch
// before, once its draws are the true ones, goes on past its stretch's end
// for 256 draws: those are the true draws that enter the next stretch. Where
// one of their starts equals one of the starts the next stretch's walk
// recorded, the two walks draw the same words from there on, so the next
// stretch's draws from that start are the true ones. The program thread joins
// the stretches in order this way (SearchTeam::next_action): the true draw
// count is the sum of the true draws of each stretch; the first match is the
// first match on the true draws (a walk ends at its first match, so a match on
// draws that are not the true ones, before the walks meet, leaves walks that
// do not meet; one found by the walk into the next stretch is a true one); and
// the generator is left as the matching draw leaves it. When two walks do not
// meet among the draws kept, the program thread walks the stretch again from
// the end of the true draws into it, a start it knows to be true. A hand-over
// costs a comparison of two lists of 256 starts; two walks meet within a few
// dozen draws as a rule. The program thread leaves its own walk of a stretch
// when an earlier stretch's walk has found a match, and walks it again only
// should that match not be a true one.
//
// The program thread walks stretches too. It calls poll() after every draw of
// its own walks, between the pieces of a jump (256 of the polynomial's
// terms, about a microsecond), and while it waits for another thread's
// stretch, so that a key is taken, and the close request acted on, within one
// draw or one such piece of work (the one-thread search takes it within one
// draw). As it walks the first stretch from the true start and polls after
// each of its draws, a search that ends in the first stretch polls exactly
// once per draw, as the literal one; a longer one polls at least once per
// draw of the first stretch, far more than the key queue holds. Progress
// counts are reported in order, each once the joined stretches' draws pass it.
//
// Threads: the program thread and the workers of a SearchPool, which lives
// with the program (search_pool.h) so that a search does not wait for new
// threads to be placed on the cores; a search leaves none of them working,
// whichever way it ends (a match, a poll that asks to stop, an exception from
// poll or progress), and the pool ends and joins them as the program ends.
// Memory, per thread: a pipeline (about 12 KB), a jump's scratch while it
// jumps (170 KB for the carry-less jump, 125 KB for the window sums), and
// about 20 KB of the records of the 2 × threads + 2 + chains stretches the
// search keeps (each a first state and a walk's first and last draws): about
// 200 KB.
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
