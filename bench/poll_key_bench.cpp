// The cost of looking for a key on an empty queue, which the search loop pays
// after every draw: poll_key on an opened headless screen (its window thread
// running), the lock-free emptiness check it starts with, and, for comparison,
// take_key, which always takes the screen lock.
#include <benchmark/benchmark.h>

#include "screen/keyboard/key_queue.h"
#include "screen/window/screen.h"
#include "simulation/program.h"
#include "support/doubles/headless_platform.h"

namespace jackpot {
namespace {

void BM_PollKeyEmptyQueue(benchmark::State& state) {
    testing::HeadlessPlatform platform;
    Screen screen(platform);
    open_program_screen(screen);
    for (auto _ : state) {
        std::string key = poll_key(screen);
        benchmark::DoNotOptimize(key);
    }
}
BENCHMARK(BM_PollKeyEmptyQueue);

void BM_MaybeWaitingEmptyQueue(benchmark::State& state) {
    testing::HeadlessPlatform platform;
    Screen screen(platform);
    open_program_screen(screen);
    for (auto _ : state) {
        bool waiting = screen.key_queue.maybe_waiting();
        benchmark::DoNotOptimize(waiting);
    }
}
BENCHMARK(BM_MaybeWaitingEmptyQueue);

void BM_TakeKeyEmptyQueue(benchmark::State& state) {
    testing::HeadlessPlatform platform;
    Screen screen(platform);
    open_program_screen(screen);
    for (auto _ : state) {
        std::int32_t code = take_key(screen);
        benchmark::DoNotOptimize(code);
    }
}
BENCHMARK(BM_TakeKeyEmptyQueue);

}  // namespace
}  // namespace jackpot
