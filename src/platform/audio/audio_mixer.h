#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_group.h"
#include "platform/audio/voice.h"
#include "platform/engine/world_system.h"

namespace kw {

class AudioListener;
class AudioSource;
class World;

/// Mixes every playing sound into one stereo stream and keeps the audio clock: the number of sample
/// frames mixed so far. Shots are scheduled on that clock, so a start lands on its exact sample whatever
/// the frame rate.
///
/// Sources talk to the mixer on the main thread; the device pulls samples on its own. The two meet under
/// a lock held only to copy the voices' settings in and their places back out, never while mixing.
class AudioMixer : public WorldSystem {
  public:
    static constexpr int kSampleRate = 48000;  ///< frames per second of the mix and of the clock
    static constexpr int kMaxVoices = 128;     ///< sounds at once; one more is dropped (logged once)

    explicit AudioMixer(World& world);
    ~AudioMixer() override;

    /// The audio clock in seconds.
    double dspTime() const { return double(sampleClock()) / kSampleRate; }
    /// The next sample frame to be mixed.
    int64_t sampleClock() const { return clock_.load(std::memory_order_acquire); }

    /// Starts `device` in place of the current one. When it cannot start, the null device takes over and
    /// the log says why. The clock runs on without a jump either way.
    void setDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice& device() { return *device_; }
    /// The null device when it is the one in use (headless runs, tests), else nullptr.
    NullAudioDevice* nullDevice();

    float masterVolume = 1.0f;  ///< 0..1, on everything

    /// The level of one group of sources (all effects, all music). A change is heard from the next frame
    /// on, by sounds already playing as well as by ones started later.
    AudioGroupLevel& group(AudioGroup g) { return groups_[size_t(g)]; }
    const AudioGroupLevel& group(AudioGroup g) const { return groups_[size_t(g)]; }

    /// Mixes the next `frames` frames into `out` (interleaved stereo, overwritten) and advances the clock.
    /// Called by the device, on any one thread at a time.
    void render(float* out, int frames);

    // ---- voices, for AudioSource (main thread) ----
    struct Gains {
        float left = 1.0f, right = 1.0f;
        float step = 1.0f;  ///< clip frames per mixed frame
    };
    VoiceId startVoice(const AudioClipPtr& clip, int64_t startSample, bool loop, const Gains& gains);
    void stopVoice(VoiceId& id);  ///< resets `id`
    /// Waiting for its start or sounding; false once its clip has ended or it was stopped.
    bool voiceActive(VoiceId id) const;
    /// Seconds into its clip (0 before its start).
    float voiceTime(VoiceId id) const;
    void setVoice(VoiceId id, const Gains& gains, bool paused);
    int activeVoices() const;
    /// The gains and step that `source`'s voices of `clip` get now, at `volumeScale`.
    Gains gainsFor(const AudioSource& source, const AudioClip& clip, float volumeScale) const;

    void addSource(AudioSource& source);
    void removeSource(AudioSource& source);
    void addListener(AudioListener& listener);
    void removeListener(AudioListener& listener);
    AudioListener* listener() const;

    // ---- WorldSystem ----
    void endOfFrame() override;

  private:
    struct Slot {
        AudioClipPtr clip;
        uint32_t generation = 1;
        uint32_t epoch = 0;  ///< bumped when the main thread restarts or stops it
        enum class State : uint8_t { Free, Active, Retiring } state = State::Free;
        int64_t startSample = 0;
        double position = 0.0;
        Gains gains;
        float currentLeft = 0.0f, currentRight = 0.0f;
        bool loop = false, paused = false, finished = false;
        uint64_t releaseAfter = 0;  ///< the render that must be done before the clip may go
    };
    struct MixVoice {
        const AudioClip* clip;
        uint32_t slot, epoch;
        int64_t startSample;
        double position;
        Gains gains;
        float currentLeft, currentRight;
        bool loop, paused, finished;
    };
    void mixVoice(MixVoice& v, float* out, int frames, int64_t blockStart) const;
    void updateSources();
    void retire();
    bool live(VoiceId id) const;

    World& world_;
    std::unique_ptr<AudioDevice> device_;
    mutable std::mutex mutex_;
    Slot slots_[kMaxVoices];
    std::vector<MixVoice> mixing_;  ///< the device's copy; reserved once
    std::atomic<int64_t> clock_{0};
    uint64_t snapshots_ = 0;    ///< renders begun
    uint64_t rendersDone_ = 0;  ///< renders finished
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    AudioGroupLevel groups_[kAudioGroupCount];
};

}  // namespace kw
