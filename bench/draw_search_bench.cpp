// The fast draw search against the literal one, on the same seeds and tickets in
// one process, each with the key poll the shipped search makes after every draw
// (the lock-free emptiness check of the key queue of an opened headless screen;
// the literal search calls it through a plain callback). Rates are draws per
// second of the thread's processor time.
//
// BM_SearchComparison gives the summary lines. The one-thread search and the
// literal one take turns case by case, and each is measured in stretches of
// about 10 ms: a whole fast search (1 to 4.5 million draws) is one stretch, and
// the literal search is timed every 131,072 draws from its key-poll callback.
// The summary takes the median stretch of each (see search_summary.h).
//
// It then runs the search on every hardware thread and on one
// (search_draws_on_pool), whole searches timed in elapsed time, on searches as
// long as a user's: a ticket's search is a run of draws until the first
// 1-in-13,983,816 success, so its length follows that geometric distribution;
// the cases sit at its tenths, from 1.5 to 34 million draws. Short searches
// alone would weigh the start and the end of a search on many threads (a few
// stretches of the stream, parallel_search.h) far above what a user meets.
// Each round takes every case on both, in turns; a round's rate is its draws
// over its elapsed time, and the summary takes the median round.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdint>
#include <optional>

#include "base/keys.h"
#include "random/random_source.h"
#include "screen/window/key_reading.h"
#include "screen/window/screen.h"
#include "search/draw_search.h"
#include "search/parallel_search.h"
#include "search_summary.h"
#include "simulation/program.h"
#include "support/doubles/headless_platform.h"
#include "support/doubles/literal_search.h"

