// The two desktops of Linux, which desktop_linux.cpp chooses between by the
// video driver SDL started.
#pragma once

#include <memory>

#include "screen/platform/desktop.h"

namespace jackpot {

// Before SDL starts its video.
void prepare_x11();
void prepare_wayland();

std::unique_ptr<Desktop> make_x11_desktop();
std::unique_ptr<Desktop> make_wayland_desktop();

}  // namespace jackpot
