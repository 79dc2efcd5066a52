// The cost of one value of the random source, one number and one whole draw.
#include <benchmark/benchmark.h>

#include "random/random_source.h"
#include "search/draw_generator.h"

namespace jackpot {
namespace {

// Values made one after another by `make` from a seeded source.
template <typename Make>
void BM_Generator(benchmark::State& state, Make make) {
    RandomSource source;
    source.seed_random(5000.0, 3);
    for (auto _ : state) {
        // A value of its own, which the benchmark may treat as written to.
        auto value = make(source);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_Generator, next_random, [](RandomSource& source) { return source.next_random(1.0f); });
BENCHMARK_CAPTURE(BM_Generator, next_number, [](RandomSource& source) { return next_number(source); });
BENCHMARK_CAPTURE(BM_Generator, draw_numbers, [draw = Draw{}](RandomSource& source) mutable -> const Draw& {
    draw_numbers(source, draw);
    return draw;
});

}  // namespace
}  // namespace jackpot