namespace jackpot {

namespace bench {

SearchSummary& search_summary() {
    static SearchSummary summary;
    return summary;
}

}  // namespace bench

namespace {

struct SearchCase {
    double seed;
    Ticket ticket;
};

// Between 1.1 and 4.5 million draws each, 14.4 million in all.
constexpr SearchCase search_cases[] = {
    {0.0, {1, 12, 23, 34, 45, 49}},     // 1,102,181 draws
    {777.0, {3, 9, 17, 25, 38, 44}},    // 1,253,839
    {777.0, {7, 14, 21, 28, 35, 42}},   // 2,098,485
    {0.0, {3, 9, 17, 25, 38, 44}},      // 2,359,773
    {12345.0, {1, 2, 3, 4, 5, 6}},      // 3,112,361
    {5000.0, {7, 14, 21, 28, 35, 42}},  // 4,447,908
};

// Searches at the tenths of a search's length (10% of searches end within
// 1,473,342 draws, 20% within 3,120,398, ... 90% within 32,198,926).
constexpr SearchCase user_search_cases[] = {
    {99.0, {5, 11, 19, 27, 33, 41}},    // 1,493,897 draws
    {99.0, {7, 14, 21, 28, 35, 42}},    // 2,945,451
    {42.0, {7, 14, 21, 28, 35, 42}},    // 5,005,521
    {2.0, {44, 45, 46, 47, 48, 49}},    // 7,366,099
    {42.0, {3, 9, 17, 25, 38, 44}},     // 9,937,181
    {2.0, {7, 14, 21, 28, 35, 42}},     // 12,799,790
    {1.0, {3, 9, 17, 25, 38, 44}},      // 17,896,449
    {2026.0, {7, 14, 21, 28, 35, 42}},  // 20,943,902
    {3.0, {1, 2, 3, 4, 5, 6}},          // 33,878,922
};

double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The shipped key poll: the queue is looked at without the lock, and only a
// queue that may hold a key is polled; the close request would stop the search.
bool poll_if_waiting(Screen& screen) { return screen.key_maybe_waiting() && poll_key(screen) == close_request; }

std::int32_t run_literal(RandomSource& source, const Ticket& ticket, Screen& screen) {
    return testing::literal_search(
        source, ticket, [](std::int32_t count) { benchmark::DoNotOptimize(count); },
        [&screen] { benchmark::DoNotOptimize(poll_if_waiting(screen)); });
}

std::int32_t run_fast(RandomSource& source, const Ticket& ticket, Screen& screen, SearchKernel kernel) {
    return search_draws(
               source, ticket, [](std::int32_t count) { benchmark::DoNotOptimize(count); },
               [&screen] { return poll_if_waiting(screen); }, kernel)
        .value_or(0);
}

// Searches one case; returns its draws and the processor time taken.
template <typename Search>
std::int32_t time_case(const SearchCase& c, double& seconds, Search search) {
    RandomSource source;
    source.seed_random(c.seed, 3);
    const double start = thread_seconds();
    std::int32_t count = search(source, c.ticket);
    seconds = thread_seconds() - start;
    benchmark::DoNotOptimize(count);
    return count;
}

void set_rate_counters(benchmark::State& state, double draws, double seconds) {
    state.SetItemsProcessed(static_cast<std::int64_t>(draws));
    state.counters["Mdraws/s"] = draws / seconds * 1e-6;
}

void BM_SearchComparison(benchmark::State& state) {
    testing::HeadlessPlatform platform;
    Screen screen(platform);
    open_program_screen(screen);
    const SearchKernel kernel = widest_instruction_set();
    constexpr int fast_repeats = 12;
    constexpr std::uint32_t literal_stretch = 1u << 17;  // draws
    bench::SearchRate& fast = bench::search_summary().fast;
    bench::SearchRate& literal = bench::search_summary().literal;
    for (auto _ : state) {
        for (const SearchCase& c : search_cases) {
            std::uint32_t polls = 0;
            double stretch_start = 0.0;
            double seconds = 0.0;
            time_case(c, seconds, [&](RandomSource& source, const Ticket& ticket) {
                stretch_start = thread_seconds();
                return testing::literal_search(
                    source, ticket, [](std::int32_t count) { benchmark::DoNotOptimize(count); },
                    [&] {
                        benchmark::DoNotOptimize(poll_if_waiting(screen));
                        if (++polls % literal_stretch == 0) {
                            const double now = thread_seconds();
                            literal.add(literal_stretch, now - stretch_start);
                            stretch_start = now;
                        }
                    });
            });
            for (int i = 0; i < fast_repeats; ++i) {
                const std::int32_t count = time_case(c, seconds, [&](RandomSource& source, const Ticket& ticket) {
                    return run_fast(source, ticket, screen, kernel);
                });
                fast.add(count, seconds);
            }
        }
    }
    // The search on every hardware thread against one thread, whole searches
    // in elapsed time, taking turns case by case. Each on a pool of threads
    // kept from search to search, as the program's.
    bench::SearchSummary& summary = bench::search_summary();
    summary.threads = search_threads();
    SearchPool all_threads(summary.threads);
    SearchPool one_thread(1);
    constexpr int rounds = 8;
    for (int round = 0; round < rounds; ++round) {
        double draws[2] = {};
        double seconds[2] = {};
        for (const SearchCase& c : user_search_cases) {
            for (SearchPool* pool : {&all_threads, &one_thread}) {
                const int which = pool == &one_thread ? 1 : 0;
                RandomSource source;
                source.seed_random(c.seed, 3);
                const auto start = std::chrono::steady_clock::now();
                const std::optional<std::int32_t> count = search_draws_on_pool(
                    source, c.ticket, [](std::int32_t reached) { benchmark::DoNotOptimize(reached); },
                    [&screen] { return poll_if_waiting(screen); }, *pool, kernel);
                const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
                draws[which] += static_cast<double>(count.value_or(0));
                seconds[which] += elapsed.count();
            }
        }
        summary.all_threads.add(draws[0], seconds[0]);
        summary.one_thread.add(draws[1], seconds[1]);
    }
    state.counters["threads"] = summary.threads;
    state.counters["all_threads_Mdraws/s"] = summary.all_threads.median() * 1e-6;
    state.counters["one_thread_Mdraws/s"] = summary.one_thread.median() * 1e-6;
    state.counters["search_Mdraws/s"] = fast.median() * 1e-6;
    state.counters["literal_Mdraws/s"] = literal.median() * 1e-6;
    state.counters["speedup"] = literal.median() > 0.0 ? fast.median() / literal.median() : 0.0;
}
BENCHMARK(BM_SearchComparison)->Unit(benchmark::kSecond)->Iterations(2);

// Each search alone: the literal one (no kernel), and the fast one with each
// instruction set this processor offers.
void BM_Search(benchmark::State& state, std::optional<SearchKernel> kernel) {
    if (kernel && !instruction_set_supported(*kernel)) {
        state.SkipWithError("instruction set not available");
        return;
    }
    testing::HeadlessPlatform platform;
    Screen screen(platform);
    open_program_screen(screen);
    double draws = 0.0;
    double seconds = 0.0;
    for (auto _ : state) {
        for (const SearchCase& c : search_cases) {
            double case_seconds = 0.0;
            draws += time_case(c, case_seconds, [&](RandomSource& source, const Ticket& ticket) {
                return kernel ? run_fast(source, ticket, screen, *kernel) : run_literal(source, ticket, screen);
            });
            seconds += case_seconds;
        }
    }
    set_rate_counters(state, draws, seconds);
}
BENCHMARK_CAPTURE(BM_Search, literal, std::optional<SearchKernel>())->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_Search, baseline, std::optional(SearchKernel::baseline))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_Search, avx2, std::optional(SearchKernel::avx2))->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_Search, avx512, std::optional(SearchKernel::avx512))->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace jackpot
