/*
 * Mixes playing clips into one stereo stream, which a device pulls through render while the main
 * thread starts, stops and adjusts voices. Voices live in a fixed array of slots guarded by
 * `mutex_`. A render copies the active slots under the lock, mixes the copies without it, then
 * locks again to write positions back and move the clock on. Generations make old ids invalid, and
 * epochs stop a render from overwriting a slot that changed meanwhile. At the end of a frame,
 * source settings become gains, the device gets its frame call, and finished or stopped slots are
 * freed.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace kw {

namespace {
/// Frames over which a change of gain is spread, so a volume or pan change does not click.
constexpr int kRampFrames = 64;
}  // namespace

AudioMixer::AudioMixer(World& world) : world_(world), device_(std::make_unique<NullAudioDevice>()) {
    // Room for every slot up front, so that render does not allocate when it fills this list,
    // perhaps on the device's thread.
    mixing_.reserve(kMaxVoices);
    device_->start(*this);
}

AudioMixer::~AudioMixer() {
    // The device's thread must be gone before the voices it reads.
    if (device_) device_->stop();
}

NullAudioDevice* AudioMixer::nullDevice() {
    return dynamic_cast<NullAudioDevice*>(device_.get());
}

// The old device is stopped and destroyed before the new one starts, so two devices do not pull
// from render at once. A null argument or a failed start ends with the null device. Voices and the
// clock are left as they are, so sounds carry on from where they were.
void AudioMixer::setDevice(std::unique_ptr<AudioDevice> device) {
    if (!device) device = std::make_unique<NullAudioDevice>();
    if (device_) device_->stop();
    device_.reset();
    if (device->start(*this)) {
        device_ = std::move(device);
        Log::info(std::string("audio device: ") + device_->name());
        return;
    }
    Log::warning(std::string("audio device '") + device->name() +
                 "' could not start; continuing without sound");
    device_ = std::make_unique<NullAudioDevice>();
    device_->start(*this);
}

// ---------------------------------------------------------------- voices

bool AudioMixer::live(VoiceId id) const {
    // Call with `mutex_` held. A differing generation means that the voice this id named has
    // ended, even if its slot is playing something else by now.
    return id.valid() && id.slot < kMaxVoices && slots_[id.slot].generation == id.generation &&
           slots_[id.slot].state == Slot::State::Active;
}

// Takes the first free slot. A null or empty clip, or a full set of slots, gives an invalid id,
// which the other voice functions accept and ignore.
VoiceId AudioMixer::startVoice(const AudioClipPtr& clip, int64_t startSample, bool loop, const Gains& gains) {
    if (!clip || clip->frames() == 0) return {};
    std::lock_guard lock(mutex_);
    for (uint32_t i = 0; i < uint32_t(kMaxVoices); ++i) {
        Slot& s = slots_[i];
        if (s.state != Slot::State::Free) continue;
        s.clip = clip;
        s.state = Slot::State::Active;
        // A render still holding a copy with an older epoch will not write its position into this
        // voice.
        ++s.epoch;
        // A start in the past is moved up to the clock: asked for 47000 with the clock at 48000,
        // the voice starts at 48000 from its first frame instead of skipping ahead.
        s.startSample = std::max(startSample, clock_.load(std::memory_order_relaxed));
        s.position = 0.0;
        s.gains = gains;
        // A new voice starts at its level at once: its first sample is exactly where it was asked for.
        s.currentLeft = gains.left;
        s.currentRight = gains.right;
        s.loop = loop;
        s.paused = false;
        s.finished = false;
        return VoiceId{i, s.generation};
    }
    Log::errorOnce("audio-voices-full",
                   "audio: all " + std::to_string(kMaxVoices) + " voices are busy; a sound was dropped");
    return {};
}

void AudioMixer::stopVoice(VoiceId& id) {
    if (id.valid()) {
        std::lock_guard lock(mutex_);
        if (live(id)) {
            Slot& s = slots_[id.slot];
            // Retiring slots are neither mixed nor handed out again; retire frees them later. The
            // generation rises at once, so other copies of this id are dead from here on.
            s.state = Slot::State::Retiring;
            ++s.epoch;
            ++s.generation;
            // The device may be mixing a copy that still points at the clip: keep it until that render ends.
            s.releaseAfter = snapshots_;
        }
    }
    // The caller's id is cleared even if the voice had already ended.
    id.reset();
}

bool AudioMixer::voiceActive(VoiceId id) const {
    if (!id.valid()) return false;
    std::lock_guard lock(mutex_);
    // A voice that has played out counts as inactive at once, even before retire frees its slot.
    return live(id) && !slots_[id.slot].finished;
}

float AudioMixer::voiceTime(VoiceId id) const {
    if (!id.valid()) return 0.0f;
    std::lock_guard lock(mutex_);
    if (!live(id)) return 0.0f;
    const Slot& s = slots_[id.slot];
    // This is the place in the clip, not the time since the start: at pitch 2 it runs twice as
    // fast, and a loop starts again from 0. It moves on when a render writes back, so it advances
    // in steps of a block.
    return float(s.position / s.clip->sampleRate());
}

void AudioMixer::setVoice(VoiceId id, const Gains& gains, bool paused) {
    if (!id.valid()) return;
    std::lock_guard lock(mutex_);
    if (!live(id)) return;
    // These are target gains; mixVoice glides to them from the current ones.
    slots_[id.slot].gains = gains;
    slots_[id.slot].paused = paused;
}

int AudioMixer::activeVoices() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const Slot& s : slots_) n += s.state == Slot::State::Active && !s.finished;
    return n;
}

// ---------------------------------------------------------------- sources and listeners

void AudioMixer::addSource(AudioSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}
void AudioMixer::removeSource(AudioSource& source) {
    std::erase(sources_, &source);
}
void AudioMixer::addListener(AudioListener& listener) {
    // Removing first moves a listener that is already known to the end of the list, which makes it
    // the current one.
    removeListener(listener);
    listeners_.push_back(&listener);
}
void AudioMixer::removeListener(AudioListener& listener) {
    std::erase(listeners_, &listener);
}
AudioListener* AudioMixer::listener() const {
    // The newest listener is the one that hears; when it is removed, the one added before it takes
    // over.
    return listeners_.empty() ? nullptr : listeners_.back();
}

namespace {
float sane(float v, float lo, float hi, float fallback, const AudioSource& s, const char* field) {
    if (std::isnan(v)) {
        Log::errorOnce(
            "audio-nan:" + s.describeField(field),
            "audio: " + s.describeField(field) + " is not a number; using " + std::to_string(fallback));
        return fallback;
    }
    return clamp(v, lo, hi);
}
}  // namespace

// Works out the two side gains and the playback step for one voice. Volume, group, mute and
// one-shot scale give the base gain; distance and direction are then mixed in by the spatial
// blend, the master volume is applied, and the pan splits the result.
AudioMixer::Gains AudioMixer::gainsFor(const AudioSource& source, const AudioClip& clip,
                                       float volumeScale) const {
    const float volume = sane(source.volume, 0.0f, 1.0f, 0.0f, source, "volume");
    const float pitch = sane(source.pitch, 0.0f, 4.0f, 1.0f, source, "pitch");
    const float blend = sane(source.spatialBlend, 0.0f, 1.0f, 0.0f, source, "spatialBlend");
    float pan = sane(source.panStereo, -1.0f, 1.0f, 0.0f, source, "panStereo");
    const AudioGroupLevel& bus = group(source.group);
    const float busVolume = std::isnan(bus.volume) ? 0.0f : clamp01(bus.volume);
    float gain = source.mute || bus.mute
                     ? 0.0f
                     : volume * busVolume * std::max(0.0f, std::isnan(volumeScale) ? 0.0f : volumeScale);
    if (blend > 0.0f) {
        float attenuation = 1.0f;
        float pan3d = 0.0f;
        // Without a listener the attenuation stays 1 and the 3D pan 0, so a spatial sound plays
        // centred at its full level.
        if (const AudioListener* l = listener()) {
            const Vec3 offset = source.transform().position() - l->transform().position();
            const float d = glm::length(offset);
            // The floor keeps `lo / dc` away from a division by zero, and `hi` is never below
            // `lo`.
            const float lo = std::max(source.minDistance, 1e-4f);
            const float hi = std::max(source.maxDistance, lo);
            const float dc = std::min(d, hi);
            // With distances 1 to 10, a source 5.5 away plays at 0.5 with linear rolloff and at
            // about 0.18 with the other. Beyond 10, linear is silent, while the other stays at 0.1
            // because `dc` stops at `hi`.
            if (source.rolloff == AudioSource::Rolloff::Linear)
                attenuation = hi > lo ? 1.0f - clamp01((dc - lo) / (hi - lo)) : 1.0f;
            else
                attenuation = dc <= lo ? 1.0f : lo / dc;
            // A source on top of the listener has no direction, and normalising its offset would
            // divide by almost zero; it stays centred.
            if (d > 1e-4f) pan3d = clamp(glm::dot(offset / d, l->transform().right()), -1.0f, 1.0f);
        }
        gain *= lerp(1.0f, attenuation, blend);
        pan = lerp(pan, pan3d, blend);
    }
    gain *= clamp01(std::isnan(masterVolume) ? 0.0f : masterVolume);
    Gains g;
    // Balance: the centre plays both sides at full level; panning fades the other side out.
    g.left = gain * std::min(1.0f, 1.0f - pan);
    // With a gain of 1, a pan of 0.5 gives left 0.5 and right 1; a pan of -1 gives left 1 and
    // right 0.
    g.right = gain * std::min(1.0f, 1.0f + pan);
    // Clip frames per output frame: in a 48000 Hz mix, a 24000 Hz clip at pitch 1 steps by 0.5.
    // Pitch 0 gives step 0, which holds the voice in place.
    g.step = pitch * float(clip.sampleRate()) / float(kSampleRate);
    return g;
}

// ---------------------------------------------------------------- the frame

void AudioMixer::updateSources() {
    for (AudioSource* s : sources_) {
        const bool any = s->main_.valid() || std::any_of(std::begin(s->oneShots_), std::end(s->oneShots_),
                                                         [](const VoiceId& v) { return v.valid(); });
        if (!any) continue;
        // Locked once per source, not for the whole list, so a render on another thread can get in
        // between.
        std::lock_guard lock(mutex_);
        auto update = [&](VoiceId id, float scale, bool paused) {
            if (!live(id)) return;
            Slot& slot = slots_[id.slot];
            slot.gains = gainsFor(*s, *slot.clip, scale);
            slot.paused = paused;
        };
        // The source's pause reaches its main voice; one-shots are passed false and play on.
        update(s->main_, 1.0f, s->paused_);
        for (int i = 0; i < AudioSource::kMaxOneShots; ++i)
            update(s->oneShots_[i], s->oneShotScale_[i], false);
    }
}

void AudioMixer::retire() {
    // A stopped slot waits for the renders that might have copied it. If `snapshots_` was 5 at the
    // stop and `rendersDone_` is 4, one render is still mixing, and the slot is freed once
    // `rendersDone_` reaches 5.
    std::lock_guard lock(mutex_);
    for (Slot& s : slots_) {
        const bool done = (s.state == Slot::State::Active && s.finished) ||
                          (s.state == Slot::State::Retiring && rendersDone_ >= s.releaseAfter);
        if (!done) continue;
        // Ends the ids of a voice that played out. A retiring slot had its generation raised in
        // stopVoice.
        if (s.state == Slot::State::Active) ++s.generation;
        s.state = Slot::State::Free;
        s.clip.reset();
    }
}

// The order matters: gains come first so that a device mixing inside `frame` uses this frame's
// values, and retire comes last so that voices which ended in that mix free their slots now. A
// replacement for a lost device gets its first frame call in the next frame.
void AudioMixer::endOfFrame() {
    updateSources();
    device_->frame(world_.time().unscaledDeltaTime());
    if (device_->lost()) {
        Log::warning(std::string("audio device '") + device_->name() +
                     "' was lost; continuing without sound");
        setDevice(std::make_unique<NullAudioDevice>());
    }
    retire();
}

// ---------------------------------------------------------------- mixing

void AudioMixer::render(float* out, int frames) {
    int64_t blockStart;
    {
        std::lock_guard lock(mutex_);
        mixing_.clear();
        for (uint32_t i = 0; i < uint32_t(kMaxVoices); ++i) {
            const Slot& s = slots_[i];
            if (s.state != Slot::State::Active || s.finished) continue;
            // The copy holds a bare clip pointer, so rendering never releases a clip. The slot
            // keeps the clip alive, and retire holds back a stopped slot until this render is
            // counted as done.
            mixing_.push_back(MixVoice{s.clip.get(), i, s.epoch, s.startSample, s.position, s.gains,
                                       s.currentLeft, s.currentRight, s.loop, s.paused, false});
        }
        // Counted under the same lock as the copying, so stopVoice sees either no copy yet or a
        // copy that is already counted.
        ++snapshots_;
        blockStart = clock_.load(std::memory_order_relaxed);
    }
    // mixVoice adds to the buffer, so it must start at zero. Limiting to -1..1 waits until the
    // voices are summed, because a loud voice can be partly cancelled by another.
    std::fill(out, out + size_t(frames) * 2, 0.0f);
    for (MixVoice& v : mixing_) mixVoice(v, out, frames, blockStart);
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    {
        std::lock_guard lock(mutex_);
        for (const MixVoice& v : mixing_) {
            Slot& s = slots_[v.slot];
            // Only if the main thread has not restarted or stopped it meanwhile.
            if (s.state != Slot::State::Active || s.epoch != v.epoch) continue;
            s.position = v.position;
            s.currentLeft = v.currentLeft;
            s.currentRight = v.currentRight;
            s.finished = v.finished;
        }
        // The clock moves on by the whole block even when nothing played, and under the same lock
        // as the positions, so a voice started next is timed against the new block.
        clock_.store(blockStart + frames, std::memory_order_release);
        ++rendersDone_;
    }
}

// Adds one voice to the block. It runs without the lock because it touches the copy and the output
// buffer, not the slots; render carries the results back.
void AudioMixer::mixVoice(MixVoice& v, float* out, int frames, int64_t blockStart) const {
    // Position and current gains stay put, so the voice resumes where it was.
    if (v.paused) return;
    const int64_t offset = v.startSample - blockStart;
    if (offset >= frames) return;  // starts in a later block
    // With a block starting at 1024 and a voice due at 1100, the first 76 frames are left alone. A
    // start already passed gives 0, so later blocks are filled from their beginning.
    int i = offset > 0 ? int(offset) : 0;
    const AudioClip& clip = *v.clip;
    const float* data = clip.samples().data();
    const int64_t length = clip.frames();
    const int ch = clip.channels();
    const double step = v.gains.step;
    double pos = v.position;
    float gl = v.currentLeft, gr = v.currentRight;
    const float tl = v.gains.left, tr = v.gains.right;
    const float dl = (tl - gl) / kRampFrames, dr = (tr - gr) / kRampFrames;
    // The ramp restarts in full for a block whose gains differ from their targets. One cut short
    // by a small block continues from the gains saved below, over another 64 frames.
    int ramp = (gl != tl || gr != tr) ? kRampFrames : 0;

    // The common case (no ramp, the mix's own rate, pitch 1) copies samples without interpolating.
    if (ramp == 0 && step == 1.0 && pos == std::floor(pos)) {
        int64_t p = int64_t(pos);
        while (i < frames) {
            if (p >= length) {
                if (!v.loop) {
                    v.finished = true;
                    break;
                }
                p = 0;
            }
            // The longest stretch before the block or the clip ends. A looping clip of 100 frames
            // at p = 90 fills 300 frames in runs of 10, 100, 100 and 90.
            const int run = int(std::min<int64_t>(frames - i, length - p));
            float* o = out + size_t(i) * 2;
            const float* d = data + size_t(p) * ch;
            if (ch == 1) {
                for (int k = 0; k < run; ++k) {
                    o[2 * k] += d[k] * gl;
                    o[2 * k + 1] += d[k] * gr;
                }
            } else {
                for (int k = 0; k < run; ++k) {
                    o[2 * k] += d[2 * k] * gl;
                    o[2 * k + 1] += d[2 * k + 1] * gr;
                }
            }
            i += run;
            p += run;
        }
        // A clip that ends exactly with the block is wrapped or marked finished now, so
        // voiceActive does not report it for one block too long.
        if (!v.finished && p >= length && v.loop) p = 0;
        if (!v.finished && p >= length) v.finished = true;
        v.position = double(p);
        return;
    }

    for (; i < frames; ++i) {
        if (pos >= double(length)) {
            if (!v.loop) {
                v.finished = true;
                break;
            }
            // fmod keeps the fraction past the end, which keeps the loop in time: with 100 frames,
            // 100.5 becomes 0.5. It also copes with a step longer than the clip.
            pos = std::fmod(pos, double(length));
        }
        const int64_t i0 = int64_t(pos);
        const float frac = float(pos - double(i0));
        int64_t i1 = i0 + 1;
        // The last frame blends into the first one when looping, and otherwise into itself, which
        // avoids reading past the data.
        if (i1 >= length) i1 = v.loop ? 0 : i0;
        // At position 10.25 this takes three quarters of frame 10 and one quarter of frame 11.
        float l = data[i0 * ch] + (data[i1 * ch] - data[i0 * ch]) * frac;
        float r = l;
        if (ch > 1) r = data[i0 * ch + 1] + (data[i1 * ch + 1] - data[i0 * ch + 1]) * frac;
        if (ramp > 0) {
            gl += dl;
            gr += dr;
            if (--ramp == 0) {
                // Sets the exact target, since 64 rounded additions may miss it slightly. A
                // leftover difference would start a new ramp in the next block and keep the voice
                // off the copying path.
                gl = tl;
                gr = tr;
            }
        }
        out[2 * i] += l * gl;
        out[2 * i + 1] += r * gr;
        pos += step;
    }
    // The same end check as on the copying path, for a clip that ran out on the block's last
    // frame.
    if (!v.finished && pos >= double(length)) {
        if (v.loop)
            pos = std::fmod(pos, double(length));
        else
            v.finished = true;
    }
    v.position = pos;
    v.currentLeft = gl;
    v.currentRight = gr;
}

}  // namespace kw
