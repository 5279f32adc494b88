/*
 * Synthesizes the game's sounds in code and puts them on a scene's sound controller. Each clip
 * function passes a name, pitches and lengths to a synth call and returns the new clip, so nothing
 * is cached or shared between calls. buildSoundController makes its own set of effect clips for
 * each controller it builds and takes the background theme from its caller, which is how a scene
 * chooses its music.
 */
#include "content/scene_sounds.h"

#include <utility>

#include "frontend/sound.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/world.h"

namespace kw {

namespace scene_sounds {

using synth::Wave;

AudioClipPtr forwardClick() {
    return synth::tone("click forward", 880.0f, 0.05f, Wave::Square, 0.25f);
}

AudioClipPtr backwardClick() {
    return synth::tone("click back", 620.0f, 0.05f, Wave::Square, 0.25f);
}

// A single pitch gliding from 300 up to 700 over 0.4 seconds. The menu waits slightly longer than
// this before it changes scene, so lengthening the cue means lengthening that wait too.
AudioClipPtr letsGo() {
    return synth::sweep("lets go", 300.0f, 700.0f, 0.4f);
}

AudioClipPtr levelComplete() {
    return synth::melody("complete", {{523, 0.18f}, {659, 0.18f}, {784, 0.18f}, {1047, 0.6f}}, Wave::Square,
                         0.3f);
}

AudioClipPtr levelFail() {
    return synth::sweep("fail", 520.0f, 130.0f, 1.2f, Wave::Saw, 0.35f);
}

AudioClipPtr resultTune() {
    // Ends on a rest, so the loop breathes before it starts again.
    return synth::melody("results", {{392, 0.3f},
                                     {494, 0.3f},
                                     {587, 0.45f},
                                     {494, 0.3f},
                                     {523, 0.3f},
                                     {659, 0.3f},
                                     {784, 0.6f},
                                     {0, 0.7f}});
}

// A pitch of 0 is a rest: the last call puts a 0.04 second gap between its two notes so they sound
// clipped apart. The calls last 0.32, 0.42 and 0.30 seconds.
std::vector<AudioClipPtr> killCalls() {
    // Buzzy falling pairs and triplets, like a clipped call over the radio.
    return {synth::melody("tango down", {{300, 0.12f}, {240, 0.2f}}, Wave::Saw, 0.3f),
            synth::melody("target down", {{340, 0.1f}, {260, 0.12f}, {220, 0.2f}}, Wave::Saw, 0.3f),
            synth::melody("clear", {{280, 0.1f}, {0, 0.04f}, {350, 0.16f}}, Wave::Saw, 0.3f)};
}

AudioClipPtr menuTheme() {
    return synth::melody("menu theme",
                         {{220, 0.4f},
                          {262, 0.4f},
                          {330, 0.8f},
                          {294, 0.4f},
                          {262, 0.4f},
                          {220, 0.8f},
                          {0, 0.3f},
                          {196, 0.4f},
                          {220, 0.4f},
                          {262, 1.0f},
                          {0, 0.6f}},
                         Wave::Triangle, 0.3f);
}

// The lengths add up to 5.2 seconds including the closing 0.6 second rest, and that sum is the
// period of the loop.
AudioClipPtr compoundTheme() {
    return synth::melody("compound theme",
                         {{110, 0.6f},
                          {0, 0.2f},
                          {131, 0.4f},
                          {110, 0.4f},
                          {98, 0.8f},
                          {0, 0.4f},
                          {110, 0.6f},
                          {147, 0.4f},
                          {131, 0.8f},
                          {0, 0.6f}},
                         Wave::Triangle, 0.3f);
}

}  // namespace scene_sounds

// The theme is taken by value, so the caller's handle can be moved on to the music source. The
// returned reference is to a component on an object of the world; the caller doesn't own it.
SoundManger& buildSoundController(World& world, AudioClipPtr theme) {
    GameObject& o = world.createObject("SoundManager");
    SoundManger& sound = o.addComponent<SoundManger>();
    AudioSource& music = world.createObject("Music", &o).addComponent<AudioSource>();
    music.clip = std::move(theme);
    music.loop = true;
    // The controller starts it once it has read the music switch.
    music.playOnAwake = false;
    sound.AS_BG_music = &music;
    sound.aClipForwardClick = scene_sounds::forwardClick();
    sound.aClipBackwardClick = scene_sounds::backwardClick();
    sound.aClipLetsgo = scene_sounds::letsGo();
    sound.aClipEndingPanel = scene_sounds::resultTune();
    sound.AC_level_Complete = scene_sounds::levelComplete();
    sound.AC_level_Fail = scene_sounds::levelFail();
    sound.aClipPlayer = scene_sounds::killCalls();
    return sound;
}

}  // namespace kw
