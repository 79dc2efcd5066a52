// The SDL2 platform layer: the window and its events.
//
// SDL's video drivers are tried in SDL's order, each until it gives a window
// that the frame can reach; the offscreen and dummy drivers (evdev among the
// latter) are left out, as they would "open" a window nobody can see or type
// into. What one desktop needs besides SDL's window (its scale, where the frame
// goes, its hints) is in desktop.h; SDL's events become plain RawEvents for the
// window thread (sdl_events.h); the beep is in sdl_beep.h.
#include "screen/platform/platform_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "screen/platform/desktop.h"
#include "screen/platform/frame_output.h"
#include "screen/platform/sdl_beep.h"
#include "screen/platform/sdl_events.h"

namespace jackpot {

namespace {

// SDL's last error, or a word that it gave none.
std::string sdl_error() {
    const std::string error = SDL_GetError();
    return error.empty() ? "no reason given" : error;
}

}  // namespace

struct SdlPlatform::State {
    bool sdl_started = false;
    std::unique_ptr<Desktop> desktop;
    SDL_Window* window = nullptr;
    std::unique_ptr<FrameOutput> output;
    SDL_Cursor* cursor = nullptr;
    bool screen_saver_was_enabled = false;
    std::string error;
    int width = 0;
    int height = 0;
    Palette palette{};
    const std::uint8_t* frame = nullptr;  // the screen's, once it has shown rows
    SdlBeep beep;

    // Lets the window go, with what belongs to it, and gives the screen saver
    // back as it was.
    void let_window_go() {
        output.reset();
        if (window != nullptr) {
            if (screen_saver_was_enabled) SDL_EnableScreenSaver();
            screen_saver_was_enabled = false;
            SDL_DestroyWindow(window);
            window = nullptr;
        }
        desktop.reset();
        if (cursor != nullptr) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }

    // Lets the window of one driver go, and the driver with it.
    void drop_window() {
        let_window_go();
        SDL_VideoQuit();
    }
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
    // A window surface is plain pixels in memory, not an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    prepare_desktop();
    if (SDL_Init(0) != 0) {
        s.error = "SDL does not start: " + sdl_error();
        return false;
    }
    s.sdl_started = true;
    s.error.clear();
    const auto tried = [&](const std::string& driver, const std::string& why) {
        const std::string setting = video_driver_setting(driver);
        s.error += (s.error.empty() ? "" : "; ") + driver + ": " + why + (setting.empty() ? "" : " (" + setting + ")");
    };
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string driver = SDL_GetVideoDriver(i);
        if (driver == "offscreen" || driver == "dummy" || driver == "evdev") continue;
        // Without a runtime directory a Wayland connection cannot be made, and
        // trying only makes the Wayland library print a complaint of its own.
        if (driver == "wayland" && SDL_getenv("XDG_RUNTIME_DIR") == nullptr) {
            tried(driver, "XDG_RUNTIME_DIR is not set");
            continue;
        }
        if (SDL_VideoInit(driver.c_str()) != 0) {
            tried(driver, sdl_error());
            continue;
        }
        std::string why;
        if (open_with_driver(title, width, height, palette, why)) {
            s.error.clear();
            return true;
        }
        tried(driver, why);
        s.drop_window();
    }
    if (s.error.empty()) s.error = "SDL has no video driver for a desktop";
    close_window();
    return false;
}

