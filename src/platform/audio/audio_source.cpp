/*
 * Turns a source's play and stop calls into voices in the world's AudioMixer and keeps only their
 * ids. Starts of the main voice all go through startMain, which replaces main_, while one-shots
 * take places in a ring of kMaxOneShots ids. Pausing only sets a flag here. Calls that start a
 * sound fetch the mixer with system; those that stop or ask use findSystem and do without a mixer
 * when it returns null.
 */
#include "platform/audio/audio_source.h"

#include <cmath>

#include "platform/audio/audio_mixer.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace kw {

AudioMixer& AudioSource::mixer() const {
    return world().system<AudioMixer>();
}

void AudioSource::awake() {
    mixer().addSource(*this);
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    stop();
    if (AudioMixer* m = world().findSystem<AudioMixer>()) m->removeSource(*this);
}

// The old voice is stopped before the checks, so a play that fails still ends what the main voice
// was playing and leaves the source unpaused.
void AudioSource::startMain(int64_t startSample) {
    AudioMixer& m = mixer();
    m.stopVoice(main_);
    paused_ = false;
    if (!isActiveAndEnabled()) {
        Log::errorOnce("audio-inactive:" + describeField("play"),
                       "audio: cannot play on a switched-off source: " + describeField("clip"));
        return;
    }
    if (!clip) {
        Log::errorOnce("audio-noclip:" + describeField("clip"),
                       "audio: play without a clip on " + describeField("clip"));
        return;
    }
    main_ = m.startVoice(clip, startSample, loop, m.gainsFor(*this, *clip, 1.0f));
}

void AudioSource::play() {
    startMain(mixer().sampleClock());
}

void AudioSource::playDelayed(float seconds) {
    if (!(seconds > 0.0f)) seconds = 0.0f;  // also catches not-a-number
    // At 48000 frames a second, 0.25 s puts the start 12000 frames after the clock's present
    // value.
    startMain(mixer().sampleClock() + int64_t(std::llround(double(seconds) * AudioMixer::kSampleRate)));
}

void AudioSource::playScheduled(double dspTime) {
    if (!std::isfinite(dspTime)) {
        Log::errorOnce("audio-sched:" + describeField("playScheduled"),
                       "audio: scheduled time is not a number on " + describeField("clip") + "; playing now");
        // Zero is where the clock began, so the start is never in the future and the clip plays at
        // once.
        dspTime = 0.0;
    }
    startMain(int64_t(std::llround(dspTime * AudioMixer::kSampleRate)));
}

void AudioSource::playOneShot(const AudioClipPtr& oneShotClip, float volumeScale) {
    if (!oneShotClip) {
        Log::errorOnce("audio-oneshot:" + describeField("playOneShot"),
                       "audio: one-shot without a clip on " + describeField("playOneShot"));
        return;
    }
    // Unlike startMain, this returns without logging, and one-shots already held are left alone.
    if (!isActiveAndEnabled()) return;
    AudioMixer& m = mixer();
    // Reuse a finished place first; with every place sounding, the oldest one-shot makes room.
    int index = -1;
    // The search starts at nextOneShot_ and wraps. With nextOneShot_ at 14, places 14 and 15
    // sounding and place 0 finished, k = 2 picks place 0 and nextOneShot_ becomes 1.
    for (int k = 0; k < kMaxOneShots; ++k) {
        const int i = (nextOneShot_ + k) % kMaxOneShots;
        if (!m.voiceActive(oneShots_[i])) {
            index = i;
            break;
        }
    }
    if (index < 0) index = nextOneShot_;
    nextOneShot_ = (index + 1) % kMaxOneShots;
    // The place may still hold a sounding voice; it must be stopped before its id is overwritten,
    // or the source would lose its only hold on it.
    m.stopVoice(oneShots_[index]);
    if (std::isnan(volumeScale)) volumeScale = 0.0f;
    oneShotScale_[index] = volumeScale;
    oneShots_[index] =
        m.startVoice(oneShotClip, m.sampleClock(), false, m.gainsFor(*this, *oneShotClip, volumeScale));
}

void AudioSource::stop() {
    AudioMixer* m = world().findSystem<AudioMixer>();
    paused_ = false;
    if (!m) return;
    m->stopVoice(main_);
    for (VoiceId& v : oneShots_) m->stopVoice(v);
}

void AudioSource::clearClip() {
    clip = nullptr;
    paused_ = false;
    if (AudioMixer* m = world().findSystem<AudioMixer>()) m->stopVoice(main_);
}

void AudioSource::pause() {
    paused_ = true;
}
void AudioSource::unPause() {
    paused_ = false;
}

// A paused source reports false even though its voice is kept; playbackTime does not look at the
// flag.
bool AudioSource::isPlaying() const {
    if (paused_ || !main_.valid()) return false;
    const AudioMixer* m = world().findSystem<AudioMixer>();
    return m && m->voiceActive(main_);
}

float AudioSource::playbackTime() const {
    const AudioMixer* m = world().findSystem<AudioMixer>();
    return m ? m->voiceTime(main_) : 0.0f;
}

int AudioSource::oneShotsPlaying() const {
    const AudioMixer* m = world().findSystem<AudioMixer>();
    if (!m) return 0;
    int n = 0;
    // Ids of finished one-shots stay in the array until their place is reused, so the mixer has to
    // be asked about each one.
    for (const VoiceId& v : oneShots_) n += m->voiceActive(v);
    return n;
}

bool AudioSource::silenced() const {
    if (mute) return true;
    const AudioMixer* m = world().findSystem<AudioMixer>();
    return m && m->group(group).mute;
}

void AudioListener::onEnable() {
    world().system<AudioMixer>().addListener(*this);
}
void AudioListener::onDisable() {
    if (AudioMixer* m = world().findSystem<AudioMixer>()) m->removeListener(*this);
}

}  // namespace kw
