// The frame on a Wayland surface: shared-memory buffers of the program's own,
// at the scale of the output the window is on.
#pragma once

#include <memory>
#include <string>

#include "screen/platform/frame_output.h"

struct SDL_Window;
struct wl_display;
struct wl_surface;

namespace jackpot {

// The whole scale of the output SDL has the window on (its drawable over its
// size), at least 1.
int wayland_scale(SDL_Window* window);

// An output that draws the frame into buffers of width × scale by height ×
// scale pixels and hands them to `surface` at buffer scale `scale`. Null, with
// the cause in error, when no buffer can be had.
std::unique_ptr<FrameOutput> make_wayland_output(SDL_Window* window, wl_display* display, wl_surface* surface,
                                                 int width, int height, int scale, std::string& error);

}  // namespace jackpot
