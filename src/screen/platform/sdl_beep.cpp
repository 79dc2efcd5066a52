/*
 * Sounds a beep by filling a buffer with a sine wave and queueing it on an SDL audio device. The
 * first beep starts audio and opens the device once, and tried_ stops a failed start from being
 * tried again. With no device, every beep returns silently.
 */
#include "screen/platform/sdl_beep.h"

#include <cmath>
#include <numbers>

namespace jackpot {

namespace {

constexpr int audio_rate = 44100;
constexpr double amplitude = 8000;

}  // namespace

void SdlBeep::beep(int frequency_hz, int duration_ms) {
    if (!tried_) {
        tried_ = true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec wanted{};
            wanted.freq = audio_rate;
            wanted.format = AUDIO_S16SYS;
            wanted.channels = 1;
            wanted.samples = 1024;
            device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
            // An opened device starts paused and would not play queued sound until it is unpaused.
            if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
        }
    }
    if (device_ == 0) return;
    // For example, 250 ms at 44100 Hz gives 11025 samples.
    const int samples = audio_rate * duration_ms / 1000;
    tone_.resize(static_cast<std::size_t>(samples));
    const double step = 2.0 * std::numbers::pi * frequency_hz / audio_rate;
    for (std::size_t i = 0; i < tone_.size(); ++i) tone_[i] = static_cast<Sint16>(amplitude * std::sin(step * i));
    SDL_QueueAudio(device_, tone_.data(), static_cast<Uint32>(samples * sizeof(Sint16)));
}

void SdlBeep::close() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
}

}  // namespace jackpot
