// The program thread's operations on the screen's key queue and held-key table.
// Each takes the screen lock while it touches them, but for poll_key on an
// empty queue, which looks at the queue's indexes without it (see
// Screen::key_maybe_waiting). The key codes and their strings are in
// base/keys.h and screen/keyboard/key_queue.h.
#pragma once

#include <cstdint>
#include <string>

namespace jackpot {

class Screen;

std::int32_t take_key(Screen& screen);
// The oldest queued key as its key string, or the empty string; never waits.
std::string poll_key(Screen& screen);
// True when the queue holds at least one code; removes nothing.
bool key_waiting(Screen& screen);
// Returns once a code has been queued since the last take or wait, checking
// every 50 ms; the key stays queued.
void wait_key(Screen& screen);
// -1 while the key of that set-1 scan code is held, else 0 (also for scan codes
// outside 0 to 127 and when there is no window).
std::int32_t key_is_down(Screen& screen, std::int32_t scan_code);

}  // namespace jackpot
