// The cost of one value of the random source, one number and one whole draw.
#include <benchmark/benchmark.h>

#include "random/random_source.h"
#include "simulation/draw_generator.h"

namespace jackpot {
namespace {

void BM_NextRandom(benchmark::State& state) {
    RandomSource source;
    source.seed_random(5000.0, 3);
    for (auto _ : state) benchmark::DoNotOptimize(source.next_random(1.0f));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NextRandom);

void BM_NextNumber(benchmark::State& state) {
    RandomSource source;
    source.seed_random(5000.0, 3);
    for (auto _ : state) benchmark::DoNotOptimize(next_number(source));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NextNumber);

void BM_DrawNumbers(benchmark::State& state) {
    RandomSource source;
    source.seed_random(5000.0, 3);
    Draw draw{};
    for (auto _ : state) {
        draw_numbers(source, draw);
        benchmark::DoNotOptimize(draw);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawNumbers);

}  // namespace
}  // namespace jackpot
