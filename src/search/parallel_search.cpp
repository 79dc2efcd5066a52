// The search team: the stretches' first states, made by jumps; the workers'
// loop; and the program thread's share: joining the walked stretches in order
// (stretch_join.h), walking and jumping between.
#include "search/parallel_search.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <thread>
#include <vector>

#include "base/mutex.h"
#include "base/os.h"

namespace jackpot {

int search_threads_for(unsigned hardware, int usable) {
    // At most 1024, as many processors as an affinity mask describes.
    int threads = hardware > 1 ? static_cast<int>(std::min(hardware, 1024u)) : 1;
    if (usable > 0) threads = std::min(threads, usable);
    return threads;
}

int search_threads() { return search_threads_for(std::thread::hardware_concurrency(), os::usable_processors()); }

namespace {

// The stretch a slot holds while none.
constexpr std::uint64_t no_stretch = ~std::uint64_t{0};

// One stretch in the window of stretches the team works on. Its first state
// is written by the thread that makes it and handed over under the mutex
// (Shared::holds); its walk is written by the thread that walks it and handed
// over by `walked`.
struct Slot {
    GeneratorState start{};
    StretchWalk walk;
    // Set once the walk is complete (by the thread that walked it).
    std::atomic<bool> walked{false};
    // The program thread's alone: it left its walk of the stretch, as a
    // stretch before it holds a match; the stretch is walked again should it
    // be needed.
    bool abandoned = false;
};

// A chain of first states: stretches chain, chain + D, chain + 2D ... (D the
// number of chains), each made from the one before by a jump of D stretches,
// the first from the search's first state.
struct Chain {
    GeneratorState tip{};
    std::uint64_t next = 0;
    bool busy = false;
};

}  // namespace

// A first state to make: the jumps (in stretches) that take `from` to it.
struct SearchTeam::MakeTask {
    int chain = -1;
    std::uint64_t stretch = 0;
    const GeneratorState* from = nullptr;
    std::array<int, 4> jumps{};
    int jump_count = 0;

    // Makes the first state into `made`: the jumps one after another.
    bool make(const StretchShape& shape, GeneratorState& made, mt19937::JumpBetween between) const {
        made = *from;
        for (int k = 0; k < jump_count; ++k) {
            if (!shape.jump(jumps[static_cast<std::size_t>(k)], made, made, between)) return false;
        }
        return true;
    }
};

// What the threads share: the slots, and the schedule of walks and jumps
// under the mutex.
struct SearchTeam::Shared {
    Shared(int threads, int chain_count, const GeneratorState& first)
        : threads(static_cast<std::uint64_t>(threads)),
          window(2 * static_cast<std::uint64_t>(threads) + 2 + static_cast<std::uint64_t>(chain_count)),
          slots(window),
          first(first),
          holds(window, no_stretch),
          chains(static_cast<std::size_t>(chain_count)) {
        for (std::size_t k = 0; k < chains.size(); ++k) chains[k].next = k;
        chains[0].tip = first;
        chains[0].next = chains.size();
        slots[0].start = first;
        holds[0] = 0;
        // The program thread walks the first stretch, from the true start.
        next_walk = 1;
    }

    const std::uint64_t threads;
    // Stretches from the first one not joined on, that may have a first
    // state or a walk at one time.
    const std::uint64_t window;
    std::vector<Slot> slots;
    const GeneratorState first;
    std::atomic<bool> stopping{false};
    // The earliest stretch whose walk found a match: the walks of the
    // stretches after it are most likely not needed.
    std::atomic<std::uint64_t> earliest_match{no_stretch};

    Mutex mutex;
    std::condition_variable_any changed;
    // stop() has run.
    bool stopped GUARDED_BY(mutex) = false;
    // For each slot, the stretch whose first state it holds (none while it is
    // being made).
    std::vector<std::uint64_t> holds GUARDED_BY(mutex);
    // The next stretch to walk; the chains of first states; the stretches
    // joined, [0, joined_end) (the program thread's to change).
    std::uint64_t next_walk GUARDED_BY(mutex) = 0;
    std::vector<Chain> chains GUARDED_BY(mutex);
    std::uint64_t joined_end GUARDED_BY(mutex) = 0;

    Slot& slot(std::uint64_t stretch) { return slots[stretch % window]; }

    void note_match(std::uint64_t stretch) {
        std::uint64_t earliest = earliest_match.load(std::memory_order_relaxed);
        while (stretch < earliest && !earliest_match.compare_exchange_weak(earliest, stretch)) {
        }
    }

