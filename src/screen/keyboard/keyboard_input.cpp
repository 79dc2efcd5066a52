// The window thread's keyboard: platform key and text events become key codes
// in the KeyQueue, and the platform's held keys become key_state.
//
// What is queued for one key-down:
//   1. unless it is a system key (pressed while Alt is held without Ctrl, or
//      F10), the code translate_key gives for it when that code is above 255
//      (Ctrl+Alt+F4 thus queues the close request; Alt+F4 alone is a system
//      key and queues nothing);
//   2. unless Alt is held without Ctrl, each character the key typed, as its
//      code page 437 byte ("?" where code page 437 lacks it).
// AltGr counts as Ctrl with Alt, also where the desktop reports it as the right
// Alt key alone (see settle_pending).
// Key-ups queue nothing. An auto-repeat arrives as another key-down with its own
// text, so each repetition queues again.
#include "screen/keyboard/keyboard_input.h"

#include "base/ascii.h"
#include "base/code_page_437.h"
#include "screen/keyboard/key_positions.h"
#include "screen/keyboard/key_queue.h"
#include "screen/keyboard/key_translation.h"

namespace jackpot {

namespace {

bool alt_without_ctrl(std::uint32_t modifiers) {
    return (modifiers & modifier_alt) != 0 && (modifiers & modifier_ctrl) == 0;
}

// The desktop's menu keys: they open the window menu there and reach the
// program as nothing.
bool is_system_key(HidKey key, std::uint32_t modifiers) { return alt_without_ctrl(modifiers) || key == HidKey::f10; }

// How many positions key lies after first.
int positions_after(HidKey first, HidKey key) { return static_cast<int>(key) - static_cast<int>(first); }

// The letter a key stands for with Ctrl: the letter it types in the current
// layout, else the letter at its position on a US keyboard; 0 for other keys.
char control_letter(const RawEvent& key) {
    const int base = ascii::to_lower(static_cast<int>(key.base_character));
    if (ascii::is_lower(base)) return static_cast<char>(base);
    if (key.key_position >= HidKey::a && key.key_position <= HidKey::z) {
        return static_cast<char>('a' + positions_after(HidKey::a, key.key_position));
    }
    return 0;
}

// The control character Ctrl types with a punctuation key, by the character
// the key types without modifiers: [ \ ] give 27 to 29; with Shift as well,
// the keys of ^ and _ (6 and - on a US keyboard) give 30 and 31. 0 for others.
char control_punctuation(std::uint32_t base, bool shift) {
    // clang-format off
    if (!shift) {
        switch (base) {
        case '[': return '\x1b';
        case '\\': return '\x1c';
        case ']': return '\x1d';
        default: return 0;
        }
    }
    switch (base) {
    case '6': return '\x1e';
    case '-': return '\x1f';
    default: return 0;
    }
    // clang-format on
}

// The character a desktop delivers for a key-down that the platform reported
// no text for, or 0 when the key types nothing.
char implied_character(const RawEvent& key) {
    const std::uint32_t modifiers = key.modifiers;
    if (modifiers & modifier_alt) return 0;
    const bool ctrl = (modifiers & modifier_ctrl) != 0;
    const bool shift = (modifiers & modifier_shift) != 0;
    switch (key.key_position) {
    case HidKey::enter:
    case HidKey::keypad_enter:
        return ctrl ? '\n' : '\r';
    case HidKey::backspace:
        return ctrl ? 0 : '\b';
    case HidKey::tab:
        return ctrl ? 0 : '\t';
    case HidKey::escape:
        return '\x1b';
    default:
        break;
    }
    if (ctrl) {
        if (const char letter = control_letter(key); letter != 0) return static_cast<char>(letter - 'a' + 1);
        return control_punctuation(key.base_character, shift);
    }
    // The keypad types digits and the point with Num Lock on; Shift turns it
    // back into the cursor keys.
    if (shift || (modifiers & modifier_num_lock) == 0) return 0;
    if (key.key_position >= HidKey::keypad_1 && key.key_position <= HidKey::keypad_9) {
        return static_cast<char>('1' + positions_after(HidKey::keypad_1, key.key_position));
    }
    if (key.key_position == HidKey::keypad_0) return '0';
    if (key.key_position == HidKey::keypad_point) return '.';
    return 0;
}

// The character a key types without modifiers, as translate_key's base: a code
// page 437 byte, or 0. Delete reports character 127 but types nothing.
int base_of(const RawEvent& key) {
    const std::uint32_t base = key.base_character;
    if (base == 0 || base == 0x7F) return 0;
    return unicode_to_cp437(static_cast<char32_t>(base));
}

}  // namespace

void KeyboardInput::on_event(const RawEvent& event, KeyQueue& queue) {
    const char implied_before = implied_at_end_of_pass_;
    implied_at_end_of_pass_ = 0;
    switch (event.kind) {
    case RawEventKind::key_down:
        if (has_pending_) settle_pending(nullptr, queue);
        track_alt_keys(event.key_position, true);
        pending_ = event;
        pending_right_alt_only_ = right_alt_held_ && !left_alt_held_;
        has_pending_ = true;
        last_modifiers_ = event.modifiers;
        break;
    case RawEventKind::key_up:
        if (has_pending_) settle_pending(nullptr, queue);
        track_alt_keys(event.key_position, false);
        last_modifiers_ = event.modifiers;
        break;
    case RawEventKind::text: {
        if (has_pending_) {
            settle_pending(&event.text, queue);
            break;
        }
        const std::string characters = utf8_to_cp437(event.text);
        // The late text of a key-down that the last pass settled with the
        // character implied for it: already queued.
        if (implied_before != 0 && characters == std::string(1, implied_before)) break;
        queue_text(characters, last_modifiers_, queue);
        break;
    }
    default:
        break;
    }
}

void KeyboardInput::end_pass(KeyQueue& queue) {
    if (!has_pending_) return;
    settle_pending(nullptr, queue);
    if (!alt_without_ctrl(pending_.modifiers)) implied_at_end_of_pass_ = implied_character(pending_);
}

void KeyboardInput::settle_pending(const std::string* text, KeyQueue& queue) {
    has_pending_ = false;
    const RawEvent& key = pending_;
    std::string characters;
    if (text != nullptr) {
        characters = utf8_to_cp437(*text);
    } else if (const char implied = implied_character(key); implied != 0) {
        characters.assign(1, implied);
    }
    const int typed = characters.empty() ? 0 : static_cast<unsigned char>(characters.front());
    const int base = base_of(key);
    std::uint32_t modifiers = key.modifiers;
    // AltGr: where the desktop reports it as the right Alt key with Alt alone,
    // a character other than the key's own is one that AltGr selected, typed
    // text as it is where AltGr reports Ctrl with Alt. The key's own character
    // with right Alt is an Alt shortcut, as with left Alt.
    if (pending_right_alt_only_ && alt_without_ctrl(modifiers) && typed != 0 && !ascii::same_letter(typed, base)) {
        modifiers |= modifier_ctrl;
    }
    if (!is_system_key(key.key_position, modifiers)) {
        const ScanCode scan = scan_code_of(key.key_position);
        const std::int32_t code = translate_key(typed, scan.code, base, modifiers, scan.extended);
        if (code > 255) queue.put_key(code);
    }
    queue_text(characters, modifiers, queue);
}

void KeyboardInput::track_alt_keys(HidKey key, bool down) {
    if (key == HidKey::left_alt) left_alt_held_ = down;
    if (key == HidKey::right_alt) right_alt_held_ = down;
}

void KeyboardInput::queue_text(const std::string& characters, std::uint32_t modifiers, KeyQueue& queue) {
    // Characters typed with Alt held without Ctrl are the desktop's menu
    // shortcuts, not input.
    if (alt_without_ctrl(modifiers)) return;
    for (const char c : characters) {
        // Character 0 is no key: it would only take a slot and end wait_key.
        if (c != 0) queue.put_key(static_cast<unsigned char>(c));
    }
}

void KeyboardInput::refresh_key_state(const std::array<bool, platform_key_count>& held, KeyState& key_state) {
    key_state.fill(0);
    for (int position = 0; position < platform_key_count; ++position) {
        if (!held[static_cast<std::size_t>(position)]) continue;
        const int code = scan_code_of(HidKey{position}).code;
        if (code > 0 && code < static_cast<int>(key_state.size())) key_state[static_cast<std::size_t>(code)] = 1;
    }
}

}  // namespace jackpot
