// The search team: the stretches' first states, made by jumps; the workers'
// loop; and the program thread's joining of the walked stretches in order
// (parallel_search.h says why that gives the literal search's result).
#include "search/parallel_search.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/os.h"
#include "random/mersenne_twister_jump.h"

namespace jackpot {

namespace {

bool program_jump(int stretches, const GeneratorState& from, GeneratorState& to, bool (*between)(void*),
                  void* context) {
    return mt19937::jump_ahead_by(stretches, from, to, between, context);
}

}  // namespace

StretchShape program_stretch_shape(int threads) {
    // One chain of first states keeps about ten threads walking (a jump as
    // window sums takes up to a tenth of a stretch's walk, the carry-less one
    // far less); more threads get more chains.
    int chains = 1;
    while (chains < mt19937::jump_multiples.back() && chains * 8 < threads) chains *= 2;
    return {mt19937::jump_states, program_jump, prefix_draws_kept, chains};
}

int search_threads_for(unsigned hardware, int usable) {
    // At most 1024, as many processors as an affinity mask describes.
    int threads = hardware > 1 ? static_cast<int>(std::min(hardware, 1024u)) : 1;
    if (usable > 0) threads = std::min(threads, usable);
    return threads;
}

int search_threads() { return search_threads_for(std::thread::hardware_concurrency(), os::usable_processors()); }

namespace {

// One stretch in the window of stretches the team works on.
struct Slot {
    // The stretch's first generator state.
    GeneratorState start{};
    StretchWalk walk;
    // Set once the walk is complete (by the thread that walked it).
    std::atomic<bool> walked{false};
    // The program thread left its walk of the stretch, as a stretch before it
    // holds a match; the stretch is walked again should it be needed.
    bool abandoned = false;
    // Under the mutex: the stretch whose first state the slot holds (none
    // while it is being made).
    std::uint64_t holds = ~std::uint64_t{0};
};

// A chain of first states: stretches chain, chain + D, chain + 2D ... (D the
// number of chains), each made from the one before by a jump of D stretches,
// the first from the search's first state.
struct Chain {
    GeneratorState tip{};
    std::uint64_t next = 0;
    bool busy = false;
};

// A first state to make: the jumps (in stretches) that take `from` to it.
struct MakeTask {
    int chain = -1;
    std::uint64_t stretch = 0;
    const GeneratorState* from = nullptr;
    std::array<int, 4> jumps{};
    int jump_count = 0;
};

// The index of the first start that both lists hold, in each list: the point
// where the two walks meet. Both lists are in ascending order.
bool first_common_start(const DrawStarts& a, const DrawStarts& b, int& index_a, int& index_b) {
    int i = 0;
    int k = 0;
    while (i < a.count && k < b.count) {
        const std::uint32_t x = a.starts[static_cast<std::size_t>(i)];
        const std::uint32_t y = b.starts[static_cast<std::size_t>(k)];
        if (x == y) {
            index_a = i;
            index_b = k;
            return true;
        }
        if (x < y) {
            ++i;
        } else {
            ++k;
        }
    }
    return false;
}

}  // namespace

struct SearchTeam::Shared {
    Shared(int threads, int chain_count, const GeneratorState& first, std::uint32_t first_offset)
        : threads(static_cast<std::uint64_t>(threads)),
          window(2 * static_cast<std::uint64_t>(threads) + 2 + static_cast<std::uint64_t>(chain_count)),
          slots(window),
          chains(static_cast<std::size_t>(chain_count)),
          first(first),
          first_offset(first_offset) {
        for (std::size_t k = 0; k < chains.size(); ++k) chains[k].next = k;
        chains[0].tip = first;
        chains[0].next = chains.size();
        slots[0].start = first;
        slots[0].holds = 0;
    }

    const std::uint64_t threads;
    // Stretches from the first one not joined on, that may have a first
    // state or a walk at one time.
    const std::uint64_t window;
    std::vector<Slot> slots;
    std::atomic<bool> stopping{false};
    // Under the mutex: stop() has run.
    bool stopped = false;
    // The earliest stretch whose walk found a match: the walks of the
    // stretches after it are most likely not needed.
    std::atomic<std::uint64_t> earliest_match{~std::uint64_t{0}};

