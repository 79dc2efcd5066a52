// Paces the events that tell assistive technology of changes to the screen's
// text: at most one in each `gap` (a tenth of a second for the Windows
// bridge), so that a search printing line after line does not flood a screen
// reader, and never one lost at the end: a change that comes too soon after
// the last event waits, with every other change until then, for one event
// when the gap has passed. Pure: the caller keeps the time and the timer.
#pragma once

#include <chrono>
#include <optional>

namespace jackpot {

class ChangePacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit ChangePacer(Clock::duration gap) : gap_(gap) {}

    // A change at `now`: true when its event goes out now; otherwise it waits
    // for the time due() gives.
    bool changed(Clock::time_point now);
    // When the event of the changes that wait is due; nothing when none wait.
    std::optional<Clock::time_point> due() const;
    // At `now`: true when the changes that wait are due, and their event goes
    // out now.
    bool tick(Clock::time_point now);

private:
    Clock::duration gap_;
    std::optional<Clock::time_point> last_event_;
    bool waiting_ = false;
};

}  // namespace jackpot
