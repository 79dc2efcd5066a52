// The scale a desktop asks for, and the scale a window can take on the screen
// it opens on. Pure: no display, no SDL.
#pragma once

#include <string_view>

namespace jackpot {

// The scale of a resolution of `dpi` dots an inch (an X11 desktop's Xft.dpi,
// Windows' LogPixels or a window's DPI): dpi over 96, never below 1; 1 where
// the value is no resolution a desktop sets (zero, negative, not a number, or
// beyond eight times 96).
double scale_for_dpi(double dpi);
// The same for the text of a resource (Xft.dpi): 1 for a text that is no
// number.
double scale_for_dpi(std::string_view dpi);

struct Extent {
    int width = 0;
    int height = 0;

    friend bool operator==(const Extent&, const Extent&) = default;
};

// The frame at a scale, in whole device pixels (each way rounded, halves up).
Extent scaled_extent(Extent frame, double scale);

// The largest scale for the window, frame `frame` (the screen's pixels) and
// `decorations` (what the desktop adds around it: title bar and borders, both
// sides together), that fits in `work_area` (the screen less panels and
// taskbar): `wanted` where it fits, else the largest lower step of a whole
// number or quarter that fits, never below 1. A work area of no size is no
// limit.
double fit_scale(double wanted, Extent frame, Extent decorations, Extent work_area);

}  // namespace jackpot
