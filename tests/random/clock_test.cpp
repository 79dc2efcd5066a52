// The system clock: its mode fixed by the first reading, the counter period, and
// readings taken from the counter's own origin; and the test clock that the other
// tests seed the random source through.
#include "random/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include <time.h>

#include "random/random_source.h"
#include "support/doubles/scripted_clock.h"

namespace jackpot {
namespace {

double monotonic_seconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

std::int64_t monotonic_nanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

TEST(SystemClockTest, FirstReadingFixesThePerformanceCounterMode) {
    SystemClock clock;
    EXPECT_EQ(clock.clock_mode, SystemClock::ClockMode::undecided);
    clock.clock_seconds();
    ASSERT_EQ(clock.clock_mode, SystemClock::ClockMode::performance_counter);
    EXPECT_EQ(clock.counter_period, 1.0 / 1e9);
}

// The counter counts nanoseconds at a frequency of 1,000,000,000 whatever
// resolution the kernel reports, so readings never step in coarser units
// than the monotonic clock itself.
TEST(SystemClockTest, TheCounterIsTheMonotonicClockInNanoseconds) {
    EXPECT_EQ(SystemClock::query_performance_frequency(), 1'000'000'000);
    const std::int64_t before = monotonic_nanoseconds();
    const std::int64_t counter = SystemClock::query_performance_counter();
    const std::int64_t after = monotonic_nanoseconds();
    EXPECT_GE(counter, before);
    EXPECT_LE(counter, after);
}

TEST(SystemClockTest, ReadingsAreTheCounterTimesItsPeriodWithoutAStartOffset) {
    SystemClock clock;
    const double before = monotonic_seconds();
    const double reading = clock.clock_seconds();
    const double after = monotonic_seconds();
    // The counter's own origin (system start), not the program's: the reading
    // lies with the raw monotonic time, within the counter's resolution.
    EXPECT_GE(reading, before - 1e-6);
    EXPECT_LE(reading, after + 1e-6);
    EXPECT_GE(clock.clock_seconds(), reading);
}

TEST(SystemClockTest, ModeStaysOnceFixed) {
    SystemClock clock;
    clock.clock_mode = SystemClock::ClockMode::tick_count;
    const double reading = clock.clock_seconds();
    EXPECT_EQ(clock.clock_mode, SystemClock::ClockMode::tick_count);
    EXPECT_EQ(clock.counter_period, 0.0);
    // Whole milliseconds.
    EXPECT_EQ(reading, static_cast<double>(static_cast<std::uint32_t>(std::llround(reading * 1000.0))) * 0.001);
}

TEST(SystemClockTest, TickCountIsMillisecondsSinceSystemStart) {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const std::uint64_t milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000u + now.tv_nsec / 1'000'000;
    const std::uint32_t ticks = SystemClock::get_tick_count();
    EXPECT_LE(static_cast<std::uint32_t>(ticks - static_cast<std::uint32_t>(milliseconds)), 1000u);
}

TEST(ClockSeedTest, AReadingOfOneSecondTimesFiveThousandSeedsWithWordFiveThousand) {
    testing::ScriptedClock clock({1.0, 2.5});
    RandomSource source;
    source.seed_random(clock.clock_seconds() * 5000, 3);
    EXPECT_EQ(source.mt_state[0], 5000u);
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
