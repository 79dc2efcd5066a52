// The fast draw search against the literal one: both run on the same seeds and
// tickets in one process, each with the key poll the shipped search makes after
// every draw (the lock-free emptiness check of the key queue of an opened
// headless screen; the literal search calls it through a plain callback). The
// rates, in draws per second of processor time, go into the summary line.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>

#include "random/random_source.h"
#include "screen/key_queue.h"
#include "screen/screen.h"
#include "search_summary.h"
#include "simulation/draw_search.h"
#include "support/headless_platform.h"
#include "support/literal_search.h"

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

double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The shipped key poll: the queue is looked at without the lock, and only a
// queue that may hold a key is polled.
void poll_if_waiting(Screen& screen) {
    if (screen.key_queue.maybe_waiting()) benchmark::DoNotOptimize(poll_key(screen));
}

template <typename Search>
void run_cases(benchmark::State& state, bench::SearchRate* rate, Search search) {
    testing::HeadlessPlatform platform;
    Screen screen(platform);
    screen.open(18, 8, 0, 4, 0);
    std::int64_t draws = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        for (const SearchCase& c : search_cases) {
            RandomSource source;
            source.seed_random(c.seed, 3);
            const double start = thread_seconds();
            const std::int32_t count = search(source, c.ticket, screen);
            seconds += thread_seconds() - start;
            draws += count;
            benchmark::DoNotOptimize(count);
        }
    }
    state.SetItemsProcessed(draws);
    state.counters["Mdraws/s"] = static_cast<double>(draws) / seconds * 1e-6;
    if (rate != nullptr) {
        rate->draws += static_cast<double>(draws);
        rate->seconds += seconds;
    }
}

void BM_LiteralSearch(benchmark::State& state) {
    run_cases(state, &bench::search_summary().literal, [](RandomSource& source, const Ticket& ticket, Screen& screen) {
        return testing::literal_search(
            source, ticket, [](std::int32_t count) { benchmark::DoNotOptimize(count); },
            [&screen] { poll_if_waiting(screen); });
    });
}
BENCHMARK(BM_LiteralSearch)->Unit(benchmark::kMillisecond);

void BM_FastSearch(benchmark::State& state) {
    const auto kernel = static_cast<SearchKernel>(state.range(0));
    if (!search_kernel_supported(kernel)) {
        state.SkipWithError("instruction set not available");
        return;
    }
    const bool best = kernel == best_search_kernel();
    run_cases(state, best ? &bench::search_summary().fast : nullptr,
              [kernel](RandomSource& source, const Ticket& ticket, Screen& screen) {
                  return search_draws(
                      source, ticket, [](std::int32_t count) { benchmark::DoNotOptimize(count); },
                      [&screen] { poll_if_waiting(screen); }, kernel);
              });
}
BENCHMARK(BM_FastSearch)
    ->ArgName("kernel")
    ->Arg(static_cast<int>(SearchKernel::baseline))
    ->Arg(static_cast<int>(SearchKernel::avx2))
    ->Arg(static_cast<int>(SearchKernel::avx512))
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace jackpot
