// The screen: the pixel store, its palette, the text state, the key queue and the
// held-key table, the lock that guards them, and the window thread that shows
// them (window_loop.cpp).
//
// One Screen exists per program, and two threads share it. The program thread
// draws into frame_buffer and reads the key queue only while it holds the screen
// lock; the window thread holds the same lock for each whole pass. Drawing marks
// the pixel rows it changed through unlock(first, last); the window thread shows
// the marked band and clears the marks.
//
// The fields the lock guards are marked GUARDED_BY, and clang's thread-safety
// analysis proves that no code it compiles touches them without the lock (see
// screen_lock.h). The lock is taken through lock() and unlock(), through a
// ScreenLock, or through text output's own guard, which marks the rows it drew.
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <future>
#include <string>
#include <string_view>
#include <thread>

#include "base/screen_text.h"
#include "screen/keyboard/key_queue.h"
#include "screen/keyboard/keyboard_input.h"
#include "screen/platform/platform.h"
#include "screen/window/screen_lock.h"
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

    // screen_open: creates the screen state and starts the window thread, which
    // opens the window, waiting until the window is open or cannot be. Returns 0
    // for a known mode (even when no window could be opened; see has_window) and
    // 1 for a mode the table does not hold. The window is always one the user
    // cannot switch to full screen (flag 4, the only one the program passes);
    // the refresh rate would matter only in full screen.
    int open(int mode, int depth, int pages, int flags, int refresh_rate);
    // screen_close: stops and joins the window thread and lets the window go.
    void close();
    bool has_window() const { return window_running_.load(); }
    // Why the last open got no window.
    const std::string& open_error() const { return open_error_; }

    // screen_lock: nests on the program side.
    void lock() ACQUIRE(mutex_);
    // screen_unlock: marks pixel rows first to last changed (a first row below 0
    // counts as 0, a last row below 0 as 479; nothing is marked when last is
    // before first or beyond 479), then releases one level of the lock.
    void unlock(int first_row, int last_row) RELEASE(mutex_);
    void unlock_unchanged() RELEASE(mutex_) { unlock(1, 0); }

    // The screen lock, for annotations: REQUIRES(screen.mutex()) on a function
    // that is called only while the lock is held.
    const ScreenMutex& mutex() const RETURN_CAPABILITY(mutex_) { return mutex_; }

    // The platform. Every call into it is made under the lock, so that an
    // implementation never sees two calls at once.
    Platform& platform() REQUIRES(mutex_) { return platform_; }

    // Whether the key queue may hold a code, asked without the lock. The one
    // unguarded look at guarded state, and safe: it reads only the queue's two
    // atomic indexes (KeyQueue::maybe_waiting), which is what lets a busy
    // program thread skip the lock while no key waits.
    bool key_maybe_waiting() const NO_THREAD_SAFETY_ANALYSIS { return key_queue.maybe_waiting(); }

    // The text mirror with the cursor where text output has it.
    const ScreenText& shown_text() REQUIRES(mutex_) {
        mirror.move_cursor(text.cursor_row, text.cursor_column);
        return mirror;
    }

    // State guarded by the lock.
    std::array<std::uint8_t, screen_width * screen_height> frame_buffer GUARDED_BY(mutex_){};
    std::bitset<screen_height> changed_rows GUARDED_BY(mutex_);
    Palette palette GUARDED_BY(mutex_){};
    bool palette_changed GUARDED_BY(mutex_) = false;
    TextState text GUARDED_BY(mutex_);
    // The characters the screen shows, beside frame_buffer (the cursor is
    // text's; shown_text brings it in).
    ScreenText mirror GUARDED_BY(mutex_);
    // Text for assistive technology to speak whole, handed over by the next
    // pass (announce_rows); empty when there is none.
    std::string announcement GUARDED_BY(mutex_);
    KeyQueue key_queue GUARDED_BY(mutex_);
    KeyState key_state GUARDED_BY(mutex_){};
    KeyboardInput keyboard GUARDED_BY(mutex_);
    bool window_active GUARDED_BY(mutex_) = false;
    int depth GUARDED_BY(mutex_) = 8;
    int pages GUARDED_BY(mutex_) = 1;

private:
    friend void run_window_thread(Screen& screen, std::promise<bool>* ready);

    Platform& platform_;  // reached through platform(), under the lock
    ScreenMutex mutex_;
    // The program thread's own: open and close start and join the window thread.
    std::thread window_thread_;
    std::atomic<bool> window_running_{false};
    // Not guarded, and needs no lock: open clears it before it starts the window
    // thread, the window thread sets it before it answers open's promise, and
    // open_error is read after that answer, which orders the two.
    std::string open_error_;
};

// Scoped hold of the screen lock that marks no rows.
class SCOPED_CAPABILITY ScreenLock {
public:
    explicit ScreenLock(Screen& screen) ACQUIRE(screen.mutex()) : screen_(screen) { screen_.lock(); }
    ~ScreenLock() RELEASE() { screen_.unlock_unchanged(); }
    ScreenLock(const ScreenLock&) = delete;
    ScreenLock& operator=(const ScreenLock&) = delete;

private:
    Screen& screen_;
};

// The window title for a program file: its name without the directory (either
// kind of slash) and without the last dot and what follows; the program's own
// name when nothing is left.
inline constexpr char fallback_title[] = "jackpot";
std::string title_from_path(std::string_view path);
// The window title for the running program.
std::string program_title();

}  // namespace jackpot
