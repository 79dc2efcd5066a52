// take_key, poll_key, key_waiting, wait_key and key_is_down.
#include "screen/window/key_reading.h"

#include <chrono>
#include <thread>

#include "screen/keyboard/key_queue.h"
#include "screen/window/screen.h"

namespace jackpot {

namespace {

constexpr auto wait_key_interval = std::chrono::milliseconds(50);

}  // namespace

std::int32_t take_key(Screen& screen) {
    ScreenLock hold(screen);
    return screen.key_queue.take_key_locked();
}

std::string poll_key(Screen& screen) {
    // An empty queue needs no lock: codes are only ever added by put_key, which
    // also sets key_arrived, and every take clears it, so an empty queue always
    // has key_arrived clear already and there is nothing to change.
    if (!screen.key_maybe_waiting()) return {};
    return make_key_string(take_key(screen));
}

bool key_waiting(Screen& screen) {
    ScreenLock hold(screen);
    return !screen.key_queue.empty_locked();
}

void wait_key(Screen& screen) {
    for (;;) {
        {
            ScreenLock hold(screen);
            const bool arrived = screen.key_queue.key_arrived;
            screen.key_queue.key_arrived = false;
            if (arrived) return;
        }
        std::this_thread::sleep_for(wait_key_interval);
    }
}

std::int32_t key_is_down(Screen& screen, std::int32_t scan_code) {
    if (scan_code < 0 || scan_code > 127 || !screen.has_window()) return 0;
    ScreenLock hold(screen);
    return screen.key_state[static_cast<std::size_t>(scan_code)] ? -1 : 0;
}

}  // namespace jackpot
