/*
 * Turns the named events of a cut scene's animator into calls on the figures and on the mission.
 * Each event's name picks a method in `onAnimatorEvent`; the state-setting ones end in `setState`,
 * which switches on a bool of that name on the chosen animator. The closing event instead goes to
 * the mission controller, which supplies the interface, the inventory and the weapon routine.
 */
#include "mission/cut_scenes.h"

#include <string>

#include "mission/mission_controller.h"
#include "platform/engine/log.h"
#include "platform/kit/held_weapon.h"
#include "platform/kit/weapon_inventory.h"

namespace kw {

void CutSceneManger::start() {
    instance = this;
    once = false;
}

void CutSceneManger::Deactivate_CutScene_setup() {
    GameManger* gm = GameManger::instance.get();
    // A missing controller is logged but doesn't stop the method: the cut scene's root is still
    // switched off below.
    if (!gm) Log::errorOnce("CutSceneManger.noController", "a cut scene ended with no mission controller");
    if (gm && gm->levelNum <= 0) {
        gm->showGameplayInterface();
        gm->Player_instructions(0);
        WeaponInventory& weapons = gm->inventory();
        weapons.setFirstWeapon(kTrainingSlot);
        weapons.currentWeapon = kTrainingSlot;
        // An empty slot is logged by `weaponInSlot` and skips just these two fields. Both are
        // written before the selection routine is created.
        if (HeldWeapon* weapon = gm->weaponInSlot(kTrainingSlot)) {
            weapon->haveWeapon = true;
            weapon->maxAmmo = kTrainingAmmo;
        }
        gm->selectStartingWeapon(kTrainingSlot);
    }
    if (GameObject* root = cutsceneGO.get()) root->setActive(false);
    if (gm)
        if (GameObject* skip = gm->skipLanding_btn.get()) skip->setActive(false);
}

void CutSceneManger::setState(const Ref<Animator>& animator, const char* field, std::string_view state) {
    if (Animator* a = animator.get()) {
        // The bool is only switched on; nothing here clears a state set by an earlier event.
        a->setBool(state, true);
        return;
    }
    Log::errorOnce(std::string("CutSceneManger.") + field,
                   describeField(field) + ": no animator to set '" + std::string(state) + "' on");
}

void CutSceneManger::Set_Player_Animtion_state(std::string_view state) {
    setState(playerAnimator, "playerAnimator", state);
}

void CutSceneManger::Set_playerAnimator2_state(std::string_view state) {
    setState(playerAnimator2, "playerAnimator2", state);
}

void CutSceneManger::Set_Companion_Animtion_state(std::string_view state) {
    setState(CompaninonAnimatorCon, "CompaninonAnimatorCon", state);
}

bool CutSceneManger::takeOnce() {
    // `start` reopens the guard, so it lasts for one run of the component.
    if (once) return false;
    once = true;
    return true;
}

void CutSceneManger::Set_Doctor_Animation(std::string_view state) {
    // The guard is taken before the animator is looked up, so a missing doctor animator uses it up
    // too.
    if (takeOnce()) setState(DoctorAnimator, "DoctorAnimator", state);
}

void CutSceneManger::DoctorHasBeenRevived() {
    // The result is dropped on purpose: taking the guard is the whole effect, and a later
    // `Set_Doctor_Animation` then does nothing.
    takeOnce();
}
void CutSceneManger::CompanionHasBeenRevived() {
    takeOnce();
}
void CutSceneManger::ObjectiveAcheived() {
    takeOnce();
}

void CutSceneManger::onAnimatorEvent(Animator&, const AnimatorEvent& event) {
    const std::string& f = event.function;
    const std::string& state = event.stringParameter;
    // Names are matched exactly, and an unknown one is ignored without a log line.
    if (f == "Deactivate_CutScene_setup")
        Deactivate_CutScene_setup();
    else if (f == "Set_Player_Animtion_state")
        Set_Player_Animtion_state(state);
    else if (f == "Set_playerAnimator2_state")
        Set_playerAnimator2_state(state);
    else if (f == "Set_Companion_Animtion_state")
        Set_Companion_Animtion_state(state);
    else if (f == "Set_Doctor_Animation")
        Set_Doctor_Animation(state);
    else if (f == "DoctorHasBeenRevived")
        DoctorHasBeenRevived();
    else if (f == "CompanionHasBeenRevived")
        CompanionHasBeenRevived();
    else if (f == "ObjectiveAcheived")
        ObjectiveAcheived();
}

}  // namespace kw
