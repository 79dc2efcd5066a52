#include "search/stretch_join.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace jackpot {
namespace {

DrawStarts starts(std::initializer_list<std::uint32_t> list) {
    DrawStarts result;
    for (std::uint32_t start : list) result.starts[static_cast<std::size_t>(result.count++)] = start;
    return result;
}

// A walk record as a walk of a stretch leaves it: the starts of its first
// draws, how many draws start in the stretch, and its draws into the next
// stretch with where they end.
StretchWalk walk_of(std::initializer_list<std::uint32_t> first, std::uint64_t draws,
                    std::initializer_list<std::uint32_t> next = {}, std::uint32_t next_end = 0) {
    StretchWalk walk;
    walk.first = starts(first);
    walk.draws = draws;
    walk.next = starts(next);
    walk.next_end = next_end;
    return walk;
}

// A match at the index-th draw of a walk, with a generator state that shows
// which match it was.
FoundMatch match_at(std::uint64_t index, std::uint32_t tag, std::uint32_t position) {
    FoundMatch match;
    match.index = index;
    match.state[0] = tag;
    match.position = position;
    return match;
}

// Stretch 0 walked from the true start at 5: 1,000 draws in it, then three
// into stretch 1, at 3, 9 and 16, the draw after them starting at 22.
StretchJoin joined_first_stretch() {
    StretchJoin join(5);
    EXPECT_EQ(join.join(walk_of({5, 11, 18}, 1000, {3, 9, 16}, 22)), StretchJoin::Joined::on);
    EXPECT_EQ(join.outcome().draws, 1000u);
    EXPECT_EQ(join.stretches_joined(), 1u);
    return join;
}

TEST(StretchJoinTest, AWalkThatMeetsTheTrueDrawsIsJoinedFromWhereTheyMeet) {
    StretchJoin join = joined_first_stretch();
    // Stretch 1 walked from 0: its draws at 0 and 7 are not true ones; from 9
    // on they are. The true draw at 3 comes before: 1 true draw, then the
    // walk's 900 less its first 2.
    EXPECT_EQ(join.join(walk_of({0, 7, 9, 16, 23}, 900, {4}, 10)), StretchJoin::Joined::on);
    EXPECT_EQ(join.outcome().draws, 1000u + 1u + 898u);
    EXPECT_FALSE(join.outcome().matched);
    EXPECT_EQ(join.stretches_joined(), 2u);
}

TEST(StretchJoinTest, AWalkThatDoesNotMeetIsWalkedAgainFromWhereTheTrueDrawsEnd) {
    StretchJoin join = joined_first_stretch();
    EXPECT_EQ(join.join(walk_of({0, 7, 13, 20}, 900)), StretchJoin::Joined::walk_again);
    EXPECT_EQ(join.rewalk_start(), 22u);
    EXPECT_EQ(join.stretches_joined(), 1u);
    // The three true draws into the stretch are counted; the walk again from
    // 22 is all true draws, whatever its starts.
    EXPECT_EQ(join.outcome().draws, 1003u);
    EXPECT_EQ(join.join(walk_of({22, 30}, 880, {1}, 8)), StretchJoin::Joined::on);
    EXPECT_EQ(join.outcome().draws, 1003u + 880u);
    EXPECT_EQ(join.stretches_joined(), 2u);
    // The next stretch is joined by meeting again.
    EXPECT_EQ(join.join(walk_of({0, 1, 6}, 700)), StretchJoin::Joined::on);
    EXPECT_EQ(join.outcome().draws, 1003u + 880u + 700u - 1u);
}

TEST(StretchJoinTest, AMatchBeforeTheMeetingPointIsNotOnTheTrueDraws) {
    StretchJoin join = joined_first_stretch();
    // The walk ends at its match, the draw at 7, before it could meet the
    // true draws: not the answer, the stretch is walked again.
    StretchWalk walk = walk_of({0, 7}, 2);
    walk.matched = true;
    walk.match = match_at(1, 111, 14);
    EXPECT_EQ(join.join(walk), StretchJoin::Joined::walk_again);
    EXPECT_FALSE(join.outcome().matched);
    EXPECT_EQ(join.rewalk_start(), 22u);
}

TEST(StretchJoinTest, AMatchAfterTheMeetingPointIsTheAnswer) {
    StretchJoin join = joined_first_stretch();
    // Met at 9 (the true draws' second, the walk's third); the match is the
    // walk's fourth draw, at 16: the true draws' third.
    StretchWalk walk = walk_of({0, 7, 9, 16}, 4);
    walk.matched = true;
    walk.match = match_at(3, 222, 23);
    EXPECT_EQ(join.join(walk), StretchJoin::Joined::matched);
    EXPECT_TRUE(join.outcome().matched);
    EXPECT_EQ(join.outcome().draws, 1003u);
    EXPECT_EQ(join.outcome().state[0], 222u);
    EXPECT_EQ(join.outcome().position, 23u);
}

TEST(StretchJoinTest, AMatchAmongTheDrawsIntoTheNextStretchIsTheAnswerWhateverThatStretchsWalk) {
    StretchJoin join(0);
    StretchWalk last = walk_of({0, 6}, 500, {2, 8, 14}, 20);
    last.next_matched = true;
    last.next_match = match_at(2, 333, 20);
    EXPECT_EQ(join.join(last), StretchJoin::Joined::on);
    // The next stretch's walk found a match of its own, earlier in the
    // stream but not on the true draws; the true draws' match comes first.
    StretchWalk next = walk_of({0}, 1);
    next.matched = true;
    next.match = match_at(0, 444, 6);
    EXPECT_EQ(join.join(next), StretchJoin::Joined::matched);
    EXPECT_EQ(join.outcome().draws, 503u);
    EXPECT_EQ(join.outcome().state[0], 333u);
    EXPECT_EQ(join.outcome().position, 20u);
}

TEST(StretchJoinTest, AWalkLeftUnfinishedIsWalkedAgainFromTheFirstTrueDrawIntoTheStretch) {
    StretchJoin join = joined_first_stretch();
    join.rewalk_left();
    EXPECT_EQ(join.rewalk_start(), 3u);
    // The walk from 3 holds the three true draws into the stretch itself.
    EXPECT_EQ(join.join(walk_of({3, 9, 16}, 950)), StretchJoin::Joined::on);
    EXPECT_EQ(join.outcome().draws, 1950u);
}

TEST(StretchJoinTest, FirstCommonStartFindsTheEarliestStartBothListsHold) {
    int a = -1;
    int b = -1;
    EXPECT_TRUE(first_common_start(starts({1, 4, 9, 12}), starts({2, 3, 9, 12}), a, b));
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 2);
    EXPECT_TRUE(first_common_start(starts({5}), starts({0, 2, 5}), a, b));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 2);
    EXPECT_FALSE(first_common_start(starts({1, 3, 5}), starts({2, 4, 6}), a, b));
    EXPECT_FALSE(first_common_start(starts({}), starts({2}), a, b));
}

}  // namespace
}  // namespace jackpot
