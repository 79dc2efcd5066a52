// The window thread's loop (window_loop.h): opens the window, then makes one
// pass after another with a pause of 10 ms between them until the screen is
// closed. Each pass holds the screen lock throughout, through a ScreenLock; the
// functions a pass calls require it. A pass hands a changed palette to the
// display, shows the band of changed pixel rows, hands changed text and any
// announcement to assistive technology, refreshes the held-key table
// while the window is active, and handles every waiting window event (keys into
// the KeyQueue, the close box as the close request, activation, repaint).
#include "screen/window/window_loop.h"

#include <array>
#include <chrono>
#include <future>
#include <thread>

#include "screen/window/screen.h"

namespace jackpot {

namespace {

constexpr auto pass_pause = std::chrono::milliseconds(10);

void show_changed_rows(Screen& screen) REQUIRES(screen.mutex()) {
    if (screen.palette_changed) {
        screen.platform().set_palette(screen.palette);
        screen.palette_changed = false;
        // The display converts indices to colours as it shows them, so new
        // colours need the whole frame shown again.
        screen.changed_rows.set();
    }
    if (screen.changed_rows.none()) return;
    int first = 0;
    while (!screen.changed_rows.test(first)) ++first;
    int last = screen_height - 1;
    while (!screen.changed_rows.test(last)) --last;
    screen.platform().show_rows(screen.frame_buffer.data(), first, last);
    screen.changed_rows.reset();
}

// The text mirror to assistive technology when it changed since the last
// pass, and any announcement.
void show_changed_text(Screen& screen, std::uint64_t& shown_changes) REQUIRES(screen.mutex()) {
    const ScreenText& text = screen.shown_text();
    if (text.changes() != shown_changes) {
        shown_changes = text.changes();
        screen.platform().show_text(text);
    }
    if (!screen.announcement.empty()) {
        screen.platform().announce(screen.announcement);
        screen.announcement.clear();
    }
}

void handle_event(Screen& screen, const RawEvent& event) REQUIRES(screen.mutex()) {
    switch (event.kind) {
    case RawEventKind::key_down:
    case RawEventKind::key_up:
    case RawEventKind::text:
        screen.keyboard.on_event(event, screen.key_queue);
        break;
    case RawEventKind::close_box:
        screen.key_queue.put_key(close_request_code);
        break;
    case RawEventKind::activated:
    case RawEventKind::deactivated:
        screen.window_active = event.kind == RawEventKind::activated;
        screen.key_state.fill(0);
        screen.changed_rows.set();
        break;
    case RawEventKind::repaint:
        screen.platform().show_rows(screen.frame_buffer.data(), 0, screen_height - 1);
        break;
    }
}

// One pass: the palette and the changed rows to the display, the changed text
// to assistive technology, the held keys, then every waiting window event.
void make_pass(Screen& screen, std::array<bool, platform_key_count>& held, RawEvent& event,
               std::uint64_t& shown_changes) REQUIRES(screen.mutex()) {
    show_changed_rows(screen);
    show_changed_text(screen, shown_changes);
    if (screen.window_active) {
        screen.platform().held_keys(held);
        KeyboardInput::refresh_key_state(held, screen.key_state);
    }
    while (screen.platform().poll_event(event)) handle_event(screen, event);
    screen.keyboard.end_pass(screen.key_queue);
}

}  // namespace

void run_window_thread(Screen& screen, std::promise<bool>* ready) {
    {
        ScreenLock hold(screen);
        Platform& platform = screen.platform();
        if (!platform.open_window(program_title(), screen_width, screen_height, screen.palette)) {
            screen.open_error_ = platform.open_error();
            ready->set_value(false);
            return;
        }
        screen.window_active = true;
    }
    ready->set_value(true);

    std::array<bool, platform_key_count> held{};
    RawEvent event;
    // The mirror's change count when it was last shown: none yet.
    std::uint64_t shown_changes = ~std::uint64_t{0};
    while (screen.window_running_.load()) {
        {
            ScreenLock hold(screen);
            make_pass(screen, held, event, shown_changes);
        }
        std::this_thread::sleep_for(pass_pause);
    }

    ScreenLock hold(screen);
    screen.platform().close_window();
}

}  // namespace jackpot
