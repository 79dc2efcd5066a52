// The two desktops of Linux, which desktop_linux.cpp chooses between by the
// video driver SDL started.
#pragma once

#include <memory>
#include <string>

#include "screen/platform/accessibility_bridge.h"
#include "screen/platform/desktop.h"

namespace jackpot {

// What every Linux desktop does alike: assistive technology over AT-SPI
// (accessibility_bridge.h), the same on X11 and on Wayland. The bridge starts
// with the first call, once the window is open.
class LinuxDesktop : public Desktop {
public:
    void show_text(const ScreenText& text) final { accessibility().show_text(text); }
    void announce(const std::string& text) final { accessibility().announce(text); }
    void focus_changed(bool focused) final { accessibility().set_focused(focused); }

private:
    AccessibilityBridge& accessibility() {
        if (accessibility_ == nullptr) accessibility_ = std::make_unique<AccessibilityBridge>();
        return *accessibility_;
    }

    std::unique_ptr<AccessibilityBridge> accessibility_;
};

// Before SDL starts its video.
void prepare_x11();
void prepare_wayland();

std::unique_ptr<Desktop> make_x11_desktop();
std::unique_ptr<Desktop> make_wayland_desktop();

}  // namespace jackpot
