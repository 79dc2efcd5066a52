// What the platform layer does for one desktop in particular, around SDL's own
// window: the build takes the file for its system (desktop_x11.cpp on Linux,
// desktop_windows.cpp on Windows), as it takes the operating system's file.
// Each function is called by SdlPlatform (platform_sdl.cpp) at its moment and
// does nothing where the desktop needs nothing.
#pragma once

struct SDL_Window;

namespace jackpot::desktop {

// Before SDL starts its video: what must be in place before the first
// connection to the desktop.
void prepare();

// Once the window exists and before it is first shown: its class, its frame
// (title bar, window menu, minimise and close boxes; no maximise box, no
// sizing border) and its icon in both sizes.
void dress_window(SDL_Window* window);

// Takes back a full-screen state that the desktop put the window in.
void refuse_full_screen(SDL_Window* window);

}  // namespace jackpot::desktop
