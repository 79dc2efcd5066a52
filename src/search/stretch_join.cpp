// The joining of walked stretches, in order.
#include "search/stretch_join.h"

namespace jackpot {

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

StretchJoin::StretchJoin(std::uint32_t offset) {
    entry_.starts[0] = offset;
    entry_.count = 1;
}

StretchJoin::Joined StretchJoin::join(const StretchWalk& walk) {
    // A match among the true draws into the stretch is the first one.
    if (entry_matched_) return found(entry_match_.index + 1, entry_match_);
    int from_entry = 0;
    int from_walk = 0;
    const bool met = from_true_start_ || first_common_start(entry_, walk.first, from_entry, from_walk);
    from_true_start_ = false;
    if (!met) {
        // Walked again from a true start, where the true draws into it end.
        // (A walk ends at its first match, so a match on draws that are not
        // the true ones, before the walks meet, shows here too.)
        outcome_.draws += static_cast<std::uint64_t>(entry_.count);
        rewalk_start_ = entry_end_;
        from_true_start_ = true;
        return Joined::walk_again;
    }
    outcome_.draws += static_cast<std::uint64_t>(from_entry);
    if (walk.matched) return found(walk.match.index - static_cast<std::uint64_t>(from_walk) + 1, walk.match);
    outcome_.draws += walk.draws - static_cast<std::uint64_t>(from_walk);
    entry_ = walk.next;
    entry_matched_ = walk.next_matched;
    entry_match_ = walk.next_match;
    entry_end_ = walk.next_end;
    ++stretches_joined_;
    return Joined::on;
}

void StretchJoin::rewalk_left() {
    rewalk_start_ = entry_.count > 0 ? entry_.starts[0] : entry_end_;
    from_true_start_ = true;
}

StretchJoin::Joined StretchJoin::found(std::uint64_t draws, const FoundMatch& match) {
    outcome_.draws += draws;
    outcome_.matched = true;
    outcome_.state = match.state;
    outcome_.position = match.position;
    return Joined::matched;
}

}  // namespace jackpot
