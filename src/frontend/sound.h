#pragma once

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace kw {

class AudioSource;
class SettingsStore;

/// The sound and feedback controller of a scene (the menu and the gameplay scene each hold one): the
/// background music, the interface clicks, the start cue, the end-of-mission stingers, the result
/// panels' tune and the enemies' death voice lines; and the sound, music and vibration switches.
///
/// The sound switch silences every effect sound of the scene, the ones played here (voice lines, clicks,
/// stingers) and everyone else's (weapons, enemy fire, impacts, the instruction voice), by muting the
/// mixer's effects group: a source is an effect unless it is put in another group, so nothing has to ask
/// for the switch. The background music and the result panels' tune play in the music group, which the
/// sound switch leaves alone; the music switch works on the music source itself, so the tune follows
/// neither switch.
class SoundManger : public Component {
  public:
    /// The live controller; a new scene's controller takes over once the old one is gone.
    static inline Ref<SoundManger> instance;
    /// The registered controller, or nullptr with a line in the log (once) when the scene has none.
    static SoundManger* live();
    /// True while a mission controller exists (the gameplay scene), where the music plays quietly under
    /// the action. The mission sets this; without it the music plays at full volume.
    static inline bool (*gameplayControllerLive)() = nullptr;
    /// Whether effect sounds are heard: the stored sound switch, on when never set.
    static bool effectSoundsOn(const SettingsStore& store);

    static constexpr float kMenuMusicVolume = 1.0f;
    static constexpr float kGameplayMusicVolume = 0.1f;
    static constexpr float kVoiceLineDelay = 0.3f;  ///< seconds from a death to its voice line

    Ref<AudioSource> AS_BG_music;     ///< background music (clip and loop from the scene); the music group
    AudioClipPtr aClipForwardClick;   ///< open, confirm, play
    AudioClipPtr aClipBackwardClick;  ///< close, back
    AudioClipPtr aClipLetsgo;         ///< the start cue when a level is launched
    AudioClipPtr aClipEndingPanel;    ///< looped while a result panel shows
    AudioClipPtr AC_level_Complete;   ///< mission-complete stinger
    AudioClipPtr AC_level_Fail;       ///< mission-failed stinger
    Ref<GameObject> soundOn_img, soundOff_img;
    Ref<GameObject> musicOn_img, musicOff_img;
    Ref<GameObject> vibrationOn_img, vibrationOff_img;
    std::vector<AudioClipPtr> aClipPlayer;  ///< enemy-death voice lines

    // Created fresh on this object when the scene is set up; whatever the scene put here is replaced.
    Ref<AudioSource> aSourcePlayer;         ///< voice lines
    Ref<AudioSource> aSourceButtonClick;    ///< clicks, start cue and stingers, as one-shots
    Ref<AudioSource> aSourceEndPanelSound;  ///< the result panels' tune

    void awake() override;
    void start() override;

    void SoundOn();
    void SoundOff();
    void MusicOn();
    void MusicOff();
    void VibrationOn();
    void VibrationOff();

    void OnButtonClickSound(bool forward);
    void PlayLetsGoSound();
    void OnGameComplete();
    void OnGameFail();
    /// A random voice line 0.3 s after an enemy's death, unless one is still playing.
    void PlayKillSounds();
    void PlayGameEndingPanelSounds(bool playEndPanelSound);

  private:
    void oneShot(const AudioClipPtr& clip);
    void setEffectsMuted(bool muted);
};

}  // namespace kw
