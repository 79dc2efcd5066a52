// The cost of moving the generator jump_states regenerations on: by the jump's
// window sums in each instruction set this processor offers, by its carry-less
// product, and by regenerating the whole way, as the thread that starts a
// stretch of the search would otherwise do.
#include <benchmark/benchmark.h>

#include "base/cpu_features.h"
#include "random/mersenne_twister_jump.h"
#include "random/random_source.h"

namespace jackpot {
namespace {

mt19937::State start_state() {
    RandomSource source;
    source.seed_random(5000.0, RandomSource::choice_mersenne_twister);
    source.next_word();
    return source.snapshot().words;
}

// Each jump starts from the state the one before it reached.
void BM_Jump(benchmark::State& state, InstructionSet set) {
    if (!instruction_set_supported(set)) {
        state.SkipWithError("instruction set not available");
        return;
    }
    mt19937::State words = start_state();
    for (auto _ : state) {
        mt19937::jump_ahead_with(words, words, set);
        benchmark::DoNotOptimize(words);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_Jump, baseline, InstructionSet::baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Jump, avx2, InstructionSet::avx2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Jump, avx512, InstructionSet::avx512)->Unit(benchmark::kMicrosecond);

void BM_JumpCarryless(benchmark::State& state) {
    if (!mt19937::carryless_jump_supported()) {
        state.SkipWithError("carry-less multiply not available");
        return;
    }
    mt19937::State words = start_state();
    for (auto _ : state) {
        mt19937::jump_ahead_carryless_by(1, words, words);
        benchmark::DoNotOptimize(words);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JumpCarryless)->Unit(benchmark::kMicrosecond);

void BM_JumpByRegenerating(benchmark::State& state) {
    mt19937::State words = start_state();
    mt19937::State next{};
    // Two regenerations a step, back and forth between the two states.
    static_assert(mt19937::jump_states % 2 == 0);
    for (auto _ : state) {
        for (int i = 0; i < mt19937::jump_states; i += 2) {
            mt19937::regenerate(words, next);
            mt19937::regenerate(next, words);
        }
        benchmark::DoNotOptimize(words);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JumpByRegenerating)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace jackpot
