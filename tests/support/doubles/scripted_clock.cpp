/*
 * Hands out the scripted readings under one mutex, counting every call so that an action attached
 * to a call number fires on that call, after the lock is released.
 */
#include "support/doubles/scripted_clock.h"

#include <algorithm>

namespace jackpot::testing {

// Only the reading position restarts; calls_ keeps counting, so on_reading numbers still count
// every reading since construction.
void ScriptedClock::set_readings(std::vector<double> readings) {
    std::lock_guard<std::mutex> hold(mutex_);
    readings_ = std::move(readings);
    next_ = 0;
}

void ScriptedClock::on_reading(int call, std::function<void()> action) {
    std::lock_guard<std::mutex> hold(mutex_);
    actions_[call] = std::move(action);
}

double ScriptedClock::clock_seconds() {
    std::function<void()> action;
    double reading = 0.0;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        ++calls_;
        // Past the last reading the last one repeats; with no readings at all the result is 0.0.
        if (!readings_.empty()) reading = readings_[std::min(next_, readings_.size() - 1)];
        ++next_;
        if (auto found = actions_.find(calls_); found != actions_.end()) action = found->second;
    }
    // Run outside the lock, so an action may itself read the clock or call set_readings without
    // deadlocking on the non-recursive mutex.
    if (action) action();
    return reading;
}

int ScriptedClock::calls() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return calls_;
}

}  // namespace jackpot::testing
