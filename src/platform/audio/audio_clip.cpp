/*
 * Turns sample vectors into immutable clips, and computes simple mono sounds to fill them. A
 * generator gets its length from frameCount, multiplies a wave or noise by a fade and a volume for
 * each sample, then hands the vector to fromSamples. That function is the one gate to a clip: it
 * rejects bad formats and limits the samples, so a generator given a bad sample rate also returns
 * nullptr. No state is kept between calls.
 */
#include "platform/audio/audio_clip.h"

#include <cmath>

#include "platform/engine/log.h"
#include "platform/engine/math.h"

namespace kw {

AudioClipPtr AudioClip::fromSamples(std::string name, int channels, int sampleRate,
                                    std::vector<float> samples) {
    const char* problem = nullptr;
    // The channel test comes first because the last test divides by `channels`. An empty vector
    // passes and gives a clip of 0 frames.
    if (channels < 1 || channels > 2)
        problem = "one or two channels are supported";
    else if (sampleRate <= 0)
        problem = "the sample rate must be positive";
    else if (samples.size() % size_t(channels) != 0)
        problem = "the samples are not a whole number of frames";
    if (problem) {
        Log::error("audio clip '" + name + "': " + problem);
        return nullptr;
    }
    // Not-a-number or infinite samples would poison the whole mix: hold them at silence and the limits.
    for (float& s : samples) {
        if (std::isnan(s)) s = 0.0f;
        s = clamp(s, -1.0f, 1.0f);
    }
    // The constructor is private, which rules out make_shared.
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->sampleRate_ = sampleRate;
    // Counted before the samples are moved away: 96000 samples in two channels are 48000 frames.
    clip->frames_ = int64_t(samples.size() / size_t(channels));
    clip->samples_ = std::move(samples);
    return clip;
}

namespace synth {

namespace {

float wave(Wave w, double phase) {  // phase in cycles
    // floor wraps negative phases into 0..1 too: -0.25 becomes 0.75.
    const double f = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine:
            return float(std::sin(2.0 * 3.14159265358979323846 * f));
        case Wave::Square:
            return f < 0.5 ? 1.0f : -1.0f;
        case Wave::Triangle:
            // Rises from -1 at phase 0 through 0 at 0.25 to 1 at 0.5, then falls back through 0 at
            // 0.75.
            return float(f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f);
        case Wave::Saw:
            return float(2.0 * f - 1.0);
    }
    return 0.0f;
}

int64_t frameCount(float seconds, int rate) {
    // Written as a negated test so that NaN also gives 0 frames. A rate of 0 or less gives 0 here
    // and is then refused by fromSamples.
    if (!(seconds > 0.0f) || rate <= 0) return 0;
    return int64_t(std::llround(double(seconds) * rate));
}

/// Linear fades at both ends.
float envelope(int64_t i, int64_t n, int rate, float attack, float release) {
    const double t = double(i) / rate;
    const double left = double(n - i) / rate;
    float e = 1.0f;
    if (attack > 0.0f && t < attack) e = float(t / attack);
    // The smaller of the two fades wins, so in a sound shorter than both together they cross
    // without a jump.
    if (release > 0.0f && left < release) e = std::min(e, float(left / release));
    return e;
}

}  // namespace

AudioClipPtr tone(std::string name, float frequency, float seconds, Wave w, float volume, float attack,
                  float release, int sampleRate) {
    const int64_t n = frameCount(seconds, sampleRate);
    std::vector<float> s(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        s[size_t(i)] = volume * envelope(i, n, sampleRate, attack, release) *
                       wave(w, double(frequency) * double(i) / sampleRate);
    return AudioClip::fromSamples(std::move(name), 1, sampleRate, std::move(s));
}

AudioClipPtr sweep(std::string name, float fromHz, float toHz, float seconds, Wave w, float volume,
                   int sampleRate) {
    const int64_t n = frameCount(seconds, sampleRate);
    std::vector<float> s(static_cast<size_t>(n));
    // The phase is summed step by step because the frequency changes on the way; multiplying the
    // current frequency by the time would bend the pitch too far. From 200 to 400 Hz, the middle
    // sample adds 300 / sampleRate cycles.
    double phase = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        const double f = fromHz + (toHz - fromHz) * (double(i) / double(std::max<int64_t>(n, 1)));
        s[size_t(i)] = volume * envelope(i, n, sampleRate, 0.005f, 0.05f) * wave(w, phase);
        phase += f / sampleRate;
    }
    return AudioClip::fromSamples(std::move(name), 1, sampleRate, std::move(s));
}

AudioClipPtr noiseBurst(std::string name, float seconds, float decay, uint32_t seed, float volume,
                        float toneHz, int sampleRate) {
    const int64_t n = frameCount(seconds, sampleRate);
    std::vector<float> s(static_cast<size_t>(n));
    // Xorshift never leaves 0, so seed 0 is replaced by 1 and gives the same burst as seed 1.
    uint32_t x = seed ? seed : 1;  // xorshift: the same seed always gives the same burst
    // The level falls to 1/e, about 0.37, after `decay` seconds: 0.1 s at 48000 Hz makes k 1/4800.
    // A decay of 0 or less keeps the level at 1.
    const double k = decay > 0.0f ? 1.0 / (double(decay) * sampleRate) : 0.0;
    for (int64_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Maps the 32-bit range onto -1..1: dividing by 2^31 gives 0..2, and 1 is taken off.
        const float noise = float(x) / 2147483648.0f - 1.0f;
        float v = noise;
        if (toneHz > 0.0f)
            v = 0.6f * noise + 0.4f * wave(Wave::Sine, double(toneHz) * double(i) / sampleRate);
        const float level = float(std::exp(-double(i) * k));
        s[size_t(i)] = volume * level * envelope(i, n, sampleRate, 0.0005f, 0.01f) * v;
    }
    return AudioClip::fromSamples(std::move(name), 1, sampleRate, std::move(s));
}

AudioClipPtr melody(std::string name, const std::vector<Note>& notes, Wave w, float volume, int sampleRate) {
    std::vector<float> s;
    for (const Note& note : notes) {
        const int64_t n = frameCount(note.seconds, sampleRate);
        for (int64_t i = 0; i < n; ++i) {
            // The closing fade takes at most 30% of the note: a 0.1 s note fades over 0.03 s
            // instead of 0.08 s.
            const float e = envelope(i, n, sampleRate, 0.01f, std::min(0.08f, note.seconds * 0.3f));
            // The phase restarts at 0 with each note; the envelope is 0 at a note's first sample,
            // which hides the jump. Rests still add their zeros, to keep the timing.
            s.push_back(note.frequency > 0.0f
                            ? volume * e * wave(w, double(note.frequency) * double(i) / sampleRate)
                            : 0.0f);
        }
    }
    return AudioClip::fromSamples(std::move(name), 1, sampleRate, std::move(s));
}

AudioClipPtr silence(std::string name, float seconds, int sampleRate) {
    return AudioClip::fromSamples(std::move(name), 1, sampleRate,
                                  std::vector<float>(size_t(frameCount(seconds, sampleRate))));
}

}  // namespace synth

}  // namespace kw
