#pragma once

#include <cstdint>
#include <vector>

namespace kw {

class AudioMixer;

/// Where the mixed sound goes. The device pulls samples from the mixer (`AudioMixer::render`), on its own
/// thread or in `frame`, and so drives the audio clock.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual const char* name() const = 0;
    /// Begins pulling from `mixer`. False when the device cannot play (the mixer then falls back to the
    /// null device).
    virtual bool start(AudioMixer& mixer) = 0;
    virtual void stop() = 0;
    /// Once per frame on the main thread, with the frame's unscaled seconds.
    virtual void frame(float unscaledSeconds) = 0;
    /// The device has stopped working (unplugged, driver gone).
    virtual bool lost() const { return false; }
};

/// No sound card: mixes in `frame`, exactly as many samples as the frame's unscaled time holds, and
/// throws them away (or keeps them, for tests). Headless runs use it, so they stay repeatable.
class NullAudioDevice : public AudioDevice {
  public:
    const char* name() const override { return "null"; }
    bool start(AudioMixer& mixer) override;
    void stop() override { mixer_ = nullptr; }
    void frame(float unscaledSeconds) override;

    /// Keep every mixed sample (interleaved stereo) in `captured`.
    bool capture = false;
    std::vector<float> captured;

  private:
    AudioMixer* mixer_ = nullptr;
    double seconds_ = 0.0;  ///< unscaled time given since the start
    int64_t mixed_ = 0;     ///< frames mixed since the start
    std::vector<float> buffer_;
};

}  // namespace kw