    // Whether a stretch may be walked or a first state made.
    bool known(std::uint64_t stretch) REQUIRES(mutex) { return holds[stretch % window] == stretch; }
    // A stretch after one whose walk found a match not joined yet: its walk
    // is most likely not needed (it is, should that match not be a true one,
    // once the stretch with the match is joined).
    bool past_a_match(std::uint64_t stretch) const REQUIRES(mutex) {
        const std::uint64_t earliest = earliest_match.load(std::memory_order_relaxed);
        return earliest >= joined_end && stretch > earliest;
    }
    bool can_walk() REQUIRES(mutex) {
        return next_walk < joined_end + window && known(next_walk) && !past_a_match(next_walk);
    }
    // The chain whose next first state comes soonest in the stream, of those
    // that no thread is extending and whose next stretch fits the window.
    int chain_to_extend() const REQUIRES(mutex) {
        int found = -1;
        for (std::size_t k = 0; k < chains.size(); ++k) {
            const Chain& chain = chains[k];
            if (chain.busy || chain.next >= joined_end + window || past_a_match(chain.next)) continue;
            if (found < 0 || chain.next < chains[static_cast<std::size_t>(found)].next) found = static_cast<int>(k);
        }
        return found;
    }
    bool can_jump() const REQUIRES(mutex) { return chain_to_extend() >= 0; }
    // Fewer first states ready than there are threads.
    bool few_ready() REQUIRES(mutex) {
        std::uint64_t ahead = 0;
        for (std::uint64_t e = next_walk; e < joined_end + window && known(e); ++e) ++ahead;
        return ahead < threads;
    }

