// One test desktop of a kind for the whole test executable: started on first
// use, stopped when the test run ends. When it cannot be started, every later
// caller gets the same failure without a new try.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace jackpot::e2e {

template <typename Desktop>
class SharedDesktop {
public:
    // The running desktop, started by `start` on the first call; throws
    // std::runtime_error, naming `what` and the cause, if it cannot start.
    static Desktop& get(const std::string& what, const std::function<std::unique_ptr<Desktop>()>& start) {
        if (failure()) throw std::runtime_error(*failure());
        if (!instance()) {
            try {
                instance() = start();
            } catch (const std::exception& cause) {
                failure() = what + " could not be started: " + cause.what();
                throw std::runtime_error(*failure());
            }
        }
        return *instance();
    }

    // Stops the desktop if it was started.
    static void shut_down() { instance().reset(); }

    // Stops the desktop when the whole test run is over.
    class StopAtTheEnd : public ::testing::Environment {
    public:
        void TearDown() override { shut_down(); }
    };

private:
    static std::unique_ptr<Desktop>& instance() {
        static std::unique_ptr<Desktop> desktop;
        return desktop;
    }

    static std::optional<std::string>& failure() {
        static std::optional<std::string> text;
        return text;
    }
};

}  // namespace jackpot::e2e
