// The session's accessibility status, as the session bus's org.a11y.Bus says
// it on /org/a11y/bus (interface org.a11y.Status): IsEnabled, set when the
// user turns accessibility on, and ScreenReaderEnabled, set while a screen
// reader runs. Either says that assistive technology runs. The messages that
// tell it are read here, with libdbus; accessibility_bridge.cpp asks and
// listens.
#pragma once

#include <dbus/dbus.h>

namespace jackpot {

inline constexpr char status_service[] = "org.a11y.Bus";
inline constexpr char status_path[] = "/org/a11y/bus";
inline constexpr char status_interface[] = "org.a11y.Status";

struct AccessibilityStatus {
    bool is_enabled = false;
    bool screen_reader_enabled = false;

    bool assistive_technology_runs() const { return is_enabled || screen_reader_enabled; }
    bool operator==(const AccessibilityStatus&) const = default;
};

// The call that asks for the whole status (Properties.GetAll); the caller
// sends it and lets it go.
DBusMessage* status_request();

// The status a reply to that call gives: each property as the reply has it,
// false where it has none or not as a boolean.
AccessibilityStatus status_of_reply(DBusMessage* reply);

// Whether `message` is the status's PropertiesChanged signal; if so, the
// properties it names change in `status`.
bool take_status_change(DBusMessage* message, AccessibilityStatus& status);

}  // namespace jackpot
