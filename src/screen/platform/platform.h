// The one seam between the program and the desktop.
//
// The window thread (window_loop.cpp) is the program's own code; everything it
// needs from the windowing system goes through this interface. Two implementations
// exist: the SDL one shipped in the program (platform_sdl.h; its library,
// jackpot_platform_sdl, holds the only code that includes SDL) and a headless
// one used by the tests (tests/support).
//
// Threading: every call is made while the caller holds the screen lock, so an
// implementation never sees two calls at once; the program reaches its platform
// only through Screen::platform, which clang's thread-safety analysis lets no code
// call without the lock. open_window, show_rows, set_palette, poll_event,
// held_keys, close_window, show_text and announce come from the window thread;
// beep comes from the program thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/palette.h"
#include "base/raw_event.h"
#include "base/screen_text.h"

namespace jackpot {

class Platform {
public:
    virtual ~Platform() = default;

    // Opens the window with a client area of width by height pixels, centred,
    // titled title, with close and minimise boxes, not resizable. The display
    // has the colours of palette before the window is first shown, so nothing
    // is ever shown in other colours. Returns false (and keeps the cause for
    // open_error) when no window can be had.
    virtual bool open_window(const std::string& title, int width, int height, const Palette& palette) = 0;
    virtual std::string open_error() const = 0;

    // Hands a new set of 256 colours to the display.
    virtual void set_palette(const Palette& palette) = 0;
    // Shows pixel rows first to last (inclusive) of a frame of width by height
    // palette indices, row after row.
    virtual void show_rows(const std::uint8_t* frame, int first_row, int last_row) = 0;
    // Takes the next waiting window event; false when none waits.
    virtual bool poll_event(RawEvent& event) = 0;
    // The keys held down now, indexed by key position (HidKey's numbers).
    virtual void held_keys(std::array<bool, platform_key_count>& held) = 0;
    // Takes the window away and restores what open_window changed on the desktop.
    virtual void close_window() = 0;

    // A tone of the given frequency and duration; returns at once.
    virtual void beep(int frequency_hz, int duration_ms) = 0;

    // Assistive technology. The text the screen shows now, after a pass in
    // which it changed (the cells or the cursor): what a screen reader reads.
    // And text to be spoken whole (UTF-8, lines apart by "\n"): a message or a
    // report. Both return at once; a desktop without assistive technology
    // running does nothing with them.
    virtual void show_text(const ScreenText& text) = 0;
    virtual void announce(const std::string& text) = 0;
};

}  // namespace jackpot
