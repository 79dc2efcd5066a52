// The change events' pace: at most one a gap, and the last change always told.
#include "screen/platform/change_pacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace jackpot {
namespace {

using namespace std::chrono_literals;
using Clock = ChangePacer::Clock;

// A moment so many milliseconds after the start of the case.
Clock::time_point at(int milliseconds) { return Clock::time_point{} + 1h + std::chrono::milliseconds(milliseconds); }

// What happens at one moment: a change, or a tick of the caller's timer.
struct Step {
    enum Kind { change, tick } kind;
    int milliseconds;
    bool event;              // whether an event goes out then
    std::optional<int> due;  // when the waiting changes are due after it
};

struct Case {
    const char* what;
    std::vector<Step> steps;
};

TEST(ChangePacerTest, EventsGoOutAtMostOnceAGapAndTheLastChangeIsAlwaysTold) {
    const Case cases[] = {
        {"the first change is told at once", {{Step::change, 0, true, std::nullopt}}},
        {"changes a gap apart are each told at once",
         {{Step::change, 0, true, std::nullopt},
          {Step::change, 100, true, std::nullopt},
          {Step::change, 250, true, std::nullopt}}},
        {"a change too soon waits for the gap's end",
         {{Step::change, 0, true, std::nullopt},
          {Step::change, 30, false, 100},
          {Step::tick, 99, false, 100},
          {Step::tick, 100, true, std::nullopt}}},
        {"many changes within the gap make one event at its end",
         {{Step::change, 0, true, std::nullopt},
          {Step::change, 10, false, 100},
          {Step::change, 20, false, 100},
          {Step::change, 90, false, 100},
          {Step::tick, 100, true, std::nullopt},
          {Step::tick, 150, false, std::nullopt}}},
        {"a late tick tells the waiting changes then, and the next gap starts there",
         {{Step::change, 0, true, std::nullopt},
          {Step::change, 50, false, 100},
          {Step::tick, 180, true, std::nullopt},
          {Step::change, 200, false, 280},
          {Step::tick, 280, true, std::nullopt}}},
        {"a change after the gap, before the tick, is told at once with those waiting",
         {{Step::change, 0, true, std::nullopt},
          {Step::change, 40, false, 100},
          {Step::change, 120, true, std::nullopt},
          {Step::tick, 130, false, std::nullopt}}},
        {"a tick with nothing waiting does nothing",
         {{Step::tick, 0, false, std::nullopt},
          {Step::change, 10, true, std::nullopt},
          {Step::tick, 500, false, std::nullopt}}},
    };
    for (const auto& [what, steps] : cases) {
        ChangePacer pacer(100ms);
        for (const auto& [kind, milliseconds, event, due] : steps) {
            const bool sent = kind == Step::change ? pacer.changed(at(milliseconds)) : pacer.tick(at(milliseconds));
            const std::string moment = std::string(what) + ", at " + std::to_string(milliseconds) + " ms";
            EXPECT_EQ(sent, event) << moment;
            EXPECT_EQ(pacer.due(), due ? std::optional(at(*due)) : std::nullopt) << moment;
        }
    }
}

}  // namespace
}  // namespace jackpot
