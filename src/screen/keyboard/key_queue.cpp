// The KeyQueue and the program thread's operations on it. The window thread
// appends with put_key inside its pass, under the screen lock; the program thread
// takes codes under the same lock.
#include "screen/keyboard/key_queue.h"

#include <chrono>
#include <thread>

#include "screen/window/screen.h"

namespace jackpot {

namespace {

constexpr auto wait_key_interval = std::chrono::milliseconds(50);

std::uint32_t next_slot(std::uint32_t index) { return (index + 1) % KeyQueue::slot_count; }

}  // namespace

void KeyQueue::put_key(std::int32_t code) {
    const std::uint32_t write = write_index_.load(std::memory_order_relaxed);
    slots_[write] = code;
    const std::uint32_t next = next_slot(write);
    const std::uint32_t read = read_index_.load(std::memory_order_relaxed);
    if (next == read) read_index_.store(next_slot(read), std::memory_order_release);
    write_index_.store(next, std::memory_order_release);
    key_arrived = true;
}

std::int32_t KeyQueue::take_key_locked() {
    key_arrived = false;
    const std::uint32_t read = read_index_.load(std::memory_order_relaxed);
    if (read == write_index_.load(std::memory_order_relaxed)) return 0;
    const std::int32_t code = slots_[read];
    read_index_.store(next_slot(read), std::memory_order_release);
    return code;
}

bool KeyQueue::empty_locked() const {
    return read_index_.load(std::memory_order_relaxed) == write_index_.load(std::memory_order_relaxed);
}

std::string make_key_string(std::int32_t code) {
    if (code == 0) return {};
    if (code > 255) {
        return {static_cast<char>(code & 0xff), static_cast<char>((code >> 8) & 0xff)};
    }
    return std::string(1, static_cast<char>(code & 0xff));
}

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
