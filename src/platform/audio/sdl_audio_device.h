#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/audio/audio_device.h"

namespace kw {

/// The sound card, through SDL. SDL's audio thread pulls each buffer from the mixer, so the audio clock
/// advances by whole buffers as the card plays them; scheduled starts still land on their exact sample
/// inside a buffer. The device counts as lost when SDL reports it stopped or when it has asked for no
/// samples for `stallSeconds` while the game ran.
class SdlAudioDevice : public AudioDevice {
  public:
    explicit SdlAudioDevice(int bufferFrames = 512);
    ~SdlAudioDevice() override;

    const char* name() const override { return name_.c_str(); }
    bool start(AudioMixer& mixer) override;
    void stop() override;
    void frame(float unscaledSeconds) override;
    bool lost() const override { return lost_; }

    float stallSeconds = 2.0f;
    /// Buffers the card has asked for so far.
    uint64_t callbacks() const { return callbacks_.load(std::memory_order_relaxed); }

  private:
    static void callback(void* self, uint8_t* stream, int bytes);

    int bufferFrames_;
    uint32_t device_ = 0;
    bool initialisedSdl_ = false;
    AudioMixer* mixer_ = nullptr;
    std::string name_ = "SDL";
    std::atomic<uint64_t> callbacks_{0};
    uint64_t lastCallbacks_ = 0;
    float silentFor_ = 0.0f;
    bool lost_ = false;
};

}  // namespace kw
