// SDL's events as the program reads them: a pure translation from an SDL_Event
// to a RawEvent, and what the window is to do about it. The platform layer
// (platform_sdl.cpp) feeds it every event SDL queues; the tests feed it made-up
// ones, with no display.
#pragma once

#include <SDL.h>

#include <optional>

#include "base/raw_event.h"

namespace jackpot {

// What the platform does to the window for an event, besides delivering it.
enum class WindowAction {
    none,
    // A window manager may have made the window full screen (a move, a
    // repaint, a change of size or state): take that back, if so.
    refuse_full_screen,
    // A maximise request: the window keeps its size.
    restore,
};

struct EventMeaning {
    // The event for the window thread, if the program reads this one.
    std::optional<RawEvent> event;
    WindowAction action = WindowAction::none;
};

// The key a scan code stands for in the current keyboard layout, without
// modifiers: SDL_GetKeyFromScancode in the program, a fixed layout in tests.
using KeyOfScancode = SDL_Keycode (*)(SDL_Scancode);

// What `e` means: key-downs and key-ups with their position, the character
// the key types without modifiers (from key_of), the modifiers and the
// repeat; typed text; the close box, activation and repaints. Mouse events,
// SDL_QUIT (which follows the close box the event already stands for) and
// everything else the program does not read mean nothing.
EventMeaning translate_event(const SDL_Event& e, KeyOfScancode key_of);

// The Modifier bits of SDL's modifier state. AltGr, where SDL reports it as a
// modifier of its own, is Ctrl with Alt, as on the desktops where it is that
// combination.
std::uint32_t modifier_bits(Uint16 mod);

}  // namespace jackpot
