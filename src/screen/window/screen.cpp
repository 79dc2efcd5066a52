// The screen's life: screen_open creates the pixel store and the text state and
// starts the window thread, which opens the window; screen_close stops the thread,
// which lets the window go. Also the screen lock, which both threads take.
#include "screen/window/screen.h"

#include <cstdlib>
#include <string>

#include "base/failure.h"
#include "base/os.h"
#include "screen/window/window_loop.h"

namespace jackpot {

namespace {

// One row of the table of screen modes.
struct ScreenMode {
    int number;
    int width;
    int height;
    int depth;
    int pages;
    int columns;
    int rows;
};

// The program uses mode 18 only: 640 by 480, 256 colours, the 8 by 16 font.
constexpr ScreenMode screen_modes[] = {
    {18, 640, 480, 8, 1, 80, 30},
};

const ScreenMode* find_mode(int number) {
    for (const ScreenMode& mode : screen_modes) {
        if (mode.number == number) return &mode;
    }
    return nullptr;
}

int settle_depth(int mode, int depth, int mode_depth) {
    if (mode >= 14 && (depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32)) {
        return depth;
    }
    return mode_depth;
}

// The screen that the exit handler closes: the one opened first.
Screen* exit_screen = nullptr;

void close_screen_at_exit() {
    if (exit_screen != nullptr) exit_screen->close();
}

}  // namespace

Screen::Screen(Platform& platform) : platform_(platform) {}

Screen::~Screen() {
    close();
    if (exit_screen == this) exit_screen = nullptr;
}

int Screen::open(int mode, int depth_arg, int pages_arg, int /*flags*/, int /*refresh_rate*/) {
    const ScreenMode* row = find_mode(mode);
    if (row == nullptr) return 1;
    close();

    {
        // The whole picture is ready before the window exists: the default
        // palette, every pixel colour 0 and every row to be shown. The window
        // thread hands the palette to the display as it opens the window, so
        // the first frame shown is colour 0 in the right colours.
        ScreenLock hold(*this);
        depth = settle_depth(mode, depth_arg, row->depth);
        pages = pages_arg <= 0 ? row->pages : pages_arg;
        text = TextState{};
        key_state.fill(0);
        palette = default_palette;
        palette_changed = false;
        frame_buffer.fill(0);
        mirror.clear();
        announcement.clear();
        changed_rows.set();
        window_active = false;
        open_error_.clear();
    }

    std::promise<bool> ready;
    std::future<bool> opened = ready.get_future();
    window_running_ = true;
    window_thread_ = std::thread(run_window_thread, std::ref(*this), &ready);
    if (!opened.get()) {
        window_thread_.join();
        window_running_ = false;
    }

    if (exit_screen == nullptr) {
        exit_screen = this;
        std::atexit(close_screen_at_exit);
    }
    return 0;
}

void Screen::close() {
    if (!window_thread_.joinable()) return;
    if (std::this_thread::get_id() == window_thread_.get_id()) {
        // Something below the window thread (a display library) is ending the
        // process from that thread. It cannot wait for itself, and the program
        // thread still runs on the objects that the rest of a normal exit would
        // destroy: end the process here, as the failure it is.
        end_with_failure("the window system ended the program");
    }
    window_running_ = false;
    window_thread_.join();
}

void Screen::lock() { mutex_.lock(); }

void Screen::unlock(int first_row, int last_row) {
    if (first_row < 0) first_row = 0;
    if (last_row < 0) last_row = screen_height - 1;
    if (last_row >= first_row && last_row < screen_height) {
        for (int row = first_row; row <= last_row; ++row) changed_rows.set(row);
    }
    mutex_.unlock();
}

std::string title_from_path(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    const std::size_t dot = path.find_last_of('.');
    if (dot != std::string_view::npos) path = path.substr(0, dot);
    return path.empty() ? std::string(fallback_title) : std::string(path);
}

std::string program_title() { return title_from_path(os::running_program_path()); }

}  // namespace jackpot
