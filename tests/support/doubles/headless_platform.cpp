// The headless platform: what the window thread shows lands in a copy of the
// frame; events come from the test.
#include "support/doubles/headless_platform.h"

#include <cstdlib>
#include <cstring>

namespace jackpot::testing {

bool HeadlessPlatform::open_window(const std::string& title, int width, int height, const Palette& palette) {
    std::lock_guard<std::mutex> hold(mutex_);
    // When built to fail, opening leaves the title, size, palette and open flag as they were and
    // queues no repaint.
    if (fail_open_) return false;
    title_ = title;
    window_size_ = {width, height};
    palette_ = palette;
    open_ = true;
    // A desktop asks for the picture of a window as it first shows it.
    RawEvent exposed;
    exposed.kind = RawEventKind::repaint;
    // The repaint goes behind any events the test pushed before the window opened, so those are
    // polled first.
    events_.push_back(exposed);
    return true;
}

// The reason is the fixed test message only when built to fail, and empty otherwise.
std::string HeadlessPlatform::open_error() const { return fail_open_ ? "no display in this test" : ""; }

void HeadlessPlatform::set_palette(const Palette& palette) {
    std::lock_guard<std::mutex> hold(mutex_);
    palette_ = palette;
}

void HeadlessPlatform::show_rows(const std::uint8_t* frame, int first_row, int last_row) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Rows first_row to last_row are inclusive and copied to the same offset they have in frame:
    // rows 2 to 3 copy 2 * screen_width bytes starting at byte 2 * screen_width.
    const std::size_t offset = static_cast<std::size_t>(first_row) * screen_width;
    const std::size_t length = static_cast<std::size_t>(last_row - first_row + 1) * screen_width;
    std::memcpy(shown_.data() + offset, frame + offset, length);
    // Each band keeps the palette in force when it was shown, so a later set_palette leaves
    // recorded bands unchanged.
    bands_.push_back({first_row, last_row, palette_});
}

bool HeadlessPlatform::poll_event(RawEvent& event) {
    std::unique_lock<std::mutex> hold(mutex_);
    // A status of zero or more, set by exit_on_next_poll, ends the process from the polling
    // thread. The lock is released by hand because std::exit does not return, so the guard's
    // destructor would never run.
    if (exit_status_on_poll_ >= 0) {
        const int status = exit_status_on_poll_;
        hold.unlock();
        std::exit(status);
    }
    if (events_.empty()) {
        // An empty queue marks one finished pass of the event loop; wait_passes counts these to
        // know that everything pushed earlier has been taken.
        ++passes_;
        pass_done_.notify_all();
        return false;
    }
    event = events_.front();
    events_.pop_front();
    return true;
}

void HeadlessPlatform::held_keys(std::array<bool, platform_key_count>& held) {
    std::lock_guard<std::mutex> hold(mutex_);
    held = held_;
}

void HeadlessPlatform::close_window() {
    std::lock_guard<std::mutex> hold(mutex_);
    open_ = false;
}

void HeadlessPlatform::beep(int frequency_hz, int duration_ms) {
    std::lock_guard<std::mutex> hold(mutex_);
    beeps_.push_back({frequency_hz, duration_ms});
}

void HeadlessPlatform::show_text(const ScreenText& text) {
    std::lock_guard<std::mutex> hold(mutex_);
    text_ = text;
    // The count goes up on every call, so a test can see the same text shown again.
    ++text_shows_;
}

void HeadlessPlatform::announce(const std::string& text) {
    std::lock_guard<std::mutex> hold(mutex_);
    announcements_.push_back(text);
}

ScreenText HeadlessPlatform::shown_text() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return text_;
}

int HeadlessPlatform::text_shows() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return text_shows_;
}

std::vector<std::string> HeadlessPlatform::announcements() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return announcements_;
}

void HeadlessPlatform::push_event(const RawEvent& event) {
    std::lock_guard<std::mutex> hold(mutex_);
    events_.push_back(event);
}

void HeadlessPlatform::set_key_held(HidKey key_position, bool held) {
    std::lock_guard<std::mutex> hold(mutex_);
    // at() throws std::out_of_range for a key position beyond the held table.
    held_.at(static_cast<std::size_t>(key_position)) = held;
}

void HeadlessPlatform::wait_passes(int passes) {
    std::unique_lock<std::mutex> hold(mutex_);
    // Counts from the passes done now: asking for 2 when 10 are done waits until passes_ reaches
    // 12, or ends sooner once the window is closed, so a wait does not outlast the window.
    const long long target = passes_ + passes;
    pass_done_.wait(hold, [&] { return passes_ >= target || !open_; });
}

std::string HeadlessPlatform::title() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return title_;
}

std::pair<int, int> HeadlessPlatform::window_size() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return window_size_;
}

bool HeadlessPlatform::window_open() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return open_;
}

std::vector<Beep> HeadlessPlatform::beeps() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return beeps_;
}

std::vector<std::uint8_t> HeadlessPlatform::shown_frame() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return shown_;
}

Palette HeadlessPlatform::shown_palette() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return palette_;
}

std::vector<ShownBand> HeadlessPlatform::shown_bands() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return bands_;
}

void HeadlessPlatform::clear_shown_bands() {
    std::lock_guard<std::mutex> hold(mutex_);
    bands_.clear();
}

void HeadlessPlatform::exit_on_next_poll(int status) {
    std::lock_guard<std::mutex> hold(mutex_);
    exit_status_on_poll_ = status;
}

}  // namespace jackpot::testing
