// The search on several threads against the literal search: the same draw
// count, progress counts and final generator state, for 1, 2, 3 and 8 threads
// and every kernel this processor offers; with the program's stretches and
// jump, and with stretches of a few states (so that a short search crosses
// hundreds of them and every way of joining two stretches is taken, the walks
// that do not meet among them when few draws are kept); a poll that asks to
// stop, or throws, ends the search with every thread joined.
#include "search/parallel_search.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "random/random_source.h"
#include "search/draw_generator.h"
#include "support/bounded_wait.h"
#include "support/instruction_sets.h"
#include "support/search_runs.h"

namespace jackpot {
namespace {

using testing::instruction_set_name;
using testing::keep_state_after;
using testing::run_literal;
using testing::SearchResult;
using testing::seeded;
using testing::supported_instruction_sets;

// A jump of `states` regenerations, made one at a time: the stretches of a
// test's shape.
template <int states>
bool jump_by_regenerating(int stretches, const GeneratorState& from, GeneratorState& to, mt19937::JumpBetween between) {
    GeneratorState current = from;
    for (int k = 0; k < states * stretches; ++k) {
        GeneratorState next;
        mt19937::regenerate(current, next);
        current = next;
        if (between()) return false;
    }
    to = current;
    return true;
}

SearchResult run_on_threads(RandomSource source, const Ticket& ticket, int threads, SearchKernel kernel,
                            const StretchShape& shape) {
    SearchResult result;
    const std::optional<std::int32_t> count = search_draws_on_threads(
        source, ticket, [&](std::int32_t count) { result.progress.push_back(count); },
        [&] {
            ++result.polls;
            return false;
        },
        threads, kernel, shape);
    EXPECT_TRUE(count.has_value());
    result.draw_count = count.value_or(-1);
    keep_state_after(source, result);
    return result;
}

void expect_same_search(const SearchResult& found, const SearchResult& literal, const std::string& label) {
    EXPECT_EQ(found.draw_count, literal.draw_count) << label;
    EXPECT_EQ(found.progress, literal.progress) << label;
    EXPECT_EQ(found.after.position, literal.after.position) << label;
    EXPECT_EQ(found.last_value, literal.last_value) << label;
    EXPECT_EQ(found.after.words, literal.after.words) << label;
    // The program thread polls after every draw of the first stretch, which
    // it walks from the true start.
    EXPECT_GE(found.polls, std::min<std::int64_t>(literal.polls, 1)) << label;
}

// The threads of this process.
int thread_count();

// The threads of this process once a search on several threads has run: the
// sanitizers start a thread of their own with the first thread the process
// starts, which is not the search's.
int thread_count_after_a_search() {
    RandomSource source = seeded(0.0);
    const auto progress = [](std::int32_t) {};
    const auto poll = [] { return false; };
    search_draws_on_threads(source, Ticket{15, 17, 27, 32, 37, 48}, progress, poll, 2);
    return thread_count();
}

// Whether the process comes back to `expected` threads: the kernel lists a
// joined thread in /proc/self/task until it has released it, a moment after
// the join returns, and a loaded machine makes that moment longer.
bool threads_come_back_to(int expected) {
    return testing::wait_until([&] { return thread_count() == expected; }, std::chrono::seconds(5));
}

int thread_count() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] != '.') ++count;
        }
        closedir(tasks);
    }
    return count;
}

struct Shape {
    const char* name;
    StretchShape shape;
};

// Stretches of one to three states (about 100 to 300 draws), with many draws
// kept at each end, or so few that the walks often do not meet among them.
// The first states made along one chain, or along 2, 4 or 8 at once.
const Shape small_shapes[] = {
    {"1 state, 256 kept", {1, jump_by_regenerating<1>, 256, 1}},
    {"2 states, 1 kept, 2 chains", {2, jump_by_regenerating<2>, 1, 2}},
    {"3 states, 3 kept, 4 chains", {3, jump_by_regenerating<3>, 3, 4}},
    {"2 states, 12 kept, 8 chains", {2, jump_by_regenerating<2>, 12, 8}},
    {"1 state, 6 kept, 2 chains", {1, jump_by_regenerating<1>, 6, 2}},
};

const int thread_counts[] = {1, 2, 3, 8};

