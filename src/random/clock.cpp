// SystemClock on Linux: CLOCK_MONOTONIC read in nanoseconds as a counter of
// 1,000,000,000 ticks per second, whatever resolution the kernel reports for it
// (the values are nanoseconds in any case; only their steps are coarser on a
// kernel without high-resolution timers), and CLOCK_BOOTTIME in whole
// milliseconds, modulo 2^32, as the tick count. Neither reading is offset by
// anything taken at program start.
#include "random/clock.h"

#include <time.h>

namespace jackpot {

namespace {

constexpr std::int64_t nanoseconds_per_second = 1'000'000'000;

}  // namespace

std::int64_t SystemClock::query_performance_frequency() {
    timespec now{};
    return clock_gettime(CLOCK_MONOTONIC, &now) == 0 ? nanoseconds_per_second : 0;
}

std::int64_t SystemClock::query_performance_counter() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * nanoseconds_per_second + now.tv_nsec;
}

std::uint32_t SystemClock::get_tick_count() {
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return 0;
    const std::uint64_t milliseconds =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000u;
    return static_cast<std::uint32_t>(milliseconds);
}

double SystemClock::clock_seconds() {
    if (clock_mode == ClockMode::undecided) {
        const std::int64_t frequency = query_performance_frequency();
        if (frequency == 0) {
            clock_mode = ClockMode::tick_count;
        } else {
            counter_period = 1.0 / static_cast<double>(frequency);
            clock_mode = ClockMode::performance_counter;
        }
    }
    if (clock_mode == ClockMode::performance_counter) {
        return static_cast<double>(query_performance_counter()) * counter_period;
    }
    return static_cast<double>(get_tick_count()) * 0.001;
}

}  // namespace jackpot
