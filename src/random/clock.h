// The seconds clock: seeds the random source at the start of each run and times
// the search. Readings count from the platform counter's own origin, not from
// program start, so they are large numbers.
//
// Clock is the seam: the program uses SystemClock; tests supply fixed readings.
#pragma once

#include <cstdint>

namespace jackpot {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double clock_seconds() = 0;
};

// The Linux monotonic clock stands in for the performance counter, with a
// millisecond tick count as the fallback when the counter is unavailable. The
// first call fixes the mode for the life of the object.
class SystemClock : public Clock {
public:
    enum class ClockMode { undecided, tick_count, performance_counter };

    double clock_seconds() override;

    ClockMode clock_mode = ClockMode::undecided;
    // Seconds per counter tick: 1 / frequency, computed once.
    double counter_period = 0.0;

    // The platform calls, under the names the clock is built around.
    // Ticks per second of the counter, 0 when there is none.
    static std::int64_t query_performance_frequency();
    static std::int64_t query_performance_counter();
    // Milliseconds since the system started, modulo 2^32.
    static std::uint32_t get_tick_count();
};

}  // namespace jackpot
