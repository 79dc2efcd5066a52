// The SDL2 platform layer: the only code of the program that talks to SDL.
//
// The window shows an 8-bit indexed frame through a 256-colour palette: each band
// of changed rows is copied into an indexed surface and blitted to the window's
// surface, which SDL converts to the display's format and hands to the display
// as plain pixels (no OpenGL: a text screen shown in bands needs none, and the
// GL libraries would cost the process tens of megabytes). Keyboard and window
// events become plain RawEvents for the window thread. A beep is a sine tone
// queued on an audio device opened at the first beep; without audio it is
// silent.
//
// Losing the display (the X server ends, or it drops the connection as xkill
// makes it do) or a request the display refuses ends the program with one line
// on stderr and status 1, from the window thread, which meets the failure
// first; nothing can be shown or typed any more, and the desktop undoes the
// program's screen saver setting with the connection.
#include "screen/platform/platform_sdl.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(_WIN32)
#include <windows.h>
#endif
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "screen/platform/program_icon.h"

#ifndef JACKPOT_WINDOW_CLASS
#error "JACKPOT_WINDOW_CLASS must name the window's class, as the desktop entry does"
#endif
#if defined(_WIN32) && !defined(JACKPOT_ICON_RESOURCE)
#error "JACKPOT_ICON_RESOURCE must name the executable's icon resource"
#endif