// The machine's hardware threads, or the processors the program may use when
// it is confined to fewer; one when the machine cannot tell.
TEST(SearchThreadsTest, AreTheHardwareThreadsOrTheUsableProcessorsWhenFewer) {
    struct Case {
        unsigned hardware;
        int usable;
        int threads;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0, 1}, {1, 0, 1}, {2, 0, 2}, {16, 0, 16},  // affinity unknown
        {0, 4, 1}, {1, 1, 1}, {2, 2, 2}, {16, 16, 16},
        {2, 1, 1}, {16, 4, 4}, {4, 8, 4},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(search_threads_for(c.hardware, c.usable), c.threads)
            << "hardware " << c.hardware << ", usable " << c.usable;
    }
}

// Many seeds; tickets taken from the source's own draws at depths from 1 to
// about 30,000 draws (so that the search ends there or at an earlier equal
// draw): found in the first block, in the first few stretches and hundreds of
// stretches on; searches starting anywhere in the state.
TEST(DifferentialParallelSearch, SameCountsAndStateAsTheLiteralSearchInStretchesOfAFewStates) {
    RandomSource chooser = seeded(4242.0);
    const int before = thread_count_after_a_search();
    for (int case_index = 0; case_index < 48; ++case_index) {
        const double seed = case_index == 0 ? 0.0 : static_cast<double>(chooser.next_word());
        RandomSource source = seeded(seed);
        if (case_index % 3 == 1) lucky_dip(source);
        if (case_index % 4 == 2) {
            const int skipped = static_cast<int>(chooser.next_word() % 624);
            for (int i = 0; i < skipped; ++i) source.next_random(1.0f);
        }
        const int depth = 1 + static_cast<int>(chooser.next_word() % (case_index < 12 ? 40 : 30'000));
        RandomSource ahead = source;
        Ticket ticket{};
        for (int i = 0; i < depth; ++i) draw_numbers(ahead, ticket);
        const SearchResult literal = run_literal(source, ticket);
        const Shape& shape = small_shapes[case_index % std::size(small_shapes)];
        for (const int threads : thread_counts) {
            for (const SearchKernel kernel : supported_instruction_sets()) {
                expect_same_search(run_on_threads(source, ticket, threads, kernel, shape.shape), literal,
                                   "seed " + std::to_string(seed) + ", depth " + std::to_string(depth) + ", " +
                                       shape.name + ", " + std::to_string(threads) + " threads, " +
                                       instruction_set_name(kernel));
            }
        }
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_TRUE(threads_come_back_to(before)) << thread_count() << " of " << before;
}

// A stretch's walk, started at the stretch's first word, matches the ticket
// with a draw that is not one of the true draws (it starts before the walk
// meets them): the match is not taken, and the search goes on to the true one.
// From seed 1, the draw made from the first word of the tenth state (a
// stretch of one state, the tenth) holds 4 13 18 20 29 34; the true draws
// first hold them at draw 93,978.
TEST(DifferentialParallelSearch, AMatchBeforeTheWalksMeetIsNotTaken) {
    const Ticket ticket{4, 13, 18, 20, 29, 34};
    RandomSource source = seeded(1.0);
    GeneratorState state = source.snapshot().words;
    for (int k = 0; k < 10; ++k) {
        GeneratorState next;
        mt19937::regenerate(state, next);
        state = next;
    }
    RandomSource at_stretch;
    at_stretch.resume(state, 0);
    Draw draw{};
    draw_numbers(at_stretch, draw);
    Ticket drawn{draw[0], draw[1], draw[2], draw[3], draw[4], draw[5]};
    std::sort(drawn.begin(), drawn.end());
    ASSERT_EQ(drawn, ticket);
    const SearchResult literal = run_literal(source, ticket);
    ASSERT_EQ(literal.draw_count, 93'978);
    const StretchShape one_state{1, jump_by_regenerating<1>, 256, 1};
    for (const int threads : {2, 3, 8}) {
        expect_same_search(run_on_threads(source, ticket, threads, widest_instruction_set(), one_state), literal,
                           std::to_string(threads) + " threads");
    }
}

// The draw that makes the count 1,000,000 matches: its progress count comes
// first; on the program's stretches and on small ones.
TEST(DifferentialParallelSearch, AMatchOnTheMillionthDraw) {
    RandomSource source = seeded(31.0);
    RandomSource ahead = source;
    Ticket ticket{};
    for (int i = 0; i < 1'000'000; ++i) draw_numbers(ahead, ticket);
    const SearchResult literal = run_literal(source, ticket);
    ASSERT_EQ(literal.draw_count, 1'000'000);
    ASSERT_EQ(literal.progress, std::vector<std::int32_t>{1'000'000});
    for (const Shape& shape : {Shape{"the program's, 1 chain", program_stretch_shape(2)},
                               Shape{"the program's, 4 chains", program_stretch_shape(32)}, small_shapes[1]}) {
        for (const int threads : {2, 3, 8}) {
            expect_same_search(run_on_threads(source, ticket, threads, widest_instruction_set(), shape.shape), literal,
                               std::string(shape.name) + ", " + std::to_string(threads) + " threads");
        }
    }
}

// Whole searches of millions of draws for typed tickets and a Lucky Dip, on
// the program's stretches (a jump each) with every kernel.
TEST(DifferentialParallelSearch, FullSearchesOnTheProgramsStretches) {
    const int before = thread_count_after_a_search();
    for (const testing::FullSearchCase& c : testing::full_search_cases) {
        RandomSource source = seeded(c.seed);
        Ticket ticket = c.ticket;
        if (c.lucky_dip) ticket = lucky_dip(source);
        const SearchResult literal = run_literal(source, ticket);
        for (const int threads : thread_counts) {
            for (const SearchKernel kernel : supported_instruction_sets()) {
                expect_same_search(run_on_threads(source, ticket, threads, kernel, program_stretch_shape(threads)),
                                   literal,
                                   "seed " + std::to_string(c.seed) + ", " + std::to_string(threads) + " threads, " +
                                       instruction_set_name(kernel));
            }
        }
    }
    EXPECT_TRUE(threads_come_back_to(before)) << thread_count() << " of " << before;
}

// A search that ends in the first stretch polls once per draw, as the literal
// search does: the program thread walks that stretch itself.
TEST(ParallelSearchTest, ASearchEndingInTheFirstStretchPollsOncePerDraw) {
    for (const int threads : {2, 8}) {
        const SearchResult first = run_on_threads(seeded(0.0), Ticket{15, 17, 27, 32, 37, 48}, threads,
                                                  widest_instruction_set(), program_stretch_shape(threads));
        EXPECT_EQ(first.draw_count, 1);
        EXPECT_EQ(first.polls, 1);
        RandomSource source = seeded(12.0);
        Ticket ticket{};
        for (int i = 0; i < 5000; ++i) draw_numbers(source, ticket);
        const SearchResult literal = run_literal(seeded(12.0), ticket);
        const SearchResult found =
            run_on_threads(seeded(12.0), ticket, threads, widest_instruction_set(), program_stretch_shape(threads));
        EXPECT_EQ(found.draw_count, literal.draw_count);
        EXPECT_EQ(found.polls, literal.polls);
    }
}

// A poll that asks to stop ends the search at once, with its threads joined;
// one that throws does too. (Each stops within the first stretch, about
// 400,000 draws, which the program thread walks polling after every draw.)
TEST(ParallelSearchTest, APollThatStopsOrThrowsEndsTheSearchWithItsThreadsJoined) {
    const Ticket ticket{3, 9, 17, 25, 38, 44};  // 2,359,773 draws from seed 0
    const int before = thread_count_after_a_search();
    for (const int threads : {2, 3, 8}) {
        for (const std::int64_t last_poll : {std::int64_t{1}, std::int64_t{5'000}, std::int64_t{300'000}}) {
            RandomSource source = seeded(0.0);
            std::int64_t polls = 0;
            std::vector<std::int32_t> progress;
            const std::optional<std::int32_t> count = search_draws_on_threads(
                source, ticket, [&](std::int32_t reached) { progress.push_back(reached); },
                [&] { return ++polls == last_poll; }, threads);
            EXPECT_FALSE(count.has_value());
            EXPECT_EQ(polls, last_poll) << threads << " threads";
            // Stopped within the first stretch, which the program thread
            // walks polling after every draw: no million reached.
            if (last_poll <= 5'000) {
                EXPECT_TRUE(progress.empty());
            }
            EXPECT_TRUE(threads_come_back_to(before)) << threads << " threads: " << thread_count() << " of " << before;
        }
        RandomSource source = seeded(0.0);
        std::int64_t polls = 0;
        EXPECT_THROW(search_draws_on_threads(
                         source, ticket, [](std::int32_t) {},
                         [&]() -> bool {
                             if (++polls == 300'000) throw std::runtime_error("stop");
                             return false;
                         },
                         threads),
                     std::runtime_error);
        EXPECT_TRUE(threads_come_back_to(before)) << threads << " threads: " << thread_count() << " of " << before;
    }
}

}  // namespace
}  // namespace jackpot
