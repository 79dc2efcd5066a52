// Assistive technology on the Linux desktops, X11 and Wayland alike: the
// program's window as a screen reader finds it over AT-SPI, the screen's text
// in a terminal and each announcement spoken whole (atk_screen.h).
//
// It costs nothing where no assistive technology runs. Without a session bus
// nothing starts at all. With one, a thread of its own follows the session's
// accessibility status, as toolkits do: the org.a11y.Status properties
// IsEnabled and ScreenReaderEnabled of org.a11y.Bus (/org/a11y/bus), read once
// and then followed through their PropertiesChanged signals, on a connection
// of its own made with libdbus, which the process has loaded anyway. Only when
// either is true does it load the ATK bridge's module (GLib, ATK, atk-bridge),
// which then stays for the rest of the run: set false again, the bridge only
// stops telling of changes.
#pragma once

#include <memory>
#include <string>

#include "base/screen_text.h"

namespace jackpot {

class AccessibilityBridge {
public:
    // Starts following the accessibility status, where there is a session bus.
    AccessibilityBridge();
    // Stops following it, and stops the ATK bridge if it started.
    ~AccessibilityBridge();
    AccessibilityBridge(const AccessibilityBridge&) = delete;
    AccessibilityBridge& operator=(const AccessibilityBridge&) = delete;

    // From the window thread; each returns at once. The screen as it is now,
    // text to speak whole (lines apart by "\n"), and whether the window has
    // the keyboard focus.
    void show_text(const ScreenText& text);
    void announce(const std::string& text);
    void set_focused(bool focused);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace jackpot
