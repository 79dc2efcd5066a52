// Windows: the window's scale and size, its icons and its frame. The program
// declares in its manifest (jackpot.manifest.in) that it is aware of each
// monitor's DPI (per monitor, version 2), so Windows leaves its pixels alone
// and the platform draws the screen sharply at the scale of the monitor the
// window is on: the window's DPI over 96 (144 at 150 %, 192 at 200 %), lowered
// to the largest quarter step at which the window with its frame fits the
// monitor's work area (fit_scale); the window is centred on that work area.
// SDL counts the window's size in device pixels, as its own DPI scaling
// (SDL_HINT_WINDOWS_DPI_SCALING) is left off.
//
// When the window's DPI changes (it was moved to a monitor of another DPI, or
// the monitor's scale was changed), Windows sends WM_DPICHANGED, and SDL's
// handler moves the window to the place Windows suggests, keeping its client
// area's size in pixels. The next pass finds the new DPI, fits the window to
// it on that monitor, where it stays, and the platform draws the screen anew
// at the new scale.
//
// The window's icons are the executable's own icon resource, which the window
// class takes through SDL's hints and each window size gets from the resource
// in its own size. Windows gives the frame that a window without a maximise
// box and sizing border asks for, and never makes it full screen.
//
// Screen readers reach the screen's text through the window
// (windows_accessibility.h), from the moment it is dressed until it is
// destroyed.
#include <SDL.h>
#include <SDL_syswm.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "screen/platform/desktop.h"
#include "screen/platform/desktop_scale.h"
#include "screen/platform/program_icon.h"
#include "screen/platform/windows_accessibility.h"

#ifndef JACKPOT_ICON_RESOURCE
#error "JACKPOT_ICON_RESOURCE must name the executable's icon resource"
#endif

namespace jackpot {

namespace {

// The functions of Windows 10 (version 1607 on) that know a window's own DPI,
// looked up at run time so that the program still starts on older Windows,
// which has only the system's DPI.
class DpiFunctions {
public:
    DpiFunctions() {
        const HMODULE user32 = GetModuleHandleW(L"user32.dll");
        if (user32 == nullptr) return;
        dpi_for_window_ = function<UINT(WINAPI*)(HWND)>(user32, "GetDpiForWindow");
        adjust_for_dpi_ = function<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>(user32, "AdjustWindowRectExForDpi");
    }

    // The window's DPI: its monitor's to a program aware of each monitor's;
    // the system's where Windows cannot say a window's own.
    UINT window_dpi(HWND window) const {
        if (dpi_for_window_ != nullptr) {
            const UINT dpi = dpi_for_window_(window);
            if (dpi != 0) return dpi;
        }
        const HDC screen = GetDC(nullptr);
        if (screen == nullptr) return USER_DEFAULT_SCREEN_DPI;
        const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
    }

    // The window's frame (title bar and borders) at `dpi`, for its styles as
    // they are: how far each side of the window lies out from its client
    // area, left and top negative.
    RECT decorations(HWND window, UINT dpi) const {
        const auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
        const auto extended_style = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
        RECT sides{0, 0, 0, 0};
        const BOOL adjusted = adjust_for_dpi_ != nullptr ? adjust_for_dpi_(&sides, style, FALSE, extended_style, dpi)
                                                         : AdjustWindowRectEx(&sides, style, FALSE, extended_style);
        return adjusted != FALSE ? sides : RECT{0, 0, 0, 0};
    }

private:
    template <typename Function>
    static Function function(HMODULE module, const char* name) {
        // Through the generic function pointer type, which converts to any
        // other without a warning about their signatures.
        return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    }

    UINT(WINAPI* dpi_for_window_)(HWND) = nullptr;
    BOOL(WINAPI* adjust_for_dpi_)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
};

HWND window_handle(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WINDOWS) return nullptr;
    return info.info.win.window;
}

// The work area (the monitor less the taskbar) of the monitor the window is
// on, or nearest to.
std::optional<RECT> work_area(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor) == FALSE) return std::nullopt;
    return monitor.rcWork;
}

// Where along one axis the window's outer edge goes so that it lies within
// the work area from `low` to `high`: at `wanted` where it fits there, else
// moved as little as fits, and at `low` when the window is the larger.
int within(int wanted, int outer_size, int low, int high) { return std::max(low, std::min(wanted, high - outer_size)); }

