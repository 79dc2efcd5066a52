// The screen: the pixel store, its palette, the text state, the key queue and the
// held-key table, the lock that guards them, and the window thread that shows
// them (window_thread.cpp).
//
// One Screen exists per program. The program thread draws into frame_buffer and
// reads the key queue only between lock() and unlock(); the window thread holds
// the same lock for each whole pass. Drawing marks the pixel rows it changed
// through unlock(first, last); the window thread shows the marked band and clears
// the marks.
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "screen/keyboard/key_queue.h"
#include "screen/keyboard/keyboard_input.h"
#include "screen/platform/platform.h"
#include "screen/window/vga_palette.h"

namespace jackpot {

inline constexpr int screen_width = 640;
inline constexpr int screen_height = 480;
inline constexpr int text_columns = 80;
inline constexpr int text_rows = 30;

// Screen-mode flag: the user cannot switch the window to full screen.
inline constexpr int screen_flag_no_fullscreen = 4;

// Cursor, colours and the deferred line end of text output (text_output.cpp).
struct TextState {
    int cursor_row = 1;     // 1 to 30
    int cursor_column = 1;  // 1 to 80
    std::uint8_t foreground = 15;
    std::uint8_t background = 0;
    bool line_end_pending = false;
};

class Screen {
public:
    explicit Screen(Platform& platform);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // screen_open: creates the screen state, opens the window and starts the
    // window thread, waiting until its loop runs. Returns 0 for a known mode
    // (even when no window could be opened; see has_window) and 1 for a mode the
    // table does not hold. The window is always one the user cannot switch to
    // full screen (flag 4, the only one the program passes); the refresh rate
    // would matter only in full screen.
    int open(int mode, int depth, int pages, int flags, int refresh_rate);
    // screen_close: stops and joins the window thread and lets the window go.
    void close();
    bool has_window() const { return window_running_.load(); }
    // Why the last open got no window.
    const std::string& open_error() const { return open_error_; }

    // screen_lock: nests on the program side.
    void lock();
    // screen_unlock: marks pixel rows first to last changed (a first row below 0
    // counts as 0, a last row below 0 as 479; nothing is marked when last is
    // before first or beyond 479), then releases one level of the lock.
    void unlock(int first_row, int last_row);
    void unlock_unchanged() { unlock(1, 0); }

    Platform& platform() { return platform_; }

    // State guarded by the lock.
    std::array<std::uint8_t, screen_width * screen_height> frame_buffer{};
    std::bitset<screen_height> changed_rows;
    Palette palette{};
    bool palette_changed = false;
    TextState text;
    KeyQueue key_queue;
    KeyState key_state{};
    KeyboardInput keyboard;
    bool window_active = false;
    int depth = 8;
    int pages = 1;

private:
    friend void run_window_thread(Screen& screen, std::promise<bool>* ready);

    Platform& platform_;
    std::recursive_mutex mutex_;  // nests on the program side
    std::thread window_thread_;
    std::atomic<bool> window_running_{false};
    std::string open_error_;
};

// Scoped hold of the screen lock that marks no rows.
class ScreenLock {
public:
    explicit ScreenLock(Screen& screen) : screen_(screen) { screen_.lock(); }
    ~ScreenLock() { screen_.unlock_unchanged(); }
    ScreenLock(const ScreenLock&) = delete;
    ScreenLock& operator=(const ScreenLock&) = delete;

private:
    Screen& screen_;
};

// The window title for the running program: its file name without directory and
// without the last dot and what follows.
std::string program_title();

}  // namespace jackpot
