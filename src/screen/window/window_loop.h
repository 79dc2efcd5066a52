// The window thread's loop, which screen_open starts and screen_close ends.
//
// It opens the window (through the Platform), tells screen_open whether a window
// could be had, then makes one pass after another with a short pause between
// them, each under the screen lock, which it takes through a ScreenLock guard:
// a changed palette and the band of changed rows go to the display, the
// held-key table is refreshed while the window is active, and every waiting
// window event is handled (keys into the KeyQueue, the close box as the close
// request, activation, repaint).
// When the screen is closed it lets the window go.
#pragma once

#include <future>

namespace jackpot {

class Screen;

// The body of the window thread. `ready` gets true once the window is open, or
// false (with the screen's open_error set) when no window could be opened.
void run_window_thread(Screen& screen, std::promise<bool>* ready);

}  // namespace jackpot
