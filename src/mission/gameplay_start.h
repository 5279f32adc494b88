#pragma once

#include "platform/animation/animator.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace kw {

/// What the gameplay start needs of a timed survival match: the object carrying the match clock, which
/// is switched on when play begins. The match manager derives from this and registers itself in
/// `registered` when it starts; the registration counts only while the manager exists.
class TimedModeStart : public Component {
  public:
    static inline Ref<TimedModeStart> registered;
    Ref<GameObject> timeMangerobj;  ///< carries the match clock; off until play begins
};

/// The landing cut scene's animation events: the parachute opening and the end of the landing, which
/// starts play. It sits on the object of the landing's animator, whose events reach it by name:
/// "StartGamePlay", "ActivateParachute", and "FirstLevelStartSetting" with "true" or "false" (shows or
/// hides the play controls and picks the starting slot again; the gameplay scenes already do that when
/// the level starts, so a landing skipped at once hands over the right gun).
class AnimationEvent : public Component, public AnimatorEventReceiver {
  public:
    /// The landing is over: the interface, the instruction panel, and the equipped weapon in the
    /// controller's starting slot with the level's limits.
    void StartGamePlay();
    /// Opens the parachute of the landing: levels up to 10 have one figure, the later levels another.
    void ActivateParachute();

    void onAnimatorEvent(Animator& animator, const AnimatorEvent& event) override;
};

}  // namespace kw