namespace jackpot {

namespace {

// Key positions are SDL's scancodes: each name of HidKey is checked against
// SDL's own, and held_keys covers all of them.
struct NamedPosition {
    HidKey key;
    SDL_Scancode scancode;
};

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

// The index of the first entry whose numbers differ, or -1.
constexpr int first_differing_position() {
    for (int i = 0; i < static_cast<int>(std::size(named_positions)); ++i) {
        const NamedPosition& named = named_positions[i];
        if (static_cast<int>(named.key) != static_cast<int>(named.scancode)) return i;
    }
    return -1;
}

static_assert(first_differing_position() == -1, "a HidKey number differs from SDL's scancode of that key");
static_assert(platform_key_count == SDL_NUM_SCANCODES);

constexpr int audio_rate = 44100;

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib's default handlers print several lines and call exit(), which would run
// the exit handlers on the window thread while the program thread goes on.
// These say what happened in one line and end the process at once; the
// program thread is stopped with it, and nothing is left to restore.
[[noreturn]] void end_without_display(const std::string& cause) {
    const std::string line = "jackpot: " + cause + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(nullptr);
    std::_Exit(1);
}

int on_display_lost(Display* display) {
    end_without_display(std::string("lost the connection to the display ") + DisplayString(display));
}

int on_display_error(Display* display, XErrorEvent* error) {
    char text[256] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    end_without_display(std::string("the display refused a request: ") + text + " (request " +
                        std::to_string(error->request_code) + "." + std::to_string(error->minor_code) + ")");
}

// Installed before SDL starts its X11 driver, which puts its own error handler
// in front of the one it finds and calls that one in turn.
void handle_display_failures() {
    XSetIOErrorHandler(on_display_lost);
    XSetErrorHandler(on_display_error);
}

// The X11 window behind an SDL window; false under any other video driver.
bool find_x11_window(SDL_Window* window, Display*& display, ::Window& x_window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    x_window = info.info.x11.window;
    return true;
}
#endif

// The window's icon in both sizes. On Windows they are the two pictures of the
// executable's own icon resource (which the window class also takes, see the
// hints in open_window), each given to the window in its size; elsewhere the
// pictures are handed over here.
void set_icon(SDL_Window* window) {
#if defined(_WIN32)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WINDOWS) return;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::pair<int, WPARAM> icons[] = {{small_icon_size, ICON_SMALL}, {large_icon_size, ICON_BIG}};
    for (const auto& [size, which] : icons) {
        // Shared: the system keeps the icon, whose size is one of its own.
        const HANDLE icon = LoadImageW(instance, MAKEINTRESOURCEW(JACKPOT_ICON_RESOURCE), IMAGE_ICON, size, size,
                                       LR_DEFAULTCOLOR | LR_SHARED);
        if (icon != nullptr) SendMessageW(info.info.win.window, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
    }
#else
    std::vector<std::uint32_t> pixels = program_icon(large_icon_size);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), large_icon_size, large_icon_size, 32,
                                                           large_icon_size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
#if defined(SDL_VIDEO_DRIVER_X11)
    // SDL hands X11 one size only; give the window manager both.
    Display* display = nullptr;
    ::Window x_window = 0;
    if (!find_x11_window(window, display, x_window)) return;
    std::vector<unsigned long> property;  // Xlib passes 32-bit items as longs
    for (int size : {small_icon_size, large_icon_size}) {
        property.push_back(static_cast<unsigned long>(size));
        property.push_back(static_cast<unsigned long>(size));
        for (std::uint32_t pixel : program_icon(size)) property.push_back(pixel);
    }
    const Atom icon_atom = XInternAtom(display, "_NET_WM_ICON", False);
    XChangeProperty(display, x_window, icon_atom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(property.data()), static_cast<int>(property.size()));
    XFlush(display);
#endif
#endif
}

// The window's class, which desktops match with the launcher that started it
// (the StartupWMClass of the installed desktop entry): the same whatever the
// program file is called.
void set_window_class(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    ::Window x_window = 0;
    if (!find_x11_window(window, display, x_window)) return;
    std::string name = JACKPOT_WINDOW_CLASS;
    XClassHint hint{name.data(), name.data()};
    XSetClassHint(display, x_window, &hint);
    XFlush(display);
#else
    (void)window;
#endif
}

// Asks an X11 window manager for a frame with a title bar, window menu,
// minimise box and close box, and no maximise box or sizing border (the Motif
// hints that window managers read for this). Other video drivers keep their
// defaults; the window is not resizable there either.
void ask_for_fixed_frame(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    ::Window x_window = 0;
    if (!find_x11_window(window, display, x_window)) return;
    const Atom motif_hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    enum : unsigned long {
        hints_functions = 1, hints_decorations = 2,
        function_move = 4, function_minimise = 8, function_close = 32,
        decoration_border = 2, decoration_title = 8, decoration_menu = 16, decoration_minimise = 32,
    };
    const unsigned long hints[5] = {
        hints_functions | hints_decorations,
        function_move | function_minimise | function_close,
        decoration_border | decoration_title | decoration_menu | decoration_minimise,
        0, 0,
    };
    XChangeProperty(display, x_window, motif_hints, motif_hints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
    XFlush(display);
#else
    (void)window;
#endif
}

// Starts the first of SDL's video drivers that gives a real display. The
// offscreen and dummy drivers are left out: they would "open" a window nobody
// can see or type into. On failure, error names what each driver said.
bool start_video(std::string& error) {
#if defined(SDL_VIDEO_DRIVER_X11)
    handle_display_failures();
#endif
    if (SDL_Init(0) != 0) {
        error = SDL_GetError();
        return false;
    }
    error.clear();
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string driver = SDL_GetVideoDriver(i);
        if (driver == "offscreen" || driver == "dummy" || driver == "evdev") continue;
        // Without a runtime directory a Wayland connection cannot be made, and
        // trying only makes the Wayland library print a complaint of its own.
        if (driver == "wayland" && SDL_getenv("XDG_RUNTIME_DIR") == nullptr) continue;
        if (SDL_VideoInit(driver.c_str()) == 0) return true;
        error += (error.empty() ? "" : "; ") + driver + ": " + SDL_GetError();
    }
    if (error.empty()) error = "no video driver available";
    SDL_Quit();
    return false;
}

// The window never goes full screen: a window manager may still offer the
// command (SDL does not hear of it), so when the window's state says full screen
// the manager is asked to take that back.
void refuse_full_screen(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    ::Window x_window = 0;
    if (!find_x11_window(window, display, x_window)) return;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom full_screen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, x_window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &remaining,
                           &data) != Success) {
        return;
    }
    bool is_full_screen = false;
    if (data != nullptr) {
        if (type == XA_ATOM && format == 32) {
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            is_full_screen = std::find(atoms, atoms + count, full_screen) != atoms + count;
        }
        XFree(data);
    }
    if (!is_full_screen) return;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = x_window;
    request.xclient.message_type = state;
    request.xclient.format = 32;
    request.xclient.data.l[0] = 0;  // remove
    request.xclient.data.l[1] = static_cast<long>(full_screen);
    request.xclient.data.l[3] = 1;  // from a normal application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    XFlush(display);
#else
    (void)window;
#endif
}

