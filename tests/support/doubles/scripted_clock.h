// A Clock for tests: gives the readings it was set up with, in order, then
// repeats the last one. An action can be attached to a reading, run on the
// caller's thread as that reading is taken: the program's clock readings mark
// the start of a run (the seed) and the start and end of its search.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "simulation/clock.h"

namespace jackpot::testing {

class ScriptedClock : public Clock {
public:
    ScriptedClock() = default;
    explicit ScriptedClock(std::vector<double> readings) : readings_(std::move(readings)) {}

    void set_readings(std::vector<double> readings);
    // Runs action when reading number `call` (counted from 1) is taken.
    void on_reading(int call, std::function<void()> action);
    double clock_seconds() override;
    int calls() const;

private:
    mutable std::mutex mutex_;
    std::vector<double> readings_{1.0};
    std::size_t next_ = 0;
    int calls_ = 0;
    std::map<int, std::function<void()>> actions_;
};

}  // namespace jackpot::testing
