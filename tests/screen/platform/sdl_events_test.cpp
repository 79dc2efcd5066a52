// SDL's events as the window thread gets them, made up here without a display:
// each case is an SDL_Event in and the RawEvent (or none) and window action
// out, with the key layout a fixed table in place of the desktop's.
#include "screen/platform/sdl_events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

namespace jackpot {
namespace {

// A French (AZERTY) layout for the keys the cases press: the key at the US Q
// position types "a", at the US A position "q"; F1 and the keypad's Enter type
// nothing, so SDL gives them keycodes made from their scancodes.
SDL_Keycode azerty(SDL_Scancode scancode) {
    // clang-format off
    switch (scancode) {
    // The Q position types 'a', so a test that confused position and character would fail here.
    case SDL_SCANCODE_Q: return 'a';
    case SDL_SCANCODE_A: return 'q';
    case SDL_SCANCODE_DELETE: return 127;
    // F1 and keypad Enter return SDL keycodes rather than characters; the cases expect
    // base_character 0 for them.
    case SDL_SCANCODE_F1: return SDLK_F1;
    case SDL_SCANCODE_KP_ENTER: return SDLK_KP_ENTER;
    // Any other key, such as F13, has no layout character, and the cases expect 0 for it as well.
    default: return SDLK_UNKNOWN;
    }
    // clang-format on
}

SDL_Event key_event(Uint32 type, SDL_Scancode scancode, Uint16 mod, Uint8 repeat = 0) {
    // Zero-initialising the union leaves every field the case does not set at zero.
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

SDL_Event window_event(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    // SDL stores the window event id in a Uint8, hence the narrowing cast.
    e.window.event = static_cast<Uint8>(id);
    return e;
}

struct KeyCase {
    const char* name;
    SDL_Event event;
    RawEventKind kind;
    int position;  // the USB HID usage of the key's position
    // Zero stands for a key that types no character in the layout.
    std::uint32_t base_character;
    std::uint32_t modifiers;
    bool repeat;
};

TEST(SdlEventsTest, KeysComeWithTheirPositionTheirCharacterInTheLayoutTheirModifiersAndRepeat) {
    // SDL scancodes use USB HID usage numbers, so Q is 20, A is 4, F1 is 58, keypad Enter is 88,
    // Delete is 76 and F13 is 104. Left and right variants of a modifier both give one flag, and
    // KMOD_MODE alone gives Ctrl with Alt.
    const KeyCase cases[] = {
        {"the Q position types a", key_event(SDL_KEYDOWN, SDL_SCANCODE_Q, KMOD_NONE), RawEventKind::key_down, 20, 'a',
         0, false},
        {"auto-repeat with Shift", key_event(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_LSHIFT, 1), RawEventKind::key_down, 4,
         'q', modifier_shift, true},
        {"released with right Ctrl", key_event(SDL_KEYUP, SDL_SCANCODE_A, KMOD_RCTRL), RawEventKind::key_up, 4, 'q',
         modifier_ctrl, false},
        {"F1 types no character", key_event(SDL_KEYDOWN, SDL_SCANCODE_F1, KMOD_LALT), RawEventKind::key_down, 58, 0,
         modifier_alt, false},
        {"keypad Enter with Num Lock on", key_event(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, KMOD_NUM),
         RawEventKind::key_down, 88, 0, modifier_num_lock, false},
        {"Delete reports character 127", key_event(SDL_KEYDOWN, SDL_SCANCODE_DELETE, KMOD_CAPS), RawEventKind::key_down,
         76, 127, modifier_caps_lock, false},
        {"AltGr of its own is Ctrl with Alt", key_event(SDL_KEYDOWN, SDL_SCANCODE_Q, KMOD_MODE), RawEventKind::key_down,
         20, 'a', modifier_ctrl | modifier_alt, false},
        {"a key without a layout character", key_event(SDL_KEYDOWN, SDL_SCANCODE_F13, KMOD_NONE),
         RawEventKind::key_down, 104, 0, 0, false},
    };
    for (const KeyCase& c : cases) {
        // The layout is passed in as a function, so the translation runs without a desktop's
        // keymap.
        const EventMeaning meaning = translate_event(c.event, azerty);
        ASSERT_TRUE(meaning.event.has_value()) << c.name;
        const RawEvent& event = *meaning.event;
        EXPECT_EQ(event.kind, c.kind) << c.name;
        EXPECT_EQ(static_cast<int>(event.key_position), c.position) << c.name;
        EXPECT_EQ(event.base_character, c.base_character) << c.name;
        EXPECT_EQ(event.modifiers, c.modifiers) << c.name;
        EXPECT_EQ(event.repeat, c.repeat) << c.name;
        // A key event must never also ask for a window action.
        EXPECT_EQ(meaning.action, WindowAction::none) << c.name;
    }
}

TEST(SdlEventsTest, TypedTextIsHandedOnAsItCame) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The text field is a fixed char array; the two bytes and their terminator fit.
    std::strcpy(e.text.text, "\xc3\xa9");  // é in UTF-8
    const EventMeaning meaning = translate_event(e, azerty);
    ASSERT_TRUE(meaning.event.has_value());
    EXPECT_EQ(meaning.event->kind, RawEventKind::text);
    // The bytes are passed on unchanged, with no decoding or layout applied.
    EXPECT_EQ(meaning.event->text, "\xc3\xa9");
}

struct WindowCase {
    const char* name;
    SDL_Event event;
    std::optional<RawEventKind> kind;
    WindowAction action;
};

TEST(SdlEventsTest, WindowEventsBecomeTheCloseBoxActivationAndRepaintsOrWindowActions) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    // Exposed, shown, restored and size-changed events repaint and refuse full screen. A move only
    // refuses full screen, and maximising only restores. Quit and mouse motion yield nothing.
    const WindowCase cases[] = {
        {"close box", window_event(SDL_WINDOWEVENT_CLOSE), RawEventKind::close_box, WindowAction::none},
        {"focus gained", window_event(SDL_WINDOWEVENT_FOCUS_GAINED), RawEventKind::activated, WindowAction::none},
        {"focus lost", window_event(SDL_WINDOWEVENT_FOCUS_LOST), RawEventKind::deactivated, WindowAction::none},
        {"uncovered", window_event(SDL_WINDOWEVENT_EXPOSED), RawEventKind::repaint, WindowAction::refuse_full_screen},
        {"shown", window_event(SDL_WINDOWEVENT_SHOWN), RawEventKind::repaint, WindowAction::refuse_full_screen},
        {"restored", window_event(SDL_WINDOWEVENT_RESTORED), RawEventKind::repaint, WindowAction::refuse_full_screen},
        {"resized by the desktop", window_event(SDL_WINDOWEVENT_SIZE_CHANGED), RawEventKind::repaint,
         WindowAction::refuse_full_screen},
        {"moved", window_event(SDL_WINDOWEVENT_MOVED), std::nullopt, WindowAction::refuse_full_screen},
        {"maximised", window_event(SDL_WINDOWEVENT_MAXIMIZED), std::nullopt, WindowAction::restore},
        {"pointer entered", window_event(SDL_WINDOWEVENT_ENTER), std::nullopt, WindowAction::none},
        {"quit after the close box", quit, std::nullopt, WindowAction::none},
        {"mouse", motion, std::nullopt, WindowAction::none},
    };
    for (const WindowCase& c : cases) {
        const EventMeaning meaning = translate_event(c.event, azerty);
        // Presence is compared first; the kind is compared only when both sides have one, so an
        // empty optional is never dereferenced.
        EXPECT_EQ(meaning.event.has_value(), c.kind.has_value()) << c.name;
        if (meaning.event && c.kind) {
            EXPECT_EQ(meaning.event->kind, *c.kind) << c.name;
        }
        EXPECT_EQ(meaning.action, c.action) << c.name;
    }
}

}  // namespace
}  // namespace jackpot
