// The program as assistive technology finds it over AT-SPI, read by the test
// process itself through libatspi, as a screen reader reads it:
//
//  - AtSpiSession: a session bus (dbus-daemon) and the accessibility bus on
//    it (at-spi-bus-launcher --launch-immediately, which starts AT-SPI's
//    registry there; accessibility_buses.h), in a scratch folder of its own,
//    started once for the test run and stopped after its last test; the
//    tests set its
//    accessibility status (org.a11y.Status IsEnabled) as a desktop does when
//    the user turns accessibility on or off. The test process joins the
//    accessibility bus as an AT-SPI client; the program joins the session
//    through program_environment().
//  - ProgramAccessibles: the program's objects as a screen reader finds them
//    under the AT-SPI desktop: the application of the program's process, its
//    frame, and in the frame the terminal and the notification.
//  - HeardEvents: the events of the program's objects that the test process
//    hears, from the moment it is made.
//
// Every process of the session carries a mark in its environment, also those
// the buses start themselves (the registry, the accessibility bus's
// dbus-daemon); every marked process is ended with the session, and what a
// killed test process left running is ended by the next session that starts.
// libatspi answers on the test's own thread: every wait here turns GLib's
// main loop, through which its events come.
#pragma once

#include <atspi/atspi.h>
#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accessibility_buses.h"
#include "child_process.h"
#include "support/bounded_wait.h"

namespace jackpot::e2e {

// Why AT-SPI cannot be reached on this machine: the programs it needs that
// are missing, with their packages; std::nullopt when all are there.
std::optional<std::string> atspi_session_unavailable();

class AtSpiSession {
public:
    // The running session, started on the first call. Throws
    // std::runtime_error, naming the step that failed and what its program
    // said, if it cannot start; later calls repeat the failure.
    static AtSpiSession& get();
    ~AtSpiSession();  // ends every process of the session

    AtSpiSession(const AtSpiSession&) = delete;
    AtSpiSession& operator=(const AtSpiSession&) = delete;

    // Sets the accessibility status's IsEnabled, as a desktop does when the
    // user turns accessibility on or off.
    void set_enabled(bool enabled);

    // What puts a program that assistive technology is to find in the
    // session, on top of its desktop's environment: the session bus.
    EnvironmentChanges program_environment() const;

private:
    AtSpiSession();
    void join_accessibility_bus();
    void end_all();

    AccessibilityBuses buses_{"jackpot-atspi", "JACKPOT_E2E_ATSPI_SESSION"};
};

// A reference to an AT-SPI object, let go with it.
struct AccessibleUnref {
    void operator()(AtspiAccessible* accessible) const { g_object_unref(accessible); }
};
using Accessible = std::unique_ptr<AtspiAccessible, AccessibleUnref>;

// Turns GLib's main loop until no event waits, so that libatspi hears what
// the bus has brought.
void take_events();

// The program's objects, as a screen reader finds them under the desktop.
struct ProgramAccessibles {
    Accessible application;
    Accessible frame;
    Accessible terminal;
    Accessible notification;
};

// Waits until the AT-SPI desktop has an application of the process `pid`,
// with a frame that holds a terminal and a notification, and returns them;
// the failure says what was found instead.
::testing::AssertionResult find_program_accessibles(pid_t pid, ProgramAccessibles& found,
                                                    const testing::Deadline& deadline);

// Whether the AT-SPI desktop has an application of the process `pid` now.
bool desktop_has_application_of(pid_t pid);

// An object's name, role and states, asked of the program (not of libatspi's
// copy, which events keep up to date only as they are taken).
std::string accessible_name(AtspiAccessible* accessible);
AtspiRole accessible_role(AtspiAccessible* accessible);
bool has_state(AtspiAccessible* accessible, AtspiStateType state);

// The terminal's text (all of it), its length in characters, its caret, and
// the string of a unit at an offset; empty or -1 when the program does not
// answer.
std::string terminal_text(AtspiAccessible* terminal);
int character_count(AtspiAccessible* terminal);
int caret_offset(AtspiAccessible* terminal);
struct TextUnitAt {
    std::string text;
    int start = -1;
    int end = -1;
};
TextUnitAt string_at(AtspiAccessible* terminal, int offset, AtspiTextGranularity granularity);

// One event as the test process heard it.
struct HeardEvent {
    std::string type;  // e.g. "object:text-changed:insert"
    AtspiRole source_role = ATSPI_ROLE_INVALID;
    int detail1 = 0;
    int detail2 = 0;
    std::string text;  // the event's text, where it carries one
};

// The events of the given types, heard from the moment it is made until it
// goes; take_events() brings in those that wait.
class HeardEvents {
public:
    explicit HeardEvents(const std::vector<std::string>& types);
    ~HeardEvents();
    HeardEvents(const HeardEvents&) = delete;
    HeardEvents& operator=(const HeardEvents&) = delete;

    const std::vector<HeardEvent>& events() const { return events_; }

private:
    static void on_event(AtspiEvent* event, void* self);

    std::vector<std::string> types_;
    AtspiEventListener* listener_;
    std::vector<HeardEvent> events_;
};

}  // namespace jackpot::e2e