std::uint32_t modifier_bits(Uint16 mod) {
    std::uint32_t bits = 0;
    if (mod & KMOD_SHIFT) bits |= modifier_shift;
    if (mod & KMOD_CTRL) bits |= modifier_ctrl;
    if (mod & KMOD_ALT) bits |= modifier_alt;
    // AltGr reported as its own modifier acts as Ctrl with Alt, as on the
    // desktops where it is that combination.
    if (mod & KMOD_MODE) bits |= modifier_ctrl | modifier_alt;
    if (mod & KMOD_NUM) bits |= modifier_num_lock;
    if (mod & KMOD_CAPS) bits |= modifier_caps_lock;
    return bits;
}

}  // namespace

struct SdlPlatform::State {
    bool video_started = false;
    SDL_Window* window = nullptr;
    SDL_Surface* indexed = nullptr;  // the frame as SDL sees it, 8 bits per pixel
    SDL_Cursor* cursor = nullptr;
    bool screen_saver_was_enabled = false;
    std::string error;
    int width = 0;
    int height = 0;

    bool audio_tried = false;
    SDL_AudioDeviceID audio = 0;
    std::vector<Sint16> tone;
};

SdlPlatform::SdlPlatform() : state_(std::make_unique<State>()) {}

SdlPlatform::~SdlPlatform() { close_window(); }

bool SdlPlatform::open_window(const std::string& title, int width, int height, const Palette& palette) {
    State& s = *state_;
    // The program ends through its own ways out; Ctrl+C in a terminal and a
    // termination signal keep their usual meaning.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The screen saver is switched off below and restored at close; SDL is not
    // to touch it on its own.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Alt+F4 is a key like any other here; only the close box closes.
    SDL_SetHint(SDL_HINT_WINDOWS_NO_CLOSE_ON_ALT_F4, "1");
    // The window surface is plain pixels in memory, not an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
#if defined(_WIN32)
    // The window's large and small icons: the executable's icon resource.
    const std::string icon_resource = std::to_string(JACKPOT_ICON_RESOURCE);
    SDL_SetHint(SDL_HINT_WINDOWS_INTRESOURCE_ICON, icon_resource.c_str());
    SDL_SetHint(SDL_HINT_WINDOWS_INTRESOURCE_ICON_SMALL, icon_resource.c_str());
#endif
    if (!start_video(s.error)) return false;
    s.video_started = true;
    s.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_HIDDEN);
    s.indexed = SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8);
    if (s.window == nullptr || s.indexed == nullptr || SDL_GetWindowSurface(s.window) == nullptr) {
        s.error = SDL_GetError();
        close_window();
        return false;
    }
    s.width = width;
    s.height = height;
    // The colours are the display's before the window is first shown.
    set_palette(palette);
    SDL_SetWindowMinimumSize(s.window, width, height);
    SDL_SetWindowMaximumSize(s.window, width, height);
    set_window_class(s.window);
    ask_for_fixed_frame(s.window);
    set_icon(s.window);
    s.cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (s.cursor != nullptr) SDL_SetCursor(s.cursor);
    s.screen_saver_was_enabled = SDL_IsScreenSaverEnabled() == SDL_TRUE;
    SDL_DisableScreenSaver();
    SDL_StartTextInput();
    // Shown only now, so that the window manager frames it with the hints above.
    SDL_ShowWindow(s.window);
    SDL_RaiseWindow(s.window);
    return true;
}

std::string SdlPlatform::open_error() const { return state_->error; }

void SdlPlatform::set_palette(const Palette& palette) {
    State& s = *state_;
    if (s.indexed == nullptr) return;
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i] = SDL_Color{palette[i].red, palette[i].green, palette[i].blue, 255};
    }
    SDL_SetPaletteColors(s.indexed->format->palette, colours, 0, 256);
}

