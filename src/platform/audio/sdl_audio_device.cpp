/*
 * Opens an SDL output whose audio thread calls AudioMixer::render, and checks from the game's
 * frames that those calls keep coming. The callback counts itself in callbacks_, and frame
 * compares that count with the last one it saw. A lost device stays lost until start succeeds
 * again.
 */
#include "platform/audio/sdl_audio_device.h"

#include <SDL.h>

#include "platform/audio/audio_mixer.h"
#include "platform/engine/log.h"

namespace kw {

SdlAudioDevice::SdlAudioDevice(int bufferFrames) : bufferFrames_(bufferFrames < 64 ? 64 : bufferFrames) {}

SdlAudioDevice::~SdlAudioDevice() {
    stop();
}

void SdlAudioDevice::callback(void* self, uint8_t* stream, int bytes) {
    auto* d = static_cast<SdlAudioDevice*>(self);
    // A frame is two floats, 8 bytes, so a buffer of 4096 bytes asks for 512 frames.
    const int frames = bytes / int(2 * sizeof(float));
    d->mixer_->render(reinterpret_cast<float*>(stream), frames);
    d->callbacks_.fetch_add(1, std::memory_order_relaxed);
}

bool SdlAudioDevice::start(AudioMixer& mixer) {
    stop();
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::warning(std::string("audio: SDL audio could not start: ") + SDL_GetError());
            return false;
        }
        // Remembered so that stop shuts down SDL audio only when this object started it.
        initialisedSdl_ = true;
    }
    // Set before the device runs, because the callback uses mixer_ without a null check.
    mixer_ = &mixer;
    SDL_AudioSpec want{};
    want.freq = AudioMixer::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = uint16_t(bufferFrames_);
    want.callback = &SdlAudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the card takes, so the mix and the clock keep 48 kHz.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        Log::warning(std::string("audio: no audio device could be opened: ") + SDL_GetError());
        // No device is open here; this clears mixer_ and gives back the audio subsystem if it was
        // started above.
        stop();
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    name_ = std::string("SDL ") + (driver ? driver : "?") + ", " + std::to_string(have.freq) + " Hz, " +
            std::to_string(have.samples) + " frames";
    lost_ = false;
    silentFor_ = 0.0f;
    // The count carries on across restarts, so its present value is the baseline for spotting new
    // callbacks.
    lastCallbacks_ = callbacks_.load();
    // SDL opens a device paused; callbacks begin only with this call.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioDevice::stop() {
    if (device_ != 0) {
        // Closing waits for the audio thread, so the mixer is never called after this.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (initialisedSdl_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initialisedSdl_ = false;
    }
    mixer_ = nullptr;
}

void SdlAudioDevice::frame(float unscaledSeconds) {
    if (device_ == 0 || lost_) return;
    if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
        lost_ = true;
        return;
    }
    const uint64_t now = callbacks_.load(std::memory_order_relaxed);
    if (now != lastCallbacks_) {
        lastCallbacks_ = now;
        silentFor_ = 0.0f;
        return;
    }
    // Zero, negative or not-a-number times add nothing. With stallSeconds at 2, four frames of 0.5
    // s without a callback mark the device lost; a limit of 0 or less turns this check off.
    silentFor_ += unscaledSeconds > 0.0f ? unscaledSeconds : 0.0f;
    if (stallSeconds > 0.0f && silentFor_ >= stallSeconds) lost_ = true;
}

}  // namespace kw
