// The search team: the stretches' first states, made by jumps; the workers'
// loop; and the program thread's joining of the walked stretches in order
// (parallel_search.h says why that gives the literal search's result).
#include "simulation/parallel_search.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "random/mersenne_twister_jump.h"

namespace jackpot {

StretchShape program_stretch_shape() {
    return {mt19937::jump_states, mt19937::jump_ahead, prefix_draws_kept};
}

int search_threads() {
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 1 ? static_cast<int>(hardware) : 1;
}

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
    Shared(int threads, std::uint32_t first_offset)
        : threads(static_cast<std::uint64_t>(threads)),
          window(2 * static_cast<std::uint64_t>(threads) + 2),
          slots(window),
          first_offset(first_offset) {}

    const std::uint64_t threads;
    // Stretches from the first one not joined on, that may have a first
    // state or a walk at one time.
    const std::uint64_t window;
    std::vector<Slot> slots;
    std::vector<std::thread> workers;
    std::atomic<bool> stopping{false};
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
    // Under the mutex: the next stretch to walk; the stretches whose first
    // state is known, [0, known_end); a jump under way; the stretches joined,
    // [0, joined_end).
    std::uint64_t next_walk = 0;
    std::uint64_t known_end = 1;
    bool jumping = false;
    std::uint64_t joined_end = 0;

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

    Slot& slot(std::uint64_t stretch) { return slots[stretch % window]; }

    // Under the mutex: whether a stretch may be walked or a first state made.
    bool can_walk() const { return next_walk < known_end; }
    bool can_jump() const { return !jumping && known_end < joined_end + window; }
    // A first state ahead for every thread comes before a walk.
    bool jump_first() const { return can_jump() && known_end - next_walk < threads; }
};

SearchTeam::SearchTeam(const GeneratorState& first, std::uint32_t position, const Ticket& ticket,
                       SearchKernel kernel, int threads, const StretchShape& shape)
    : ticket_(ticket), kernel_(kernel), shape_(shape), shared_(std::make_unique<Shared>(threads, position)) {
    Shared& shared = *shared_;
    shared.slot(0).start = first;
    shared.entry.starts[0] = position;
    shared.entry.count = 1;
    // The program thread walks the first stretch, from the true start.
    shared.next_walk = 1;
    shared.pending = Shared::Pending::walk;
    shared.pending_stretch = 0;
    shared.workers.reserve(static_cast<std::size_t>(threads - 1));
    const auto stopping = [&shared] { return shared.stopping.load(std::memory_order_relaxed); };
    const auto stopping_between = [](void* context) {
        return static_cast<Shared*>(context)->stopping.load(std::memory_order_relaxed);
    };
    const auto never = [] { return false; };
    for (int k = 1; k < threads; ++k) {
        shared.workers.emplace_back([this, &shared, stopping, stopping_between, never] {
            std::unique_lock lock(shared.mutex);
            for (;;) {
                shared.changed.wait(lock, [&] { return stopping() || shared.can_walk() || shared.can_jump(); });
                if (stopping()) return;
                if (shared.jump_first() || !shared.can_walk()) {
                    shared.jumping = true;
                    const std::uint64_t stretch = shared.known_end;
                    const GeneratorState& from = shared.slot(stretch - 1).start;
                    Slot& to = shared.slot(stretch);
                    to.walked.store(false, std::memory_order_relaxed);
                    to.abandoned = false;
                    lock.unlock();
                    const bool jumped = shape_.jump(from, to.start, stopping_between, &shared);
                    lock.lock();
                    shared.jumping = false;
                    if (!jumped) return;
                    ++shared.known_end;
                    shared.changed.notify_all();
                } else {
                    const std::uint64_t stretch = shared.next_walk++;
                    Slot& slot = shared.slot(stretch);
                    lock.unlock();
                    const WalkEnd end =
                        walk_stretch(shape_, slot.start, 0, ticket_, kernel_, slot.walk, never, stopping);
                    if (end == WalkEnd::stopped) return;
                    if (slot.walk.matched) shared.note_match(stretch);
                    slot.walked.store(true, std::memory_order_release);
                    lock.lock();
                }
            }
        });
    }
}

SearchTeam::~SearchTeam() { stop(); }

void SearchTeam::stop() {
    Shared& shared = *shared_;
    {
        std::lock_guard lock(shared.mutex);
        shared.stopping.store(true, std::memory_order_relaxed);
    }
    shared.changed.notify_all();
    for (std::thread& worker : shared.workers) {
        if (worker.joinable()) worker.join();
    }
}

SearchTeam::Action SearchTeam::next_action(SearchOutcome& outcome) {
    Shared& shared = *shared_;
    if (shared.pending != Shared::Pending::nothing) {
        // The walk of the first stretch, handed out at the start.
        Slot& slot = shared.slot(shared.pending_stretch);
        return {Action::Kind::walk, &slot.start, shared.first_offset, &slot.walk, nullptr};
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
            return {Action::Kind::walk, &slot.start, shared.rewalk_start, &slot.walk, nullptr};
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
        if (!met || (walk.matched && walk.match.index < static_cast<std::uint64_t>(from_walk))) {
            // The walk of the stretch did not meet the true draws in time, or
            // its match lies before they met: the stretch is walked again from
            // a true start, the end of the true draws into it, or where they
            // met.
            if (!met) {
                joined.draws += static_cast<std::uint64_t>(shared.entry.count);
                shared.rewalk_start = shared.entry_end;
            } else {
                joined.draws += static_cast<std::uint64_t>(from_entry);
                shared.rewalk_start = walk.first.starts[static_cast<std::size_t>(from_walk)];
            }
            shared.pending = Shared::Pending::rewalk;
            shared.pending_stretch = stretch;
            return {Action::Kind::walk, &slot.start, shared.rewalk_start, &slot.walk, nullptr};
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
    std::lock_guard lock(shared.mutex);
    if (shared.jump_first() || (!shared.can_walk() && shared.can_jump())) {
        shared.jumping = true;
        const std::uint64_t stretch = shared.known_end;
        Slot& to = shared.slot(stretch);
        to.walked.store(false, std::memory_order_relaxed);
        to.abandoned = false;
        shared.pending = Shared::Pending::jump;
        shared.pending_stretch = stretch;
        return {Action::Kind::jump, &shared.slot(stretch - 1).start, 0, nullptr, &to.start};
    }
    if (shared.can_walk()) {
        const std::uint64_t stretch = shared.next_walk++;
        Slot& slot = shared.slot(stretch);
        shared.pending = Shared::Pending::walk;
        shared.pending_stretch = stretch;
        return {Action::Kind::walk, &slot.start, 0, &slot.walk, nullptr};
    }
    return {Action::Kind::wait};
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
            if (slot.walk.matched) shared.note_match(shared.pending_stretch);
            slot.walked.store(true, std::memory_order_release);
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
                shared.jumping = false;
                ++shared.known_end;
            }
            shared.changed.notify_all();
            break;
        }
        case Shared::Pending::nothing:
            break;
    }
}

}  // namespace jackpot
