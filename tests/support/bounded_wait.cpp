/*
 * Implements the bounded waits: each round asks the condition first, then the stop check if one
 * was given, then the deadline, and sleeps only after all three find nothing to end on. The
 * two-argument form passes no stop and reports only whether the condition came to hold.
 */
#include "support/bounded_wait.h"

#include <algorithm>
#include <thread>

namespace jackpot::testing {

std::chrono::milliseconds Deadline::left() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at_ - std::chrono::steady_clock::now());
    // A deadline that has already passed gives zero rather than a negative time.
    return std::max(left, std::chrono::milliseconds(0));
}

WaitEnd wait_until(const std::function<bool()>& condition, const std::function<bool()>& stop, const Deadline& deadline,
                   std::chrono::milliseconds interval) {
    for (;;) {
        if (condition()) return WaitEnd::condition_met;
        if (stop && stop()) return WaitEnd::stopped;
        if (deadline.passed()) return WaitEnd::timed_out;
        std::this_thread::sleep_for(interval);
    }
}

bool wait_until(const std::function<bool()>& condition, const Deadline& deadline, std::chrono::milliseconds interval) {
    return wait_until(condition, nullptr, deadline, interval) == WaitEnd::condition_met;
}

}  // namespace jackpot::testing
