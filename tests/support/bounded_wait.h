// Bounded waits: a condition asked again and again, with a pause between two
// asks, until it holds, until there is no use waiting on, or until a deadline
// passes. Every wait of the tests goes through here, so none can hang.
//
//     if (!wait_until([&] { return program_ended(); }, std::chrono::seconds(30),
//                     std::chrono::milliseconds(5))) { ... }
#pragma once

#include <chrono>
#include <functional>

namespace jackpot::testing {

// The moment a wait gives up: a timeout from now, or one deadline that several
// waits share.
class Deadline {
public:
    // Not explicit: a wait takes its timeout where it takes a deadline.
    template <typename Rep, typename Period>
    Deadline(std::chrono::duration<Rep, Period> timeout) : at_(std::chrono::steady_clock::now() + timeout) {}

    bool passed() const { return std::chrono::steady_clock::now() >= at_; }
    // The time left, never below zero.
    std::chrono::milliseconds left() const;

private:
    std::chrono::steady_clock::time_point at_;
};

inline constexpr auto default_poll_interval = std::chrono::milliseconds(10);

// How a wait ended.
enum class WaitEnd { condition_met, stopped, timed_out };

// Asks `condition` until it holds. After each ask that finds it false, asks
// `stop` whether to give up at once, then gives up if the deadline has passed,
// else sleeps `interval`. `condition` is asked at least once.
WaitEnd wait_until(const std::function<bool()>& condition, const std::function<bool()>& stop, const Deadline& deadline,
                   std::chrono::milliseconds interval = default_poll_interval);

// The same with nothing to stop for: whether `condition` came to hold.
bool wait_until(const std::function<bool()>& condition, const Deadline& deadline,
                std::chrono::milliseconds interval = default_poll_interval);

}  // namespace jackpot::testing
