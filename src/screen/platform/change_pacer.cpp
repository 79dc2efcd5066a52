// The pace of the change events.
#include "screen/platform/change_pacer.h"

namespace jackpot {

bool ChangePacer::changed(Clock::time_point now) {
    // A change within the gap after the last event only waits; its event is due at the last event
    // plus the gap.
    if (last_event_ && now - *last_event_ < gap_) {
        waiting_ = true;
        return false;
    }
    last_event_ = now;
    waiting_ = false;
    return true;
}

std::optional<ChangePacer::Clock::time_point> ChangePacer::due() const {
    if (!waiting_) return std::nullopt;
    return *last_event_ + gap_;
}

bool ChangePacer::tick(Clock::time_point now) {
    // Waiting always follows a recorded event. With a 100 ms gap and an event at 0, a tick at 90
    // ms is false and one at 100 ms is true.
    if (!waiting_ || now < *last_event_ + gap_) return false;
    last_event_ = now;
    waiting_ = false;
    return true;
}

}  // namespace jackpot