bool SdlPlatform::open_with_driver(const std::string& title, int width, int height, const Palette& palette,
                                   std::string& why) {
    State& s = *state_;
    s.desktop = open_desktop();
    s.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_HIDDEN | s.desktop->window_flags());
    if (s.window == nullptr) {
        why = "no window: " + sdl_error();
        return false;
    }
    // Dressed first: the frame the desktop gives it counts in its fit.
    s.desktop->dress_window(s.window);
    const double scale = s.desktop->fit_window(s.window, width, height);
    s.output = s.desktop->make_output(s.window, width, height, scale, why);
    if (s.output == nullptr) return false;
    s.width = width;
    s.height = height;
    // The colours are the display's before the window is first shown.
    s.palette = palette;
    s.output->set_palette(palette);
    hold_window_size();
    s.cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (s.cursor != nullptr) SDL_SetCursor(s.cursor);
    s.screen_saver_was_enabled = SDL_IsScreenSaverEnabled() == SDL_TRUE;
    SDL_DisableScreenSaver();
    SDL_StartTextInput();
    // Shown only now, so that the desktop frames it as dressed above.
    SDL_ShowWindow(s.window);
    s.desktop->window_shown(s.window);
    SDL_RaiseWindow(s.window);
    return true;
}

void SdlPlatform::hold_window_size() {
    State& s = *state_;
    int window_width = 0;
    int window_height = 0;
    SDL_GetWindowSize(s.window, &window_width, &window_height);
    SDL_SetWindowMinimumSize(s.window, window_width, window_height);
    SDL_SetWindowMaximumSize(s.window, window_width, window_height);
}

void SdlPlatform::rescale() {
    State& s = *state_;
    const std::optional<double> scale = s.desktop->rescaled(s.window, s.width, s.height);
    if (!scale) return;
    hold_window_size();
    std::string why;
    std::unique_ptr<FrameOutput> output = s.desktop->make_output(s.window, s.width, s.height, *scale, why);
    // Without a new output the old one goes on at the old scale.
    if (output == nullptr) return;
    s.output = std::move(output);
    s.output->set_palette(s.palette);
    if (s.frame != nullptr) s.output->show_rows(s.frame, 0, s.height - 1);
}

std::string SdlPlatform::open_error() const { return state_->error; }

void SdlPlatform::set_palette(const Palette& palette) {
    state_->palette = palette;
    if (state_->output != nullptr) state_->output->set_palette(palette);
}

void SdlPlatform::show_rows(const std::uint8_t* frame, int first_row, int last_row) {
    State& s = *state_;
    if (s.output == nullptr) return;
    s.frame = frame;
    s.output->show_rows(frame, std::max(first_row, 0), std::min(last_row, s.height - 1));
}

bool SdlPlatform::poll_event(RawEvent& event) {
    State& s = *state_;
    if (s.window == nullptr) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        EventMeaning meaning = translate_event(e, SDL_GetKeyFromScancode);
        switch (meaning.action) {
        case WindowAction::refuse_full_screen:
            s.desktop->refuse_full_screen(s.window);
            break;
        case WindowAction::restore:
            SDL_RestoreWindow(s.window);
            break;
        case WindowAction::none:
            break;
        }
        if (meaning.event) {
            if (meaning.event->kind == RawEventKind::activated || meaning.event->kind == RawEventKind::deactivated) {
                s.desktop->focus_changed(meaning.event->kind == RawEventKind::activated);
            }
            event = std::move(*meaning.event);
            return true;
        }
    }
    // Every waiting event is handled: the pass's last call.
    s.desktop->check_connection();
    rescale();
    s.output->refresh();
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
    for (int i = 0; i < count; ++i) held[static_cast<std::size_t>(i)] = keys[i] != 0;
}

void SdlPlatform::close_window() {
    State& s = *state_;
    s.beep.close();
    s.let_window_go();
    if (s.sdl_started) {
        SDL_Quit();
        s.sdl_started = false;
    }
}

void SdlPlatform::beep(int frequency_hz, int duration_ms) { state_->beep.beep(frequency_hz, duration_ms); }

void SdlPlatform::show_text(const ScreenText& text) {
    if (state_->desktop != nullptr) state_->desktop->show_text(text);
}

void SdlPlatform::announce(const std::string& text) {
    if (state_->desktop != nullptr) state_->desktop->announce(text);
}

}  // namespace jackpot
