// SystemClock: the performance counter times its period (a multiplication by
// the period computed once, not a division by the frequency), or the tick count
// in milliseconds; neither is offset by anything taken at program start.
#include "simulation/clock.h"

#include "base/os.h"

namespace jackpot {

double SystemClock::clock_seconds() {
    if (clock_mode == ClockMode::undecided) {
        const std::int64_t frequency = os::query_performance_frequency();
        if (frequency == 0) {
            clock_mode = ClockMode::tick_count;
        } else {
            counter_period = 1.0 / static_cast<double>(frequency);
            clock_mode = ClockMode::performance_counter;
        }
    }
    if (clock_mode == ClockMode::performance_counter) {
        return static_cast<double>(os::query_performance_counter()) * counter_period;
    }
    return static_cast<double>(os::get_tick_count()) * 0.001;
}

}  // namespace jackpot
