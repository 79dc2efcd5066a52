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

// The system's performance counter, with its millisecond tick count as the
// fallback when there is no counter (the operating system's calls are in the
// ground layer, base/os.h). The first call fixes the mode for the life of the
// object.
class SystemClock : public Clock {
public:
    enum class ClockMode { undecided, tick_count, performance_counter };

    double clock_seconds() override;

    ClockMode clock_mode = ClockMode::undecided;
    // Seconds per counter tick: 1 / frequency, computed once.
    double counter_period = 0.0;
};

}  // namespace jackpot
