// The cost of looking for a key on an empty queue, which the search loop pays
// after every draw: poll_key on an opened headless screen (its window thread
// running), the lock-free emptiness check it starts with, and, for comparison,
// take_key, which always takes the screen lock.
#include <benchmark/benchmark.h>

#include "screen/window/key_reading.h"
#include "screen/window/screen.h"
#include "simulation/program.h"
#include "support/doubles/headless_platform.h"

namespace jackpot {
namespace {

// One look at the empty queue of an opened screen, as `look` makes it.
template <typename Look>
void BM_EmptyQueue(benchmark::State& state, Look look) {
    testing::HeadlessPlatform platform;
    Screen screen(platform);
    open_program_screen(screen);
    for (auto _ : state) {
        auto seen = look(screen);
        benchmark::DoNotOptimize(seen);
    }
}
BENCHMARK_CAPTURE(BM_EmptyQueue, poll_key, [](Screen& screen) { return poll_key(screen); });
BENCHMARK_CAPTURE(BM_EmptyQueue, maybe_waiting, [](Screen& screen) { return screen.key_maybe_waiting(); });
BENCHMARK_CAPTURE(BM_EmptyQueue, take_key, [](Screen& screen) { return take_key(screen); });

}  // namespace
}  // namespace jackpot
