// Where the frame goes: the display's side of show_rows and set_palette. The
// frame is width by height palette indices, shown at the desktop's scale in
// whole device pixels (pixel_scaling.h). Two kinds: the SDL window's own
// surface (surface_output.cpp: X11, Windows) and a shared-memory buffer of
// the program's own on the window's Wayland surface (wayland_output.cpp).
// Called on the window thread, under the screen lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/palette.h"

struct SDL_Window;

namespace jackpot {

class FrameOutput {
public:
    virtual ~FrameOutput() = default;

    // New colours; the rows shown after this take them.
    virtual void set_palette(const Palette& palette) = 0;
    // Shows frame rows first to last (inclusive). The frame is the screen's
    // own and stays where it is for the life of the output.
    virtual void show_rows(const std::uint8_t* frame, int first_row, int last_row) = 0;
    // Once a pass, after the window's events: what the output still owes the
    // display (rows it could not show yet, a new scale).
    virtual void refresh() {}
};

// The SDL window's surface, which SDL hands to the display as plain pixels:
// a surface of 32-bit pixels at the scale, blitted a band at a time. Null,
// with the cause in error, when the window has no surface.
std::unique_ptr<FrameOutput> make_surface_output(SDL_Window* window, int width, int height, double scale,
                                                 std::string& error);

}  // namespace jackpot
