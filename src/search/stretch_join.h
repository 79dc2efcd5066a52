// The joining of walked stretches into the true draws, in stream order: the
// program thread's part of the search on every core, kept apart from the
// threads so that it can be tested on walk records made by hand.
//
// The true draws enter each stretch where the walk of the stretch before left
// it (that walk's draws into the next stretch: the entry). A walk that started
// elsewhere in the stretch has the same draws as the true ones from the first
// draw start both lists hold; the stretch's draws are joined from there. A walk
// that does not meet the entry among the draws kept is walked again from where
// the entry ends, a true start. parallel_search.md beside this file says why
// this gives the literal search's draws.
#pragma once

#include <cstdint>

#include "search/stretch_walk.h"

namespace jackpot {

// What the joining found so far.
struct SearchOutcome {
    // The true draws joined so far (all of them once matched).
    std::uint64_t draws = 0;
    bool matched = false;
    // The generator after the matching draw.
    GeneratorState state{};
    std::uint32_t position = 0;
};

class StretchJoin {
public:
    // The true draws start at `offset` in stretch 0.
    explicit StretchJoin(std::uint32_t offset);

    enum class Joined {
        // The stretch's true draws are joined; the next stretch is next.
        on,
        // The first match on the true draws is found (outcome()).
        matched,
        // The walk did not meet the true draws among the draws kept: the
        // stretch is to be walked again from rewalk_start(), and that walk
        // joined instead.
        walk_again,
    };

    // Joins the walk of stretch stretches_joined().
    Joined join(const StretchWalk& walk);

    // Where to walk stretch stretches_joined() again: after join asked for it,
    // or, for a walk of it that was left unfinished (rewalk_left), from the
    // first true draw into it. The walk from there is joined as it stands.
    std::uint32_t rewalk_start() const { return rewalk_start_; }
    void rewalk_left();

    std::uint64_t stretches_joined() const { return stretches_joined_; }
    const SearchOutcome& outcome() const { return outcome_; }

private:
    Joined found(std::uint64_t draws, const FoundMatch& match);

    SearchOutcome outcome_;
    std::uint64_t stretches_joined_ = 0;
    // The true draws into stretch stretches_joined_ (the continuation of the
    // last joined walk): their starts, a match among them, where they end.
    DrawStarts entry_;
    bool entry_matched_ = false;
    FoundMatch entry_match_;
    std::uint32_t entry_end_ = 0;
    std::uint32_t rewalk_start_ = 0;
    // The next walk to join starts at a true start: all its draws are true
    // ones.
    bool from_true_start_ = false;
};

// The index of the first start that both lists hold, in each list: the point
// where the two walks meet. Both lists are in ascending order.
bool first_common_start(const DrawStarts& a, const DrawStarts& b, int& index_a, int& index_b);

}  // namespace jackpot
