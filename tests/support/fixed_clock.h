// A Clock for tests: hands out the readings it was given, one per call, and
// repeats the last one after that.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "random/clock.h"

namespace jackpot::testing {

class FixedClock : public Clock {
public:
    FixedClock(std::initializer_list<double> readings) : readings_(readings) {}

    double clock_seconds() override {
        ++calls_;
        if (readings_.empty()) return 0.0;
        const double reading = readings_[next_ < readings_.size() ? next_ : readings_.size() - 1];
        if (next_ < readings_.size()) ++next_;
        return reading;
    }

    int calls() const { return calls_; }

private:
    std::vector<double> readings_;
    std::size_t next_ = 0;
    int calls_ = 0;
};

}  // namespace jackpot::testing
