// Windows: the window's icons are the executable's own icon resource, which the
// window class takes through SDL's hints and each window size gets from the
// resource in its own size. Windows gives the frame that a window without a
// maximise box and sizing border asks for, and never makes it full screen.
// The program declares no awareness of the display's scale, so Windows scales
// the whole window itself: the frame is drawn at scale 1.
#include <SDL.h>
#include <SDL_syswm.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <utility>

#include "screen/platform/desktop.h"
#include "screen/platform/program_icon.h"

#ifndef JACKPOT_ICON_RESOURCE
#error "JACKPOT_ICON_RESOURCE must name the executable's icon resource"
#endif

namespace jackpot {

namespace {

class WindowsDesktop final : public Desktop {
public:
    double fit_window(SDL_Window*, int, int) override { return 1.0; }

    void dress_window(SDL_Window* window) override {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WINDOWS) return;
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        const std::pair<int, WPARAM> icons[] = {{small_icon_size, ICON_SMALL}, {large_icon_size, ICON_BIG}};
        for (const auto& [size, which] : icons) {
            // Shared: the system keeps the icon, whose size is one of its own.
            const HANDLE icon = LoadImageW(instance, MAKEINTRESOURCEW(JACKPOT_ICON_RESOURCE), IMAGE_ICON, size,
                                           size, LR_DEFAULTCOLOR | LR_SHARED);
            if (icon != nullptr) SendMessageW(info.info.win.window, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
        }
    }
};

}  // namespace

void prepare_desktop() {
    // The window class's large and small icons: the executable's icon resource.
    const std::string icon_resource = std::to_string(JACKPOT_ICON_RESOURCE);
    SDL_SetHint(SDL_HINT_WINDOWS_INTRESOURCE_ICON, icon_resource.c_str());
    SDL_SetHint(SDL_HINT_WINDOWS_INTRESOURCE_ICON_SMALL, icon_resource.c_str());
}

std::unique_ptr<Desktop> open_desktop() { return std::make_unique<WindowsDesktop>(); }

std::string video_driver_setting(const std::string&) { return {}; }

}  // namespace jackpot