void SdlPlatform::show_rows(const std::uint8_t* frame, int first_row, int last_row) {
    State& s = *state_;
    if (s.window == nullptr) return;
    SDL_Surface* target = SDL_GetWindowSurface(s.window);
    if (target == nullptr) return;
    first_row = std::max(first_row, 0);
    last_row = std::min(last_row, s.height - 1);
    if (last_row < first_row) return;
    auto* pixels = static_cast<Uint8*>(s.indexed->pixels);
    for (int y = first_row; y <= last_row; ++y) {
        std::memcpy(pixels + y * s.indexed->pitch, frame + static_cast<std::size_t>(y) * s.width, s.width);
    }
    SDL_Rect band{0, first_row, s.width, last_row - first_row + 1};
    SDL_Rect target_band = band;
    SDL_BlitSurface(s.indexed, &band, target, &target_band);
    SDL_UpdateWindowSurfaceRects(s.window, &band, 1);
}

bool SdlPlatform::poll_event(RawEvent& event) {
    State& s = *state_;
    if (s.window == nullptr) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        event = RawEvent{};
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            event.kind = e.type == SDL_KEYDOWN ? RawEventKind::key_down : RawEventKind::key_up;
            event.key_position = static_cast<HidKey>(e.key.keysym.scancode);
            const SDL_Keycode base = SDL_GetKeyFromScancode(e.key.keysym.scancode);
            event.base_character = (base & SDLK_SCANCODE_MASK) == 0 && base > 0 ? static_cast<std::uint32_t>(base) : 0;
            event.modifiers = modifier_bits(e.key.keysym.mod);
            event.repeat = e.key.repeat != 0;
            return true;
        }
        case SDL_TEXTINPUT:
            event.kind = RawEventKind::text;
            event.text = e.text.text;
            return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                event.kind = RawEventKind::close_box;
                return true;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                event.kind = RawEventKind::activated;
                return true;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                event.kind = RawEventKind::deactivated;
                return true;
            case SDL_WINDOWEVENT_MOVED:
                refuse_full_screen(s.window);
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                refuse_full_screen(s.window);
                event.kind = RawEventKind::repaint;
                return true;
            case SDL_WINDOWEVENT_MAXIMIZED:
                // The window keeps its size: a maximise request is undone here
                // and goes no further.
                SDL_RestoreWindow(s.window);
                break;
            default:
                break;
            }
            break;
        default:
            // SDL_QUIT follows the close box of the last window; the close box
            // event above already stands for it. Mouse events are not used.
            break;
        }
    }
    return false;
}

void SdlPlatform::held_keys(std::array<bool, platform_key_count>& held) {
    held.fill(false);
    if (state_->window == nullptr) return;
    // Fetch what the display has sent so far, so that the state is that of
    // this moment: a key that went down since the last pass counts as held now,
    // together with the key message that the same pass then handles.
    SDL_PumpEvents();
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    count = std::min(count, platform_key_count);
    for (int i = 0; i < count; ++i) held[i] = keys[i] != 0;
}

void SdlPlatform::close_window() {
    State& s = *state_;
    if (s.audio != 0) {
        SDL_CloseAudioDevice(s.audio);
        s.audio = 0;
    }
    if (s.window != nullptr) {
        if (s.screen_saver_was_enabled) SDL_EnableScreenSaver();
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
    }
    if (s.indexed != nullptr) {
        SDL_FreeSurface(s.indexed);
        s.indexed = nullptr;
    }
    if (s.cursor != nullptr) {
        SDL_FreeCursor(s.cursor);
        s.cursor = nullptr;
    }
    if (s.video_started) {
        SDL_Quit();
        s.video_started = false;
    }
}

void SdlPlatform::beep(int frequency_hz, int duration_ms) {
    State& s = *state_;
    if (!s.audio_tried) {
        s.audio_tried = true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec wanted{};
            wanted.freq = audio_rate;
            wanted.format = AUDIO_S16SYS;
            wanted.channels = 1;
            wanted.samples = 1024;
            s.audio = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
            if (s.audio != 0) SDL_PauseAudioDevice(s.audio, 0);
        }
    }
    if (s.audio == 0) return;
    const int samples = audio_rate * duration_ms / 1000;
    s.tone.resize(static_cast<std::size_t>(samples));
    const double step = 2.0 * std::numbers::pi * frequency_hz / audio_rate;
    for (int i = 0; i < samples; ++i) s.tone[i] = static_cast<Sint16>(8000 * std::sin(step * i));
    SDL_QueueAudio(s.audio, s.tone.data(), static_cast<Uint32>(samples * sizeof(Sint16)));
}

}  // namespace jackpot
