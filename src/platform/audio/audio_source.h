#pragma once

#include <cstdint>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_group.h"
#include "platform/audio/voice.h"
#include "platform/engine/component.h"

namespace kw {

class AudioMixer;

/// Plays clips from a place in the scene. The fields are read by the mixer at the end of every frame,
/// so a change of volume, pitch, pan or mute is heard from the next mixed sample on, on the clip that is
/// playing and on its one-shots alike.
///
/// A source has one main voice (`play` and its delayed and scheduled forms; each replaces the last) and
/// any number of one-shots on top, which do not cut each other off. `isPlaying` is about the main voice:
/// true from the call (also while a delayed or scheduled start waits) until its clip ends, `stop` or
/// `clearClip`.
/// Switching the object off or destroying the source stops everything it plays.
///
/// Every source plays through a group (effects unless it says otherwise), which the mixer can mute or
/// scale as a whole on top of the source's own `volume` and `mute`; see `AudioMixer::group`.
class AudioSource : public Component {
  public:
    AudioClipPtr clip;    ///< what `play` plays; taken at the call, so changing it later needs a new `play`
    float volume = 1.0f;  ///< 0..1
    float pitch = 1.0f;   ///< playback speed, 0..4 (0 holds the sound where it is)
    bool loop = false;
    bool mute = false;           ///< silent, but the sound goes on playing (and keeps its place)
    bool playOnAwake = true;     ///< starts `clip` when the source wakes (if it has one)
    float spatialBlend = 0.0f;   ///< 0: flat (2D); 1: placed in the world (3D), heard from the listener
    float panStereo = 0.0f;      ///< -1 left .. 1 right, for the flat part
    float minDistance = 1.0f;    ///< 3D: full volume up to this distance
    float maxDistance = 500.0f;  ///< 3D: no further fall-off beyond this distance
    enum class Rolloff { Logarithmic, Linear };
    Rolloff rolloff = Rolloff::Logarithmic;
    AudioGroup group = AudioGroup::Effects;  ///< the bus it plays through

    void play();
    /// Starts after `seconds` of audio time.
    void playDelayed(float seconds);
    /// Starts at `dspTime` on the audio clock, on its exact sample; a time already gone starts at once.
    void playScheduled(double dspTime);
    /// Plays a clip on top of whatever the source plays, at `volume` × `volumeScale`.
    void playOneShot(const AudioClipPtr& oneShotClip, float volumeScale = 1.0f);
    /// Stops the main voice and every one-shot.
    void stop();
    /// Ends the clip playing through the source itself and forgets it (`clip` becomes empty), as taking
    /// the record off the player would; one-shots played on top ring out.
    void clearClip();
    void pause();  ///< holds the main voice where it is
    void unPause();
    bool isPaused() const { return paused_; }

    bool isPlaying() const;
    /// The main voice's place in its clip, in seconds (0 when not playing or not started yet).
    float playbackTime() const;
    /// One-shots of this source still sounding.
    int oneShotsPlaying() const;
    /// Silenced by its own `mute` or by its group's.
    bool silenced() const;

    void awake() override;
    void onDisable() override;
    void onDestroy() override;

    static constexpr int kMaxOneShots = 16;  ///< one-shots of one source at a time; the oldest makes room

  private:
    void startMain(int64_t startSample);
    AudioMixer& mixer() const;

    VoiceId main_;
    VoiceId oneShots_[kMaxOneShots];
    float oneShotScale_[kMaxOneShots] = {};
    int nextOneShot_ = 0;
    bool paused_ = false;
    friend class AudioMixer;
};

/// The ears of the scene: 3D sources are heard from here (position and facing). With several, the one
/// enabled last listens; with none, 3D sources are heard flat.
class AudioListener : public Component {
  public:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace kw
