// The desktop platform of the shipped program, built on SDL2. This header does
// not include SDL: the library stays inside the platform layer's .cpp files.
#pragma once

#include <memory>

#include "screen/platform/platform.h"

namespace jackpot {

class SdlPlatform final : public Platform {
public:
    SdlPlatform();
    ~SdlPlatform() override;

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

private:
    // Opens the window with the video driver SDL has started; on failure says
    // why and leaves the window and the driver for the caller to let go.
    bool open_with_driver(const std::string& title, int width, int height, const Palette& palette, std::string& why);
    // The window's size as it is now is the only size it takes.
    void hold_window_size();
    // Once a pass: the frame anew at a scale the desktop changed.
    void rescale();

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace jackpot
