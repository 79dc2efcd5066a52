// A platform without a display, for tests. It keeps the title and size the window
// was opened with and what the window thread showed (a copy of the frame rows and
// the palette, and a log of the bands of rows shown with the colours they were
// shown in), records beeps and what assistive technology was handed, and lets a test queue window events and set held
// keys as a desktop would deliver them.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "screen/platform/platform.h"
#include "screen/window/screen.h"

namespace jackpot::testing {

struct Beep {
    int frequency_hz;
    int duration_ms;
};

// One show_rows call: rows first to last, shown in these colours.
struct ShownBand {
    int first_row;
    int last_row;
    Palette palette;
};

class HeadlessPlatform : public Platform {
public:
    // When fail_open is set, open_window fails as a machine without a display does.
    explicit HeadlessPlatform(bool fail_open = false) : fail_open_(fail_open) {}

    bool open_window(const std::string& title, int width, int height, const Palette& palette) override;
    std::string open_error() const override;
    void set_palette(const Palette& palette) override;
    void show_rows(const std::uint8_t* frame, int first_row, int last_row) override;
    bool poll_event(RawEvent& event) override;
    void held_keys(std::array<bool, platform_key_count>& held) override;
    void close_window() override;
    void beep(int frequency_hz, int duration_ms) override;
    void show_text(const ScreenText& text) override;
    void announce(const std::string& text) override;

    // Test side; safe to call from any thread.
    void push_event(const RawEvent& event);
    void set_key_held(HidKey key_position, bool held);
    // Blocks until the window thread has completed `passes` more passes (a pass
    // ends when it asks for events and finds none left).
    void wait_passes(int passes = 2);
    // Makes the window thread's next request for events end the process with
    // std::exit(status), as a display library does when it gives up.
    void exit_on_next_poll(int status);

    std::string title() const;
    // The client area asked for, in pixels: width, height.
    std::pair<int, int> window_size() const;
    bool window_open() const;
    std::vector<Beep> beeps() const;
    // The text last handed to assistive technology, how many times text was
    // handed over, and every announcement.
    ScreenText shown_text() const;
    int text_shows() const;
    std::vector<std::string> announcements() const;
    // What the display shows: palette indices, 640 by 480, as last handed over.
    std::vector<std::uint8_t> shown_frame() const;
    Palette shown_palette() const;
    // Every band shown since the window opened (or since the last clear).
    std::vector<ShownBand> shown_bands() const;
    void clear_shown_bands();

private:
    mutable std::mutex mutex_;
    std::condition_variable pass_done_;
    bool fail_open_;
    bool open_ = false;
    std::string title_;
    std::pair<int, int> window_size_{};
    std::deque<RawEvent> events_;
    std::array<bool, platform_key_count> held_{};
    std::vector<Beep> beeps_;
    ScreenText text_;
    int text_shows_ = 0;
    std::vector<std::string> announcements_;
    std::vector<std::uint8_t> shown_ = std::vector<std::uint8_t>(screen_width * screen_height, 0);
    Palette palette_{};
    std::vector<ShownBand> bands_;
    long long passes_ = 0;
    int exit_status_on_poll_ = -1;
};

}  // namespace jackpot::testing
