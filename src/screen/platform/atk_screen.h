// The screen as assistive technology reads it through ATK and ATK's bridge to
// AT-SPI (atk-bridge), in a module of its own, jackpot-atk.so (atk_screen.cpp,
// atk_objects.*). The program loads the module only once the session says
// that assistive technology runs (accessibility_bridge.cpp): GLib, ATK and
// the bridge, linked into the program, would make every run a few megabytes
// larger from its start. What the program and the module share is here, with
// neither GLib nor ATK in it.
//
// The module runs a GLib main loop on a thread of its own, and touches its ATK
// objects on that thread only. Its calls return at once: they leave the news
// for that thread and wake it. It answers a screen reader's questions from its
// own copy of the screen, and tells of changes as text events, paced
// (change_pacer.h).
#pragma once

#include <string>

#include "base/screen_text.h"

namespace jackpot {

class AtkScreen {
public:
    virtual ~AtkScreen() = default;

    // The screen as it is now (its text and cursor).
    virtual void show_text(const ScreenText& text) = 0;
    // Text to be spoken whole, lines apart by "\n".
    virtual void announce(const std::string& text) = 0;
    // Whether the window has the keyboard focus.
    virtual void set_focused(bool focused) = 0;
    // Whether assistive technology still runs. While none does, no event goes
    // out; the bridge itself stays, as ATK's bridge starts only once in a
    // process.
    virtual void set_listening(bool listening) = 0;
};

// The module's file, and its one entry point.
inline constexpr char atk_module_file[] = "jackpot-atk.so";
inline constexpr char atk_module_entry[] = "jackpot_start_atk_screen";

}  // namespace jackpot

// Starts the bridge, showing `text` and the focus as they are; deleting the
// result stops it. Null, with the cause in `error`, when it cannot start.
extern "C" __attribute__((visibility("default"))) jackpot::AtkScreen* jackpot_start_atk_screen(
    const jackpot::ScreenText& text, bool focused, std::string& error);
