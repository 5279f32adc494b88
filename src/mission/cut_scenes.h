#pragma once

#include <string_view>

#include "platform/animation/animator.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace kw {

/// The hooks the cut scenes' animation events call: the end of a cut scene, the figures' animation
/// states, and the moments of the rescue scenes (the doctor revived, the companion revived, the
/// objective reached). One per scene with a cut scene; the events of an animator on its object reach it
/// by name, with the state name as the event's text.
///
/// The doctor's animation and the three moment hooks share one guard: the first of them to run uses
/// it up, and the others do nothing afterwards.
class CutSceneManger : public Component, public AnimatorEventReceiver {
  public:
    /// The newest started.
    static inline Ref<CutSceneManger> instance;

    Ref<GameObject> cutsceneGO;  ///< the cut scene's root
    Ref<Animator> playerAnimator;
    Ref<Animator> playerAnimator2;
    Ref<Animator> CompaninonAnimatorCon;  ///< the companion
    Ref<Animator> DoctorAnimator;

    void start() override;

    /// A cut scene has ended: on the first level it also starts play with the training weapon (slot 1,
    /// 100 rounds, whatever is equipped); on every level the cut scene and the skip button go.
    void Deactivate_CutScene_setup();
    void Set_Player_Animtion_state(std::string_view state);
    void Set_playerAnimator2_state(std::string_view state);
    void Set_Companion_Animtion_state(std::string_view state);
    /// Sets `state` on the doctor, unless the shared guard has been used.
    void Set_Doctor_Animation(std::string_view state);
    void DoctorHasBeenRevived();
    void CompanionHasBeenRevived();
    void ObjectiveAcheived();

    void onAnimatorEvent(Animator& animator, const AnimatorEvent& event) override;

    /// Slot and reserve the first level's cut scene hands over.
    static constexpr int kTrainingSlot = 1;
    static constexpr int kTrainingAmmo = 100;

  private:
    /// Uses the shared guard; true the first time only.
    bool takeOnce();
    void setState(const Ref<Animator>& animator, const char* field, std::string_view state);

    bool once = false;
};

}  // namespace kw
