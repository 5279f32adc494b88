#include "frontend/sound.h"

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/world.h"
#include "progression/saved_state.h"

namespace kw {

namespace {
void show(const Ref<GameObject>& on, const Ref<GameObject>& off) {
    if (GameObject* o = on.get()) o->setActive(true);
    if (GameObject* o = off.get()) o->setActive(false);
}
}  // namespace

SoundManger* SoundManger::live() {
    if (SoundManger* s = instance.get()) return s;
    Log::errorOnce("SoundManger.missing", "no sound controller in the scene: its sounds are skipped");
    return nullptr;
}

bool SoundManger::effectSoundsOn(const SettingsStore& store) {
    return store.getInt(keys::kSound, 1) != 0;
}

void SoundManger::awake() {
    // Registered, with its sources, as soon as the scene exists rather than on its first frame: a
    // button can be pressed before that frame (a script, a finger already on the screen), and its click
    // belongs to this scene.
    if (!instance) instance = this;
    aSourcePlayer = &gameObject().addComponent<AudioSource>();
    aSourceButtonClick = &gameObject().addComponent<AudioSource>();
    aSourceEndPanelSound = &gameObject().addComponent<AudioSource>();
    // Music and the result tune are no effects: the sound switch must not reach them.
    aSourceEndPanelSound->group = AudioGroup::Music;
    if (AudioSource* music = AS_BG_music.get()) music->group = AudioGroup::Music;
    // Until the start reads the switches properly, what was stored already holds.
    setEffectsMuted(!effectSoundsOn(prefs()));
}

void SoundManger::start() {
    if (!instance) instance = this;
    SettingsStore& store = prefs();
    if (!store.hasKey(keys::kSound)) SoundOn();
    if (!store.hasKey(keys::kMusic)) MusicOn();
    if (store.getInt(keys::kSound, 0) != 0)
        SoundOn();
    else
        SoundOff();
    if (store.getInt(keys::kMusic, 0) != 0)
        MusicOn();
    else
        MusicOff();
}

void SoundManger::setEffectsMuted(bool muted) {
    // The group silences every effect in the scene, and those of scenes to come until the next
    // controller reads the switch again. The controller's own two effect sources keep the switch on
    // their flags as well, so a look at either tells what the player chose.
    world().system<AudioMixer>().group(AudioGroup::Effects).mute = muted;
    if (AudioSource* s = aSourcePlayer.get()) s->mute = muted;
    if (AudioSource* s = aSourceButtonClick.get()) s->mute = muted;
}

void SoundManger::SoundOn() {
    prefs().setInt(keys::kSound, 1);
    setEffectsMuted(false);
    show(soundOn_img, soundOff_img);
}

void SoundManger::SoundOff() {
    prefs().setInt(keys::kSound, 0);
    setEffectsMuted(true);
    show(soundOff_img, soundOn_img);
}

void SoundManger::MusicOn() {
    prefs().setInt(keys::kMusic, 1);
    if (AudioSource* music = AS_BG_music.get()) {
        const bool inGameplay = gameplayControllerLive && gameplayControllerLive();
        music->volume = inGameplay ? kGameplayMusicVolume : kMenuMusicVolume;
        music->mute = false;
        music->play();  // from the beginning, every time the switch goes on
    }
    show(musicOn_img, musicOff_img);
}

void SoundManger::MusicOff() {
    prefs().setInt(keys::kMusic, 0);
    if (AudioSource* music = AS_BG_music.get()) {
        music->mute = true;
        music->volume = 0.0f;
        music->stop();
    }
    show(musicOff_img, musicOn_img);
}

void SoundManger::VibrationOn() {
    prefs().setInt(keys::kVibration, 1);
    show(vibrationOn_img, vibrationOff_img);
}

void SoundManger::VibrationOff() {
    prefs().setInt(keys::kVibration, 0);
    show(vibrationOff_img, vibrationOn_img);
}

void SoundManger::oneShot(const AudioClipPtr& clip) {
    if (AudioSource* s = aSourceButtonClick.get(); s && clip) s->playOneShot(clip);
}

void SoundManger::OnButtonClickSound(bool forward) {
    oneShot(forward ? aClipForwardClick : aClipBackwardClick);
}

void SoundManger::PlayLetsGoSound() {
    oneShot(aClipLetsgo);
}

void SoundManger::OnGameComplete() {
    if (AudioSource* music = AS_BG_music.get()) music->stop();
    oneShot(AC_level_Complete);
}

void SoundManger::OnGameFail() {
    oneShot(AC_level_Fail);
    if (AudioSource* music = AS_BG_music.get()) music->stop();
}

void SoundManger::PlayKillSounds() {
    AudioSource* voice = aSourcePlayer.get();
    // A death during a voice line gets none of its own, and none is queued.
    if (!voice || voice->isPlaying() || aClipPlayer.empty()) return;
    voice->clip = aClipPlayer[size_t(random().range(0, int32_t(aClipPlayer.size())))];
    voice->playDelayed(kVoiceLineDelay);
}

void SoundManger::PlayGameEndingPanelSounds(bool playEndPanelSound) {
    if (playEndPanelSound) {
        if (AudioSource* tune = aSourceEndPanelSound.get()) {
            tune->clip = aClipEndingPanel;
            tune->loop = true;
            tune->play();
        }
        if (AudioSource* music = AS_BG_music.get()) music->stop();
    } else {
        if (AudioSource* music = AS_BG_music.get()) music->play();
        if (AudioSource* tune = aSourceEndPanelSound.get()) tune->stop();
    }
}

}  // namespace kw
