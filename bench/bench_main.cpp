// The benchmark executable's entry point: runs every registered benchmark, then
// prints the rates of the draw searches as its last lines: the one-thread
// search against the literal one, then the search on every hardware thread
// against one thread and the literal search.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "search_summary.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const jackpot::bench::SearchSummary& summary = jackpot::bench::search_summary();
    const double fast = summary.fast.median() * 1e-6;
    const double literal = summary.literal.median() * 1e-6;
    const double all_threads = summary.all_threads.median() * 1e-6;
    const double one_thread = summary.one_thread.median() * 1e-6;
    if (fast > 0.0 && literal > 0.0) {
        std::fflush(stdout);
        std::printf("search %.1f Mdraws/s, literal %.1f Mdraws/s, speedup %.1fx\n", fast, literal, fast / literal);
    }
    if (all_threads > 0.0 && one_thread > 0.0 && literal > 0.0) {
        std::printf(
            "search %d threads %.1f Mdraws/s, 1 thread %.1f Mdraws/s, literal %.1f Mdraws/s, "
            "%.2fx one thread\n",
            summary.threads, all_threads, one_thread, literal, all_threads / one_thread);
    }
    return 0;
}