    void note_match(std::uint64_t stretch) {
        std::uint64_t earliest = earliest_match.load(std::memory_order_relaxed);
        while (stretch < earliest && !earliest_match.compare_exchange_weak(earliest, stretch)) {
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    // Under the mutex: the next stretch to walk; the chains of first states;
    // the stretches joined, [0, joined_end).
    std::uint64_t next_walk = 0;
    std::vector<Chain> chains;
    std::uint64_t joined_end = 0;
    const GeneratorState first;

    // The program thread's own. The first stretch's start.
    const std::uint32_t first_offset;
    // The true draws joined so far, up to the start of stretch joined_end,
    // and the true draws into that stretch (the continuation of the last
    // joined walk): their starts, a match among them, where they end.
    SearchOutcome outcome;
    DrawStarts entry;
    bool entry_matched = false;
    FoundMatch entry_match;
    std::uint32_t entry_end = 0;
    // What done() completes.
    enum class Pending { nothing, walk, rewalk, jump } pending = Pending::nothing;
    std::uint64_t pending_stretch = 0;
    std::uint32_t rewalk_start = 0;
    // The walk of stretch joined_end starts at a true start, after the
    // entry's draws: all its draws are true ones.
    bool rewalked = false;
    // The first state the program thread is making.
    MakeTask making;
    GeneratorState made{};

    Slot& slot(std::uint64_t stretch) { return slots[stretch % window]; }

    // Under the mutex: whether a stretch may be walked or a first state made.
    bool known(std::uint64_t stretch) { return slot(stretch).holds == stretch; }
    // A stretch after one whose walk found a match not joined yet: its walk
    // is most likely not needed (it is, should that match not be a true one,
    // once the stretch with the match is joined).
    bool past_a_match(std::uint64_t stretch) const {
        const std::uint64_t earliest = earliest_match.load(std::memory_order_relaxed);
        return earliest >= joined_end && stretch > earliest;
    }
    bool can_walk() {
        return next_walk < joined_end + window && known(next_walk) && !past_a_match(next_walk);
    }
    // The chain whose next first state comes soonest in the stream, of those
    // that no thread is extending and whose next stretch fits the window.
    int chain_to_extend() const {
        int found = -1;
        for (std::size_t k = 0; k < chains.size(); ++k) {
            const Chain& chain = chains[k];
            if (chain.busy || chain.next >= joined_end + window || past_a_match(chain.next)) continue;
            if (found < 0 || chain.next < chains[static_cast<std::size_t>(found)].next) found = static_cast<int>(k);
        }
        return found;
    }
    bool can_jump() const { return chain_to_extend() >= 0; }
    // Fewer first states ready than there are threads.
    bool few_ready() {
        std::uint64_t ahead = 0;
        for (std::uint64_t e = next_walk; e < joined_end + window && known(e); ++e) ++ahead;
        return ahead < threads;
    }

    // Under the mutex: takes the next first state of `chain` (from
    // chain_to_extend, which a match noted meanwhile may change) to make.
    MakeTask begin_make(int chain_index) {
        MakeTask task;
        task.chain = chain_index;
        Chain& chain = chains[static_cast<std::size_t>(task.chain)];
        chain.busy = true;
        task.stretch = chain.next;
        const std::uint64_t count = chains.size();
        if (task.stretch < count) {
            // A chain's first stretch, from the search's first state: the
            // jumps of its index in powers of two.
            task.from = &first;
            for (int bit = 0; (std::uint64_t{1} << bit) <= task.stretch; ++bit) {
                if ((task.stretch >> bit) & 1u) task.jumps[static_cast<std::size_t>(task.jump_count++)] = 1 << bit;
            }
        } else {
            task.from = &chain.tip;
            task.jumps[0] = static_cast<int>(count);
            task.jump_count = 1;
        }
        Slot& slot = this->slot(task.stretch);
        slot.walked.store(false, std::memory_order_relaxed);
        slot.abandoned = false;
        slot.holds = ~std::uint64_t{0};
        return task;
    }
    // Under the mutex: the state made for the task.
    void end_make(const MakeTask& task, const GeneratorState& made) {
        Chain& chain = chains[static_cast<std::size_t>(task.chain)];
        chain.tip = made;
        chain.next += chains.size();
        chain.busy = false;
        Slot& slot = this->slot(task.stretch);
        slot.start = made;
        slot.holds = task.stretch;
    }
    // Under the mutex: a task given up (the search stops).
    void drop_make(const MakeTask& task) { chains[static_cast<std::size_t>(task.chain)].busy = false; }
};

namespace {

// Makes the task's first state into `made`: its jumps one after another.
bool jump_to_first_state(const StretchShape& shape, const MakeTask& task, GeneratorState& made,
                         bool (*between)(void*), void* context) {
    made = *task.from;
    for (int k = 0; k < task.jump_count; ++k) {
        if (!shape.jump(task.jumps[static_cast<std::size_t>(k)], made, made, between, context)) return false;
    }
    return true;
}

}  // namespace

SearchTeam::SearchTeam(const GeneratorState& first, std::uint32_t position, const Ticket& ticket,
                       SearchKernel kernel, SearchPool& pool, const StretchShape& shape)
    : ticket_(ticket),
      kernel_(kernel),
      shape_(shape),
      pool_(pool),
      shared_(std::make_unique<Shared>(pool.threads(), shape.chains, first, position)) {
    Shared& shared = *shared_;
    shared.entry.starts[0] = position;
    shared.entry.count = 1;
    // The program thread walks the first stretch, from the true start.
    shared.next_walk = 1;
    shared.pending = Shared::Pending::walk;
    shared.pending_stretch = 0;
    pool_.start([this] { work(); });
}

// A worker's share: walks the next stretch whose first state is made, or
// makes the next first state when fewer are ready than there are threads,
// until the search stops.
void SearchTeam::work() {
    Shared& shared = *shared_;
    const auto stopping = [&shared] { return shared.stopping.load(std::memory_order_relaxed); };
    const auto stopping_between = [](void* context) {
        return static_cast<Shared*>(context)->stopping.load(std::memory_order_relaxed);
    };
    const auto never = [] { return false; };
    std::unique_lock lock(shared.mutex);
    for (;;) {
        shared.changed.wait(lock, [&] { return stopping() || shared.can_walk() || shared.can_jump(); });
        if (stopping()) return;
        // A first state ahead for every thread comes before a walk.
        const int chain = shared.chain_to_extend();
        const bool walk = shared.can_walk();
        if (chain >= 0 && (!walk || shared.few_ready())) {
            const MakeTask task = shared.begin_make(chain);
            lock.unlock();
            GeneratorState made;
            const bool jumped = jump_to_first_state(shape_, task, made, stopping_between, &shared);
            lock.lock();
            if (!jumped) {
                shared.drop_make(task);
                return;
            }
            shared.end_make(task, made);
            shared.changed.notify_all();
        } else if (walk) {
            const std::uint64_t stretch = shared.next_walk++;
            Slot& slot = shared.slot(stretch);
            lock.unlock();
            const WalkEnd end =
                walk_stretch(shape_, slot.start, 0, ticket_, kernel_, slot.walk, never, stopping);
            if (end != WalkEnd::done) return;
            // Read before the walk is handed over: once it is, the program
            // thread may join it and the slot go to a later stretch.
            const bool matched = slot.walk.matched;
            slot.walked.store(true, std::memory_order_release);
            if (matched) shared.note_match(stretch);
            lock.lock();
        }
    }
}

SearchTeam::~SearchTeam() { stop(); }

void SearchTeam::stop() {
    Shared& shared = *shared_;
    {
        std::lock_guard lock(shared.mutex);
        if (shared.stopped) return;
        shared.stopped = true;
        shared.stopping.store(true, std::memory_order_relaxed);
    }
    shared.changed.notify_all();
    pool_.finish();
}

SearchTeam::Action SearchTeam::next_action(SearchOutcome& outcome) {
    Shared& shared = *shared_;
    if (shared.pending != Shared::Pending::nothing) {
        // The walk of the first stretch, handed out at the start.
        Slot& slot = shared.slot(shared.pending_stretch);
        return {Action::Kind::walk, &slot.start, shared.first_offset, &slot.walk};
    }
    bool changed = false;
    for (;;) {
        const std::uint64_t stretch = shared.joined_end;
        Slot& slot = shared.slot(stretch);
        {
            std::lock_guard lock(shared.mutex);
            if (stretch >= shared.next_walk) break;
        }
        if (!slot.walked.load(std::memory_order_acquire)) {
            if (!slot.abandoned) break;
            // The program thread left this walk for a match before it that
            // proved not to be on the true draws: walked again from the
            // first true draw into the stretch.
            slot.abandoned = false;
            shared.rewalk_start = shared.entry.count > 0 ? shared.entry.starts[0] : shared.entry_end;
            shared.pending = Shared::Pending::rewalk;
            shared.pending_stretch = stretch;
            return {Action::Kind::walk, &slot.start, shared.rewalk_start, &slot.walk};
        }
        const StretchWalk& walk = slot.walk;
        SearchOutcome& joined = shared.outcome;
        // A match among the true draws into the stretch is the first one.
        if (shared.entry_matched) {
            joined.draws += shared.entry_match.index + 1;
            joined.matched = true;
            joined.state = shared.entry_match.state;
            joined.position = shared.entry_match.position;
            outcome = joined;
            return {Action::Kind::joined};
        }
        int from_entry = 0;
        int from_walk = 0;
        const bool met = shared.rewalked || first_common_start(shared.entry, walk.first, from_entry, from_walk);
        shared.rewalked = false;
        if (!met) {
            // The walk of the stretch did not meet the true draws among the
            // draws kept: it is walked again from a true start, where the
            // true draws into it end. (A walk ends at its first match, so a
            // match on draws that are not the true ones, before the walks
            // meet, shows here too.)
            joined.draws += static_cast<std::uint64_t>(shared.entry.count);
            shared.rewalk_start = shared.entry_end;
            shared.pending = Shared::Pending::rewalk;
            shared.pending_stretch = stretch;
            return {Action::Kind::walk, &slot.start, shared.rewalk_start, &slot.walk};
        }
        joined.draws += static_cast<std::uint64_t>(from_entry);
        if (walk.matched) {
            joined.draws += walk.match.index - static_cast<std::uint64_t>(from_walk) + 1;
            joined.matched = true;
            joined.state = walk.match.state;
            joined.position = walk.match.position;
            outcome = joined;
            return {Action::Kind::joined};
        }
        joined.draws += walk.draws - static_cast<std::uint64_t>(from_walk);
        shared.entry = walk.next;
        shared.entry_matched = walk.next_matched;
        shared.entry_match = walk.next_match;
        shared.entry_end = walk.next_end;
        {
            std::lock_guard lock(shared.mutex);
            ++shared.joined_end;
        }
        shared.changed.notify_all();
        changed = true;
    }
    if (changed) {
        outcome = shared.outcome;
        return {Action::Kind::joined};
    }
    // The program thread walks whenever a stretch is ready (the workers keep
    // first states ahead), and makes one only when none is.
    std::lock_guard lock(shared.mutex);
    const bool walk = shared.can_walk();
    const int chain = walk ? -1 : shared.chain_to_extend();
    if (chain >= 0) {
        shared.making = shared.begin_make(chain);
        shared.pending = Shared::Pending::jump;
        shared.pending_stretch = shared.making.stretch;
        return {Action::Kind::jump};
    }
    if (walk) {
        const std::uint64_t stretch = shared.next_walk++;
        Slot& slot = shared.slot(stretch);
        shared.pending = Shared::Pending::walk;
        shared.pending_stretch = stretch;
        return {Action::Kind::walk, &slot.start, 0, &slot.walk};
    }
    return {Action::Kind::wait};
}

bool SearchTeam::make_first_state(bool (*between)(void*), void* context) {
    Shared& shared = *shared_;
    return jump_to_first_state(shape_, shared.making, shared.made, between, context);
}

bool SearchTeam::match_before(std::uint64_t stretch) const {
    // Only a match not yet joined counts: one in a stretch joined already was
    // not on the true draws. (joined_end is the program thread's to change.)
    const std::uint64_t earliest = shared_->earliest_match.load(std::memory_order_relaxed);
    return earliest >= shared_->joined_end && earliest < stretch;
}

std::uint64_t SearchTeam::pending_stretch() const { return shared_->pending_stretch; }

void SearchTeam::abandon() {
    Shared& shared = *shared_;
    shared.slot(shared.pending_stretch).abandoned = true;
    shared.pending = Shared::Pending::nothing;
}

void SearchTeam::done() {
    Shared& shared = *shared_;
    const Shared::Pending pending = shared.pending;
    shared.pending = Shared::Pending::nothing;
    switch (pending) {
        case Shared::Pending::walk: {
            Slot& slot = shared.slot(shared.pending_stretch);
            slot.walked.store(true, std::memory_order_release);
            if (slot.walk.matched) shared.note_match(shared.pending_stretch);
            break;
        }
        case Shared::Pending::rewalk:
            // The entry's draws before the rewalk's start are counted.
            shared.rewalked = true;
            shared.slot(shared.pending_stretch).walked.store(true, std::memory_order_release);
            break;
        case Shared::Pending::jump: {
            {
                std::lock_guard lock(shared.mutex);
                shared.end_make(shared.making, shared.made);
            }
            shared.changed.notify_all();
            break;
        }
        case Shared::Pending::nothing:
            break;
    }
}

}  // namespace jackpot
