// Linux: X11 or Wayland, whichever SDL started (its order: X11 first, which a
// Wayland session offers through Xwayland; Wayland where X11 is not there).
// Assistive technology reaches every one of them alike over AT-SPI
// (LinuxDesktop, linux_desktops.h).
#include <SDL.h>

#include <cstring>
#include <string>

#include "screen/platform/desktop.h"
#include "screen/platform/linux_desktops.h"

namespace jackpot {

namespace {

// Any other video driver: the window as SDL makes it, at scale 1.
class PlainDesktop final : public LinuxDesktop {
public:
    double fit_window(SDL_Window*, int, int) override { return 1.0; }
};

}  // namespace

void prepare_desktop() {
    prepare_x11();
    prepare_wayland();
}

std::string video_driver_setting(const std::string& driver) {
    const char* variable = driver == "x11" ? "DISPLAY" : driver == "wayland" ? "WAYLAND_DISPLAY" : nullptr;
    if (variable == nullptr) return {};
    const char* value = SDL_getenv(variable);
    return std::string(variable) + (value != nullptr ? std::string(" is ") + value : " is not set");
}

std::unique_ptr<Desktop> open_desktop() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "x11") == 0) return make_x11_desktop();
    if (driver != nullptr && std::strcmp(driver, "wayland") == 0) return make_wayland_desktop();
    return std::make_unique<PlainDesktop>();
}

}  // namespace jackpot
