// The benchmark executable's entry point: runs every registered benchmark, then
// prints the rates of the fast and the literal draw searches as its last line.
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
    if (fast > 0.0 && literal > 0.0) {
        std::fflush(stdout);
        std::printf("search %.1f Mdraws/s, literal %.1f Mdraws/s, speedup %.1fx\n", fast, literal, fast / literal);
    }
    return 0;
}
