// The KeyQueue: the ring of key codes between the window thread, which appends
// with put_key inside its pass, and the program thread, which takes codes; both
// under the screen lock.
#include "screen/keyboard/key_queue.h"

namespace jackpot {

namespace {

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

}  // namespace jackpot
