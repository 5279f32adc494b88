#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

class AudioClip;
/// Clips are shared assets: sources, voices and scenes hold them by this handle.
using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// A sound held in memory: 32-bit float samples in -1..1, interleaved by channel (one or two channels).
class AudioClip {
  public:
    /// nullptr (and a log line) when the data do not make a clip: no channels, more than two, a rate
    /// that is not positive, or a sample count that is not a whole number of frames.
    static AudioClipPtr fromSamples(std::string name, int channels, int sampleRate,
                                    std::vector<float> samples);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    int64_t frames() const { return frames_; }                             ///< samples per channel
    float length() const { return float(double(frames_) / sampleRate_); }  ///< seconds
    const std::vector<float>& samples() const { return samples_; }
    /// One channel's sample at a frame (channel 1 of a mono clip reads channel 0).
    float sample(int64_t frame, int channel) const {
        return samples_[size_t(frame * channels_ + (channel < channels_ ? channel : 0))];
    }

  private:
    AudioClip() = default;
    std::string name_;
    int channels_ = 1;
    int sampleRate_ = 48000;
    int64_t frames_ = 0;
    std::vector<float> samples_;
};

/// Simple generated sounds, for content that has no sound files: the same parameters always give the
/// same samples.
namespace synth {

enum class Wave { Sine, Square, Triangle, Saw };

/// A tone with short linear fades in and out, so it starts and ends without a click.
AudioClipPtr tone(std::string name, float frequency, float seconds, Wave wave = Wave::Sine,
                  float volume = 0.5f, float attack = 0.005f, float release = 0.05f, int sampleRate = 48000);
/// A pitch sweep (a riser or a falling stinger).
AudioClipPtr sweep(std::string name, float fromHz, float toHz, float seconds, Wave wave = Wave::Sine,
                   float volume = 0.5f, int sampleRate = 48000);
/// White noise that dies away: shots, impacts, clicks. `decay` is the seconds for the level to fall to a
/// third; `tone` mixes in a low thump at that frequency (0: none).
AudioClipPtr noiseBurst(std::string name, float seconds, float decay, uint32_t seed = 1, float volume = 0.8f,
                        float toneHz = 0.0f, int sampleRate = 48000);
/// A tune of notes one after another (0 Hz is a rest); every note fades in and out, so the tune also
/// loops without a click.
struct Note {
    float frequency;
    float seconds;
};
AudioClipPtr melody(std::string name, const std::vector<Note>& notes, Wave wave = Wave::Triangle,
                    float volume = 0.4f, int sampleRate = 48000);
AudioClipPtr silence(std::string name, float seconds, int sampleRate = 48000);

}  // namespace synth

/// Reads a WAV file: PCM of 8, 16, 24 or 32 bits, or 32- or 64-bit float, any rate; more than two
/// channels keep the front left and right. nullptr, with the reason in the log, for a file that cannot
/// be read or is not such a WAV.
AudioClipPtr loadWav(const std::filesystem::path& file);
/// The same from bytes in memory; `name` names the clip and the log lines.
AudioClipPtr decodeWav(std::string name, std::string_view bytes, std::string* error = nullptr);

}  // namespace kw
