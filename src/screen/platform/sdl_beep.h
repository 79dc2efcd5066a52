// The beep: a sine tone queued on an audio device that is opened at the first
// beep. Without audio the beep is silent.
#pragma once

#include <SDL.h>

#include <vector>

namespace jackpot {

class SdlBeep {
public:
    SdlBeep() = default;
    ~SdlBeep() { close(); }
    SdlBeep(const SdlBeep&) = delete;
    SdlBeep& operator=(const SdlBeep&) = delete;

    // A tone of the given frequency and duration; returns at once.
    void beep(int frequency_hz, int duration_ms);
    // Lets the audio device go; later beeps are silent.
    void close();

private:
    bool tried_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::vector<Sint16> tone_;
};

}  // namespace jackpot