class WindowsDesktop final : public Desktop {
public:
    double fit_window(SDL_Window* window, int width, int height) override {
        const HWND handle = window_handle(window);
        if (handle == nullptr) return 1.0;
        fit(handle, Extent{width, height});
        SDL_SetWindowSize(window, size_.width, size_.height);
        // Centred on the work area, frame and all.
        if (work_area_) {
            const RECT& area = *work_area_;
            const Extent outer = outer_size();
            place(window, area.left + (area.right - area.left - outer.width) / 2,
                  area.top + (area.bottom - area.top - outer.height) / 2);
        }
        return scale_;
    }

    std::optional<double> rescaled(SDL_Window* window, int width, int height) override {
        const HWND handle = window_handle(window);
        if (handle == nullptr || dpi_.window_dpi(handle) == fitted_dpi_) return std::nullopt;
        int old_width = 0;
        int old_height = 0;
        SDL_GetWindowSize(window, &old_width, &old_height);
        fit(handle, Extent{width, height});
        // Where Windows put it, moved only as far as it takes to keep the
        // whole window on the work area of the monitor it went to: moved
        // before it grows and after it shrinks, so that it never reaches over
        // to another monitor on the way.
        int x = 0;
        int y = 0;
        SDL_GetWindowPosition(window, &x, &y);
        const bool grows = size_.width > old_width || size_.height > old_height;
        if (!grows) resize(window);
        place(window, x + decorations_.left, y + decorations_.top);
        if (grows) resize(window);
        return scale_;
    }

    void dress_window(SDL_Window* window) override {
        const HWND handle = window_handle(window);
        if (handle == nullptr) return;
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        const std::pair<int, WPARAM> icons[] = {{small_icon_size, ICON_SMALL}, {large_icon_size, ICON_BIG}};
        for (const auto& [size, which] : icons) {
            // Shared: the system keeps the icon, whose size is one of its own.
            const HANDLE icon = LoadImageW(instance, MAKEINTRESOURCEW(JACKPOT_ICON_RESOURCE), IMAGE_ICON, size, size,
                                           LR_DEFAULTCOLOR | LR_SHARED);
            if (icon != nullptr) SendMessageW(handle, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
        }
        accessibility_ = std::make_unique<WindowsAccessibility>(SDL_GetWindowTitle(window));
        if (!accessibility_->attach(handle)) accessibility_.reset();
    }

    void show_text(const ScreenText& text) override {
        if (accessibility_ != nullptr) accessibility_->show_text(text);
    }

    void announce(const std::string& text) override {
        if (accessibility_ != nullptr) accessibility_->announce(text);
    }

private:
    // Fits the scale to the window's DPI, frame and monitor as they are now:
    // the scale, and the window's client size at it.
    void fit(HWND window, Extent frame) {
        fitted_dpi_ = dpi_.window_dpi(window);
        decorations_ = dpi_.decorations(window, fitted_dpi_);
        work_area_ = work_area(window);
        const Extent work =
            work_area_ ? Extent{work_area_->right - work_area_->left, work_area_->bottom - work_area_->top} : Extent{};
        const Extent decorations{decorations_.right - decorations_.left, decorations_.bottom - decorations_.top};
        scale_ = fit_scale(scale_for_dpi(static_cast<double>(fitted_dpi_)), frame, decorations, work);
        size_ = scaled_extent(frame, scale_);
    }

    // The whole window's size, frame and all.
    Extent outer_size() const {
        return Extent{size_.width + decorations_.right - decorations_.left,
                      size_.height + decorations_.bottom - decorations_.top};
    }

    // Puts the window's outer top left corner at (left, top), or as near as
    // keeps the whole window on the work area.
    void place(SDL_Window* window, int left, int top) const {
        if (!work_area_) return;
        const Extent outer = outer_size();
        left = within(left, outer.width, work_area_->left, work_area_->right);
        top = within(top, outer.height, work_area_->top, work_area_->bottom);
        // SDL places the client area.
        SDL_SetWindowPosition(window, left - decorations_.left, top - decorations_.top);
    }

    // Gives the window its fitted client size. The limits the platform holds
    // the window's size to would keep it at the old size: they are lifted
    // here, and the platform sets them again to the new one.
    void resize(SDL_Window* window) const {
        SDL_SetWindowMinimumSize(window, 1, 1);
        SDL_SetWindowMaximumSize(window, size_.width, size_.height);
        SDL_SetWindowSize(window, size_.width, size_.height);
    }

    DpiFunctions dpi_;
    // What the window was last fitted to, and the fit.
    UINT fitted_dpi_ = USER_DEFAULT_SCREEN_DPI;
    RECT decorations_{0, 0, 0, 0};  // the window's frame at that DPI
    std::optional<RECT> work_area_;
    double scale_ = 1.0;
    Extent size_;
    std::unique_ptr<WindowsAccessibility> accessibility_;  // none where the window cannot be subclassed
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