    // Takes the next first state of `chain` (from chain_to_extend, which a
    // match noted meanwhile may change) to make.
    MakeTask begin_make(int chain_index) REQUIRES(mutex) {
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
        slot(task.stretch).walked.store(false, std::memory_order_relaxed);
        holds[task.stretch % window] = no_stretch;
        return task;
    }
    // The state made for the task.
    void end_make(const MakeTask& task, const GeneratorState& made) REQUIRES(mutex) {
        Chain& chain = chains[static_cast<std::size_t>(task.chain)];
        chain.tip = made;
        chain.next += chains.size();
        chain.busy = false;
        slot(task.stretch).start = made;
        holds[task.stretch % window] = task.stretch;
    }
    // A task given up (the search stops).
    void drop_make(const MakeTask& task) REQUIRES(mutex) { chains[static_cast<std::size_t>(task.chain)].busy = false; }
    // Hands out the next stretch to walk.
    std::uint64_t take_walk() REQUIRES(mutex) { return next_walk++; }
};

SearchTeam::SearchTeam(const GeneratorState& first, std::uint32_t position, const Ticket& ticket, SearchKernel kernel,
                       SearchPool& pool, const StretchShape& shape)
    : ticket_(ticket),
      kernel_(kernel),
      shape_(shape),
      pool_(pool),
      shared_(std::make_unique<Shared>(pool.threads(), shape.chains, first)),
      join_(position),
      first_offset_(position),
      pending_(Pending::walk),
      pending_stretch_(0),
      making_(std::make_unique<MakeTask>()) {
    pool_.start([this] { work(); });
}

// A worker's share: walks the next stretch whose first state is made, or
// makes the next first state when fewer are ready than there are threads,
// until the search stops.
void SearchTeam::work() {
    Shared& shared = *shared_;
    const auto stopping = [&shared] { return shared.stopping.load(std::memory_order_relaxed); };
    const auto never = [] { return false; };
    MutexLock lock(shared.mutex);
    for (;;) {
        while (!stopping() && !shared.can_walk() && !shared.can_jump()) shared.changed.wait(lock);
        if (stopping()) return;
        // A first state ahead for every thread comes before a walk.
        const int chain = shared.chain_to_extend();
        const bool walk = shared.can_walk();
        if (chain >= 0 && (!walk || shared.few_ready())) {
            const MakeTask task = shared.begin_make(chain);
            lock.unlock();
            GeneratorState made;
            const bool jumped = task.make(shape_, made, stopping);
            lock.lock();
            if (!jumped) {
                shared.drop_make(task);
                return;
            }
            shared.end_make(task, made);
            shared.changed.notify_all();
        } else if (walk) {
            const std::uint64_t stretch = shared.take_walk();
            Slot& slot = shared.slot(stretch);
            lock.unlock();
            const WalkEnd end = walk_stretch(shape_, slot.start, 0, ticket_, kernel_, slot.walk, never, stopping);
            if (end != WalkEnd::done) {
                lock.lock();
                return;
            }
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
        MutexLock lock(shared.mutex);
        if (shared.stopped) return;
        shared.stopped = true;
        shared.stopping.store(true, std::memory_order_relaxed);
    }
    shared.changed.notify_all();
    pool_.finish();
}

SearchTeam::Action SearchTeam::next_action() {
    if (pending_ != Pending::nothing) {
        // The walk of the first stretch, handed out at the start.
        return walk_of(pending_, pending_stretch_, first_offset_);
    }
    if (const std::optional<Action> joined = join_walked()) return *joined;
    return hand_out();
}

SearchTeam::Action SearchTeam::walk_of(Pending pending, std::uint64_t stretch, std::uint32_t offset) {
    pending_ = pending;
    pending_stretch_ = stretch;
    Slot& slot = shared_->slot(stretch);
    return {Action::Kind::walk, &slot.start, offset, &slot.walk};
}

// Joins the stretches walked so far, in order: the joined action when that
// changed the outcome, the walk again of a stretch that needs it, or nothing
// when the next stretch is not walked yet.
std::optional<SearchTeam::Action> SearchTeam::join_walked() {
    Shared& shared = *shared_;
    bool changed = false;
    for (;;) {
        const std::uint64_t stretch = join_.stretches_joined();
        {
            MutexLock lock(shared.mutex);
            if (stretch >= shared.next_walk) break;
        }
        Slot& slot = shared.slot(stretch);
        if (!slot.walked.load(std::memory_order_acquire)) {
            if (!slot.abandoned) break;
            // The program thread left this walk for a match before it that
            // proved not to be on the true draws: walked again from the
            // first true draw into the stretch.
            slot.abandoned = false;
            join_.rewalk_left();
            return walk_of(Pending::rewalk, stretch, join_.rewalk_start());
        }
        switch (join_.join(slot.walk)) {
        case StretchJoin::Joined::matched:
            return Action{Action::Kind::joined};
        case StretchJoin::Joined::walk_again:
            return walk_of(Pending::rewalk, stretch, join_.rewalk_start());
        case StretchJoin::Joined::on:
            break;
        }
        {
            MutexLock lock(shared.mutex);
            ++shared.joined_end;
        }
        shared.changed.notify_all();
        changed = true;
    }
    if (changed) return Action{Action::Kind::joined};
    return std::nullopt;
}

// The program thread walks whenever a stretch is ready (the workers keep
// first states ahead), and makes one only when none is.
SearchTeam::Action SearchTeam::hand_out() {
    Shared& shared = *shared_;
    MutexLock lock(shared.mutex);
    const bool walk = shared.can_walk();
    const int chain = walk ? -1 : shared.chain_to_extend();
    if (chain >= 0) {
        *making_ = shared.begin_make(chain);
        pending_ = Pending::jump;
        pending_stretch_ = making_->stretch;
        return {Action::Kind::jump};
    }
    if (walk) return walk_of(Pending::walk, shared.take_walk(), 0);
    return {Action::Kind::wait};
}

bool SearchTeam::make_first_state(mt19937::JumpBetween between) { return making_->make(shape_, made_, between); }

bool SearchTeam::match_before(std::uint64_t stretch) const {
    // Only a match not yet joined counts: one in a stretch joined already was
    // not on the true draws.
    const std::uint64_t earliest = shared_->earliest_match.load(std::memory_order_relaxed);
    return earliest >= join_.stretches_joined() && earliest < stretch;
}

void SearchTeam::abandon() {
    shared_->slot(pending_stretch_).abandoned = true;
    pending_ = Pending::nothing;
}

void SearchTeam::done() {
    Shared& shared = *shared_;
    const Pending pending = pending_;
    pending_ = Pending::nothing;
    switch (pending) {
    case Pending::walk: {
        Slot& slot = shared.slot(pending_stretch_);
        slot.walked.store(true, std::memory_order_release);
        if (slot.walk.matched) shared.note_match(pending_stretch_);
        break;
    }
    case Pending::rewalk:
        shared.slot(pending_stretch_).walked.store(true, std::memory_order_release);
        break;
    case Pending::jump: {
        {
            MutexLock lock(shared.mutex);
            shared.end_make(*making_, made_);
        }
        shared.changed.notify_all();
        break;
    }
    case Pending::nothing:
        break;
    }
}

}  // namespace jackpot
