// The SDL2 platform layer: the window, its surface and its events.
//
// The window shows an 8-bit indexed frame through a 256-colour palette: each band
// of changed rows is copied into an indexed surface and blitted to the window's
// surface, which SDL converts to the display's format and hands to the display
// as plain pixels (no OpenGL: a text screen shown in bands needs none, and the
// GL libraries would cost the process tens of megabytes). SDL's events become
// plain RawEvents for the window thread (sdl_events.h). What one desktop needs
// besides is in desktop.h, the beep in sdl_beep.h.
#include "screen/platform/platform_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "screen/platform/desktop.h"
#include "screen/platform/sdl_beep.h"
#include "screen/platform/sdl_events.h"

namespace jackpot {

namespace {

// Starts the first of SDL's video drivers that gives a real display. The
// offscreen and dummy drivers are left out: they would "open" a window nobody
// can see or type into. On failure, error names what each driver said.
bool start_video(std::string& error) {
    desktop::prepare();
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
    SdlBeep beep;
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
    desktop::dress_window(s.window);
    s.cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (s.cursor != nullptr) SDL_SetCursor(s.cursor);
    s.screen_saver_was_enabled = SDL_IsScreenSaverEnabled() == SDL_TRUE;
    SDL_DisableScreenSaver();
    SDL_StartTextInput();
    // Shown only now, so that the desktop frames it as dressed above.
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
        EventMeaning meaning = translate_event(e, SDL_GetKeyFromScancode);
        switch (meaning.action) {
        case WindowAction::refuse_full_screen:
            desktop::refuse_full_screen(s.window);
            break;
        case WindowAction::restore:
            SDL_RestoreWindow(s.window);
            break;
        case WindowAction::none:
            break;
        }
        if (meaning.event) {
            event = std::move(*meaning.event);
            return true;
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
    for (int i = 0; i < count; ++i) held[static_cast<std::size_t>(i)] = keys[i] != 0;
}

void SdlPlatform::close_window() {
    State& s = *state_;
    s.beep.close();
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

void SdlPlatform::beep(int frequency_hz, int duration_ms) { state_->beep.beep(frequency_hz, duration_ms); }

}  // namespace jackpot
