// translate_event and the correspondence of key positions with SDL's scancodes.
#include "screen/platform/sdl_events.h"

#include <iterator>

namespace jackpot {

namespace {

// Key positions are SDL's scancodes: each name of HidKey is checked against
// SDL's own, and held_keys covers all of them.
struct NamedPosition {
    // Its number must equal the scancode beside it; the checks below enforce this.
    HidKey key;
    SDL_Scancode scancode;
};

// clang-format off
constexpr NamedPosition named_positions[] = {
    {HidKey::a, SDL_SCANCODE_A}, {HidKey::b, SDL_SCANCODE_B}, {HidKey::c, SDL_SCANCODE_C},
    {HidKey::d, SDL_SCANCODE_D}, {HidKey::e, SDL_SCANCODE_E}, {HidKey::f, SDL_SCANCODE_F},
    {HidKey::g, SDL_SCANCODE_G}, {HidKey::h, SDL_SCANCODE_H}, {HidKey::i, SDL_SCANCODE_I},
    {HidKey::j, SDL_SCANCODE_J}, {HidKey::k, SDL_SCANCODE_K}, {HidKey::l, SDL_SCANCODE_L},
    {HidKey::m, SDL_SCANCODE_M}, {HidKey::n, SDL_SCANCODE_N}, {HidKey::o, SDL_SCANCODE_O},
    {HidKey::p, SDL_SCANCODE_P}, {HidKey::q, SDL_SCANCODE_Q}, {HidKey::r, SDL_SCANCODE_R},
    {HidKey::s, SDL_SCANCODE_S}, {HidKey::t, SDL_SCANCODE_T}, {HidKey::u, SDL_SCANCODE_U},
    {HidKey::v, SDL_SCANCODE_V}, {HidKey::w, SDL_SCANCODE_W}, {HidKey::x, SDL_SCANCODE_X},
    {HidKey::y, SDL_SCANCODE_Y}, {HidKey::z, SDL_SCANCODE_Z}, {HidKey::digit_1, SDL_SCANCODE_1},
    {HidKey::digit_2, SDL_SCANCODE_2}, {HidKey::digit_3, SDL_SCANCODE_3}, {HidKey::digit_4, SDL_SCANCODE_4},
    {HidKey::digit_5, SDL_SCANCODE_5}, {HidKey::digit_6, SDL_SCANCODE_6}, {HidKey::digit_7, SDL_SCANCODE_7},
    {HidKey::digit_8, SDL_SCANCODE_8}, {HidKey::digit_9, SDL_SCANCODE_9}, {HidKey::digit_0, SDL_SCANCODE_0},
    {HidKey::enter, SDL_SCANCODE_RETURN}, {HidKey::escape, SDL_SCANCODE_ESCAPE},
    {HidKey::backspace, SDL_SCANCODE_BACKSPACE}, {HidKey::tab, SDL_SCANCODE_TAB},
    {HidKey::space, SDL_SCANCODE_SPACE}, {HidKey::minus, SDL_SCANCODE_MINUS},
    {HidKey::equals, SDL_SCANCODE_EQUALS}, {HidKey::left_bracket, SDL_SCANCODE_LEFTBRACKET},
    {HidKey::right_bracket, SDL_SCANCODE_RIGHTBRACKET}, {HidKey::backslash, SDL_SCANCODE_BACKSLASH},
    {HidKey::non_us_hash, SDL_SCANCODE_NONUSHASH}, {HidKey::semicolon, SDL_SCANCODE_SEMICOLON},
    {HidKey::apostrophe, SDL_SCANCODE_APOSTROPHE}, {HidKey::grave, SDL_SCANCODE_GRAVE},
    {HidKey::comma, SDL_SCANCODE_COMMA}, {HidKey::period, SDL_SCANCODE_PERIOD},
    {HidKey::slash, SDL_SCANCODE_SLASH}, {HidKey::caps_lock, SDL_SCANCODE_CAPSLOCK},
    {HidKey::f1, SDL_SCANCODE_F1}, {HidKey::f2, SDL_SCANCODE_F2}, {HidKey::f3, SDL_SCANCODE_F3},
    {HidKey::f4, SDL_SCANCODE_F4}, {HidKey::f5, SDL_SCANCODE_F5}, {HidKey::f6, SDL_SCANCODE_F6},
    {HidKey::f7, SDL_SCANCODE_F7}, {HidKey::f8, SDL_SCANCODE_F8}, {HidKey::f9, SDL_SCANCODE_F9},
    {HidKey::f10, SDL_SCANCODE_F10}, {HidKey::f11, SDL_SCANCODE_F11}, {HidKey::f12, SDL_SCANCODE_F12},
    {HidKey::scroll_lock, SDL_SCANCODE_SCROLLLOCK}, {HidKey::insert, SDL_SCANCODE_INSERT},
    {HidKey::home, SDL_SCANCODE_HOME}, {HidKey::page_up, SDL_SCANCODE_PAGEUP},
    {HidKey::delete_key, SDL_SCANCODE_DELETE}, {HidKey::end, SDL_SCANCODE_END},
    {HidKey::page_down, SDL_SCANCODE_PAGEDOWN}, {HidKey::right, SDL_SCANCODE_RIGHT},
    {HidKey::left, SDL_SCANCODE_LEFT}, {HidKey::down, SDL_SCANCODE_DOWN}, {HidKey::up, SDL_SCANCODE_UP},
    {HidKey::num_lock, SDL_SCANCODE_NUMLOCKCLEAR}, {HidKey::keypad_slash, SDL_SCANCODE_KP_DIVIDE},
    {HidKey::keypad_star, SDL_SCANCODE_KP_MULTIPLY}, {HidKey::keypad_minus, SDL_SCANCODE_KP_MINUS},
    {HidKey::keypad_plus, SDL_SCANCODE_KP_PLUS}, {HidKey::keypad_enter, SDL_SCANCODE_KP_ENTER},
    {HidKey::keypad_1, SDL_SCANCODE_KP_1}, {HidKey::keypad_2, SDL_SCANCODE_KP_2},
    {HidKey::keypad_3, SDL_SCANCODE_KP_3}, {HidKey::keypad_4, SDL_SCANCODE_KP_4},
    {HidKey::keypad_5, SDL_SCANCODE_KP_5}, {HidKey::keypad_6, SDL_SCANCODE_KP_6},
    {HidKey::keypad_7, SDL_SCANCODE_KP_7}, {HidKey::keypad_8, SDL_SCANCODE_KP_8},
    {HidKey::keypad_9, SDL_SCANCODE_KP_9}, {HidKey::keypad_0, SDL_SCANCODE_KP_0},
    {HidKey::keypad_point, SDL_SCANCODE_KP_PERIOD}, {HidKey::non_us_backslash, SDL_SCANCODE_NONUSBACKSLASH},
    {HidKey::application, SDL_SCANCODE_APPLICATION}, {HidKey::keypad_equals, SDL_SCANCODE_KP_EQUALS},
    {HidKey::f13, SDL_SCANCODE_F13}, {HidKey::f14, SDL_SCANCODE_F14}, {HidKey::f15, SDL_SCANCODE_F15},
    {HidKey::f16, SDL_SCANCODE_F16}, {HidKey::f17, SDL_SCANCODE_F17}, {HidKey::f18, SDL_SCANCODE_F18},
    {HidKey::f19, SDL_SCANCODE_F19}, {HidKey::f20, SDL_SCANCODE_F20}, {HidKey::f21, SDL_SCANCODE_F21},
    {HidKey::f22, SDL_SCANCODE_F22}, {HidKey::f23, SDL_SCANCODE_F23}, {HidKey::f24, SDL_SCANCODE_F24},
    {HidKey::keypad_comma, SDL_SCANCODE_KP_COMMA}, {HidKey::ro, SDL_SCANCODE_INTERNATIONAL1},
    {HidKey::katakana_hiragana, SDL_SCANCODE_INTERNATIONAL2}, {HidKey::yen, SDL_SCANCODE_INTERNATIONAL3},
    {HidKey::henkan, SDL_SCANCODE_INTERNATIONAL4}, {HidKey::muhenkan, SDL_SCANCODE_INTERNATIONAL5},
    {HidKey::left_ctrl, SDL_SCANCODE_LCTRL}, {HidKey::left_shift, SDL_SCANCODE_LSHIFT},
    {HidKey::left_alt, SDL_SCANCODE_LALT}, {HidKey::left_windows, SDL_SCANCODE_LGUI},
    {HidKey::right_ctrl, SDL_SCANCODE_RCTRL}, {HidKey::right_shift, SDL_SCANCODE_RSHIFT},
    {HidKey::right_alt, SDL_SCANCODE_RALT}, {HidKey::right_windows, SDL_SCANCODE_RGUI},
    {HidKey::mode_switch, SDL_SCANCODE_MODE}, {HidKey::previous_track, SDL_SCANCODE_AUDIOPREV}
};
// clang-format on

// The index of the first entry whose numbers differ, or -1.
constexpr int first_differing_position() {
    // Runs at compile time. If, say, the entry for Enter held two different numbers, the result
    // would be that entry's index.
    for (int i = 0; i < static_cast<int>(std::size(named_positions)); ++i) {
        const NamedPosition& named = named_positions[i];
        if (static_cast<int>(named.key) != static_cast<int>(named.scancode)) return i;
    }
    return -1;
}

// translate_event casts a scancode straight to HidKey. This check makes that cast name the right
// key, and any mismatch stops the build.
static_assert(first_differing_position() == -1, "a HidKey number differs from SDL's scancode of that key");
// Arrays of platform_key_count, like the one held_keys fills, then have a slot for every scancode
// SDL defines.
static_assert(platform_key_count == SDL_NUM_SCANCODES);

}  // namespace

std::uint32_t modifier_bits(Uint16 mod) {
    std::uint32_t bits = 0;
    // SDL's KMOD_SHIFT, KMOD_CTRL and KMOD_ALT each cover the left and the right key, so either
    // side sets the bit.
    if (mod & KMOD_SHIFT) bits |= modifier_shift;
    if (mod & KMOD_CTRL) bits |= modifier_ctrl;
    if (mod & KMOD_ALT) bits |= modifier_alt;
    // For example, KMOD_MODE with KMOD_LSHIFT gives shift, ctrl and alt together.
    if (mod & KMOD_MODE) bits |= modifier_ctrl | modifier_alt;
    // Num Lock and Caps Lock report their lock state, whether or not the key is being held.
    if (mod & KMOD_NUM) bits |= modifier_num_lock;
    if (mod & KMOD_CAPS) bits |= modifier_caps_lock;
    return bits;
}

EventMeaning translate_event(const SDL_Event& e, KeyOfScancode key_of) {
    // The meaning starts with no event and WindowAction::none. Every case that leaves it so is one
    // the program ignores.
    EventMeaning meaning;
    RawEvent event;
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        event.kind = e.type == SDL_KEYDOWN ? RawEventKind::key_down : RawEventKind::key_up;
        // The cast is a plain number copy, and it is valid because of the static_assert on the
        // table.
        event.key_position = static_cast<HidKey>(e.key.keysym.scancode);
        // Keys without a character have keycodes made from their scancode.
        const SDL_Keycode base = key_of(e.key.keysym.scancode);
        // The key is looked up without modifiers, so Shift with A still yields the lowercase
        // letter. Keycodes with SDLK_SCANCODE_MASK set, such as F1's, and values of 0 or less give
        // 0, meaning no character.
        event.base_character = (base & SDLK_SCANCODE_MASK) == 0 && base > 0 ? static_cast<std::uint32_t>(base) : 0;
        event.modifiers = modifier_bits(e.key.keysym.mod);
        // SDL sets repeat for the auto-repeats of a held key, not for its first press.
        event.repeat = e.key.repeat != 0;
        meaning.event = event;
        break;
    }
    case SDL_TEXTINPUT:
        event.kind = RawEventKind::text;
        // Typed text arrives from SDL apart from the key events, so one keystroke can yield both a
        // key_down and a text event.
        event.text = e.text.text;
        meaning.event = event;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            event.kind = RawEventKind::close_box;
            meaning.event = event;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            event.kind =
                e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ? RawEventKind::activated : RawEventKind::deactivated;
            meaning.event = event;
            break;
        case SDL_WINDOWEVENT_MOVED:
            // A move needs no redraw, only the full-screen check.
            meaning.action = WindowAction::refuse_full_screen;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // These four ask for the frame to be drawn again, and each may come from a window
            // manager going full screen. So they deliver a repaint and also ask for that check.
            event.kind = RawEventKind::repaint;
            meaning.event = event;
            meaning.action = WindowAction::refuse_full_screen;
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            // No event reaches the program, and the window is put back to its size.
            meaning.action = WindowAction::restore;
            break;
        // Every other window event, such as minimising or pointer enter and leave, means nothing
        // here.
        default:
            break;
        }
        break;
    // Mouse events, SDL_QUIT and all other types fall here and return the empty meaning.
    default:
        break;
    }
    return meaning;
}

}  // namespace jackpot
