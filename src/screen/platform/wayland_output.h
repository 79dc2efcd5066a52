// The frame on a Wayland surface: shared-memory buffers of the program's own,
// at the scale SDL has for the window.
#pragma once

#include <memory>
#include <string>

#include "screen/platform/frame_output.h"

struct SDL_Window;
struct wl_display;
struct wl_surface;

namespace jackpot {

// The scale SDL has for the window (its drawable's width over its own), at
// least 1.
double wayland_scale(SDL_Window* window);

// An output that draws the frame into buffers of the window's drawable size,
// in device pixels, and hands them to `surface`. Null, with the cause in
// error, when no buffer can be had.
std::unique_ptr<FrameOutput> make_wayland_output(SDL_Window* window, wl_display* display, wl_surface* surface,
                                                 int width, int height, std::string& error);

}  // namespace jackpot
