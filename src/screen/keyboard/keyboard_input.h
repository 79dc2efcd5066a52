// Turns the platform's keyboard events into key codes for the KeyQueue and keeps
// the held-key table. Runs on the window thread, inside its pass, under the
// screen lock.
//
// A key-down and the text it types arrive as two events, the text right after
// the key-down in the same pass. A key-down is therefore held back until its
// text comes, or until the next key event or the end of the pass shows that no
// text followed; then it is translated (translate_key) and queued, followed by
// its characters. For the keys whose characters the platform reports as no text
// (Enter, Backspace, Tab, Esc, Ctrl with a letter, ...) the characters a desktop
// delivers are made here.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/raw_event.h"

namespace jackpot {

class KeyQueue;

// key_state: one flag per set-1 scan code 0 to 127; 1 while the key is held.
using KeyState = std::array<std::uint8_t, 128>;

class KeyboardInput {
public:
    // Handles one key_down, key_up or text event, queueing what it yields.
    void on_event(const RawEvent& event, KeyQueue& queue);
    // End of a pass: settles a key-down still waiting for the text it types.
    void end_pass(KeyQueue& queue);
    // Copies the platform's held keys into key_state by set-1 scan code; where a
    // scan code stands for two keys, either one held sets its flag.
    static void refresh_key_state(const std::array<bool, platform_key_count>& held, KeyState& key_state);

private:
    // Translates and queues the pending key-down with the text it typed, or
    // with the characters implied for it when text is null.
    void settle_pending(const std::string* text, KeyQueue& queue);
    void queue_text(const std::string& text, std::uint32_t modifiers, KeyQueue& queue);
    void track_alt_keys(HidKey key, bool down);

    RawEvent pending_{};  // a key-down whose text may still follow
    bool has_pending_ = false;
    // The right Alt key was held without the left one when pending_ went down:
    // its Alt may be AltGr (see settle_pending).
    bool pending_right_alt_only_ = false;
    bool left_alt_held_ = false;
    bool right_alt_held_ = false;
    // Modifiers of the last key event, for text that follows no key-down.
    std::uint32_t last_modifiers_ = 0;
    // The character implied for a key-down that the end of a pass settled, until
    // the next event: should the platform's text for it come a pass late, it is
    // not queued a second time.
    char implied_at_end_of_pass_ = 0;
};

}  // namespace jackpot
