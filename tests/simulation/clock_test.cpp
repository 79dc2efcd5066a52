// The system clock: its mode fixed by the first reading, the counter period, and
// readings taken from the counter's own origin; and the test clock that the other
// tests seed the random source through. What the counters themselves are on
// each system is tested with the operating system's calls (tests/screen/platform).
#include "simulation/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "base/os.h"
#include "random/random_source.h"
#include "support/doubles/scripted_clock.h"

namespace jackpot {
namespace {

TEST(SystemClockTest, FirstReadingFixesThePerformanceCounterMode) {
    SystemClock clock;
    EXPECT_EQ(clock.clock_mode, SystemClock::ClockMode::undecided);
    clock.clock_seconds();
    ASSERT_EQ(clock.clock_mode, SystemClock::ClockMode::performance_counter);
    const std::int64_t frequency = os::query_performance_frequency();
    ASSERT_GT(frequency, 0);
    EXPECT_EQ(clock.counter_period, 1.0 / static_cast<double>(frequency));
}

TEST(SystemClockTest, ReadingsAreTheCounterTimesItsPeriodWithoutAStartOffset) {
    SystemClock clock;
    clock.clock_seconds();
    const std::int64_t before = os::query_performance_counter();
    const double reading = clock.clock_seconds();
    const std::int64_t after = os::query_performance_counter();
    // The counter's own origin (system start), not the program's: the reading
    // is the raw counter times the period.
    EXPECT_GE(reading, static_cast<double>(before) * clock.counter_period);
    EXPECT_LE(reading, static_cast<double>(after) * clock.counter_period);
    EXPECT_GE(clock.clock_seconds(), reading);
}

TEST(SystemClockTest, ModeStaysOnceFixed) {
    SystemClock clock;
    clock.clock_mode = SystemClock::ClockMode::tick_count;
    const double reading = clock.clock_seconds();
    EXPECT_EQ(clock.clock_mode, SystemClock::ClockMode::tick_count);
    EXPECT_EQ(clock.counter_period, 0.0);
    // Whole milliseconds of the tick count.
    EXPECT_EQ(reading, static_cast<double>(static_cast<std::uint32_t>(std::llround(reading * 1000.0))) * 0.001);
    const std::uint32_t ticks = os::get_tick_count();
    EXPECT_LE(static_cast<std::uint32_t>(ticks - static_cast<std::uint32_t>(std::llround(reading * 1000.0))), 1000u);
}

TEST(ClockSeedTest, AReadingOfOneSecondTimesFiveThousandSeedsWithWordFiveThousand) {
    testing::ScriptedClock clock({1.0, 2.5});
    RandomSource source;
    source.seed_random(clock.clock_seconds() * 5000, 3);
    EXPECT_EQ(source.snapshot().words[0], 5000u);
    EXPECT_EQ(source.next_word(), 4'128'684'532u);
    EXPECT_EQ(clock.clock_seconds(), 2.5);
    EXPECT_EQ(clock.clock_seconds(), 2.5);
    EXPECT_EQ(clock.calls(), 3);
}

TEST(ClockSeedTest, LargeReadingsGiveTheSeedWordModulo2To32) {
    EXPECT_EQ(RandomSource::seed_word(1'000'000.0 * 5000), 705'032'704u);
    EXPECT_EQ(RandomSource::seed_word(0.00019 * 5000), 0u);
}

}  // namespace
}  // namespace jackpot
