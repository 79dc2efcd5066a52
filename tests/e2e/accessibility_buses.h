// The buses of an accessibility session of the tests, in a scratch folder of
// their own: a session bus (dbus-daemon) at a socket in that folder, and the
// accessibility bus on it (at-spi-bus-launcher --launch-immediately, which
// starts AT-SPI's registry there). AtSpiSession and OrcaSession each hold one,
// and start what is their own beside it.
//
// Every process of the session carries a mark in its environment, naming the
// test process and the folder: those the session starts with environment(),
// and those the buses start themselves (at-spi2-registryd, the accessibility
// bus's dbus-daemon). stop() ends the buses and kills every process still
// carrying the mark; start() kills what the sessions of test processes that no
// longer run left behind of theirs, and removes their folders.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

namespace jackpot::e2e {

// The programs the buses need that are not installed, each named with its
// package; empty when all are.
std::vector<std::string> accessibility_buses_missing();

// "not installed: a, b; scripts/install-deps test installs them".
std::string not_installed_text(const std::vector<std::string>& missing);

// Whether `name` runs a program on PATH.
bool on_path(const std::string& name);

// "not started", "running", or how the process ended.
std::string process_state(ChildProcess* process);

class AccessibilityBuses {
public:
    // Makes the scratch folder, named `scratch_name`-XXXXXX; `mark_variable`
    // is the environment variable that marks the session's processes. Nothing
    // runs yet.
    AccessibilityBuses(const std::string& scratch_name, const char* mark_variable);
    ~AccessibilityBuses();  // stop()

    AccessibilityBuses(const AccessibilityBuses&) = delete;
    AccessibilityBuses& operator=(const AccessibilityBuses&) = delete;

    // The scratch folder. Its home/ and runtime/ (private: the buses' sockets
    // go there) are for the owner to make before start().
    const std::string& folder() const { return scratch_.path(); }

    // Ends what sessions of test processes that no longer run left behind,
    // then starts the session bus and the accessibility bus on it, each
    // waited for a bounded time; throws std::runtime_error naming the step
    // that failed and what its program said. `own_environment` is the
    // owner's part of the session's environment (see environment()).
    void start(const EnvironmentChanges& own_environment);

    // The environment of the session's processes: the owner's part, with the
    // mark, home/ and runtime/ of the folder, settings in memory, and the
    // session bus once it runs (no other accessibility or system bus).
    EnvironmentChanges environment() const;

    // `changes` with what puts a program in the session: the session bus,
    // where the accessibility bus is found.
    EnvironmentChanges program_environment(EnvironmentChanges changes = {}) const;

    // Calls the accessibility bus launcher (org.a11y.Bus) on the session bus
    // through gdbus, with `arguments` after the object path; returns its
    // reply, throws std::runtime_error when it fails.
    std::string gdbus_call(const std::vector<std::string>& arguments) const;

    // Sets a property of org.a11y.Status (IsEnabled, ScreenReaderEnabled), as
    // a desktop does when the user turns accessibility or its screen reader
    // on or off.
    void set_status(const std::string& property, bool value) const;

    // The session bus's address; empty until it runs.
    const std::string& bus_address() const { return bus_address_; }

    // "running" or how the accessibility bus launcher ended, for messages.
    std::string accessibility_bus_state() const { return process_state(accessibility_bus_.get()); }

    // The processes of the session now running, in the order of their ids:
    // the buses, and every process that carries the mark.
    std::vector<pid_t> processes() const;

    // Ends the accessibility bus, then the session bus, each given a moment
    // to end by itself, then kills every process still carrying the mark,
    // waiting a bounded time for them to go. The owner ends its own
    // processes first. Safe to call again.
    void stop();

private:
    void start_session_bus();
    void start_accessibility_bus();

    TemporaryDirectory scratch_;
    std::string scratch_prefix_;
    std::string mark_variable_;
    std::string mark_;
    EnvironmentChanges own_environment_;
    std::string bus_address_;
    std::unique_ptr<ChildProcess> session_bus_;
    std::unique_ptr<ChildProcess> accessibility_bus_;
};

}  // namespace jackpot::e2e
