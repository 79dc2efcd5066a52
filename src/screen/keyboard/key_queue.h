// Key codes and the KeyQueue between the window thread and the program thread.
//
// Key code (keys.h): 0 no key; 1 to 255 a character in code page 437;
// extended_key_code(c) a key without a character whose code character is c. Its
// key string is empty, the one character, or character 255 followed by c.
//
// The Screen's KeyQueue is guarded by the screen lock. The window thread appends
// codes with put_key during its pass, which holds the lock. The program thread
// reads them through the operations of screen/window/key_reading.h, each of which
// takes the lock while it touches the queue; only the emptiness check
// (maybe_waiting, reached through Screen::key_maybe_waiting) goes without it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "base/keys.h"

namespace jackpot {

class KeyQueue {
public:
    static constexpr int slot_count = 16;  // one slot stays free: 15 codes at most

    // Appends a code; when the queue is full the oldest code is lost.
    // Caller holds the screen lock.
    void put_key(std::int32_t code);
    // Removes and returns the oldest code, or 0. Caller holds the screen lock.
    std::int32_t take_key_locked();
    bool empty_locked() const;

    // True when the queue may hold a code. Needs no lock, as it reads only the
    // two atomic indexes: a false answer is exact at the moment of the read,
    // which is all the program thread needs to skip taking the lock on an empty
    // queue.
    bool maybe_waiting() const {
        return read_index_.load(std::memory_order_acquire) != write_index_.load(std::memory_order_acquire);
    }

    // key_arrived: set by put_key, cleared by every take and by the end of a wait.
    bool key_arrived = false;

private:
    std::array<std::int32_t, slot_count> slots_{};
    std::atomic<std::uint32_t> read_index_{0};
    std::atomic<std::uint32_t> write_index_{0};
};

// The key string of a code: empty for 0, one byte for 1 to 255, otherwise the
// low byte (255) followed by the code character.
std::string make_key_string(std::int32_t code);

}  // namespace jackpot
