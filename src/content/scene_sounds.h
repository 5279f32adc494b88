#pragma once

#include <vector>

#include "platform/audio/audio_clip.h"

namespace kw {

class SoundManger;
class World;

/// The game's own sounds, generated (it ships no sound files). Each call builds the clip afresh; the
/// same call always gives the same samples.
namespace scene_sounds {

AudioClipPtr forwardClick();   ///< a bright tick: open, confirm, play
AudioClipPtr backwardClick();  ///< a lower tick: close, back
AudioClipPtr letsGo();         ///< the rising start cue when a level is launched
AudioClipPtr levelComplete();  ///< the bugle-like stinger of a won mission
AudioClipPtr levelFail();      ///< the falling stinger of a lost one
AudioClipPtr resultTune();     ///< the calm loop under the result panels
/// The short radio calls after a kill, at least one.
std::vector<AudioClipPtr> killCalls();
/// The looping background music of the menu and of the compound.
AudioClipPtr menuTheme();
AudioClipPtr compoundTheme();

}  // namespace scene_sounds

/// The scene's sound controller on a root object "SoundManager", with the generated clips above and
/// `theme` looping on its music source (a child "Music"). The scene links the switch images itself.
SoundManger& buildSoundController(World& world, AudioClipPtr theme);

}  // namespace kw
