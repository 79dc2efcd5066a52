// The start of a run: the key queue emptied and the random source seeded from
// the clock reading at its full precision.
#include "simulation/run_cycle.h"

#include <gtest/gtest.h>

#include "random/random_source.h"
#include "screen/window/key_reading.h"
#include "screen/window/screen.h"
#include "simulation/program.h"
#include "support/doubles/headless_platform.h"
#include "support/doubles/scripted_clock.h"
#include "support/expected_keys.h"

namespace jackpot::testing {
namespace {

[[noreturn]] void no_exit(int) { std::abort(); }

struct SeedCase {
    double reading;
    std::uint32_t seed_word;
};

class StartRunSeedTest : public ::testing::TestWithParam<SeedCase> {};

// The seed is 5000 times the reading as a double: 100000.1 s gives the word
// 500,000,500, where a reading rounded to single precision first would give
// 500,000,507.
TEST_P(StartRunSeedTest, SeedsWithFiveThousandTimesTheFullReading) {
    HeadlessPlatform platform;
    Screen screen(platform);
    ScriptedClock clock({GetParam().reading});
    RandomSource random;
    Program program(screen, random, clock, no_exit);
    {
        ScreenLock hold(screen);
        screen.key_queue.put_key('x');
        screen.key_queue.put_key(expected_key::close_request);
    }
    start_run(program);
    EXPECT_EQ(poll_key(screen), "");
    EXPECT_EQ(random.snapshot().words[0], GetParam().seed_word);
    RandomSource expected;
    expected.seed_random(static_cast<double>(GetParam().seed_word), RandomSource::choice_mersenne_twister);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(random.next_word(), expected.next_word());
}

INSTANTIATE_TEST_SUITE_P(Readings, StartRunSeedTest,
                         ::testing::Values(SeedCase{100000.1, 500'000'500u}, SeedCase{1.0, 5000u},
                                           SeedCase{0.00019, 0u}, SeedCase{1'000'000.0, 705'032'704u}));

}  // namespace
}  // namespace jackpot::testing
