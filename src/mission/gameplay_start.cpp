// The end of the landing cut scene and the hand-over of the starting weapon.

#include "mission/gameplay_start.h"

#include <string>

#include "mission/mission_controller.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/kit/held_weapon.h"
#include "platform/kit/weapon_inventory.h"

namespace kw {

namespace {

// An unset or expired reference is skipped, so optional scene objects need no check by the caller.
void setActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->setActive(active);
}

/// The registered controller, or nullptr with a line in the log: a cut scene in a scene without a
/// mission has nothing to start.
GameManger* controllerFor(std::string_view what) {
    if (GameManger* gm = GameManger::instance.get()) return gm;
    // The event's name is part of the log key, so each kind of event reports a missing controller
    // once.
    Log::errorOnce(std::string("AnimationEvent.noController.") + std::string(what),
                   std::string(what) + ": no mission controller in the scene; nothing to start");
    return nullptr;
}

void showTimedModeClock() {
    // Without a registered timed match there is no clock to show, and the call does nothing.
    if (TimedModeStart* match = TimedModeStart::registered.get()) setActive(match->timeMangerobj, true);
}

}  // namespace

// ---------------------------------------------------------------- AnimationEvent

void AnimationEvent::StartGamePlay() {
    GameManger* gm = controllerFor("StartGamePlay");
    if (!gm) return;
    gm->showGameplayInterface();
    gm->Player_instructions(gm->levelNum);
    WeaponInventory& weapons = gm->inventory();
    // The inventory's slot, limits and ammo are written first, because `StartCourtineMethod` below
    // starts the selection that works on this inventory.
    weapons.currentWeapon = gm->currentWeapon;
    weapons.setFirstWeapon(gm->currentWeapon);
    // The limits come from the Classic list in every mode.
    const LevelProperties& level = gm->classicLevelProperties(gm->levelNum);
    weapons.maxWeapons = level.maxWeapon;
    // If the slot is empty, `weaponInSlot` logs it and the rest of the start still runs, so the
    // player gets the interface even without a weapon.
    if (HeldWeapon* weapon = gm->weaponInSlot(gm->currentWeapon)) {
        weapon->haveWeapon = true;
        weapon->maxAmmo = level.maxAmmo;
    }
    gm->StartCourtineMethod();
    // `ActivateParachute` switches on either 8 or 9 depending on the level; clearing both saves
    // repeating that choice here.
    gm->setCutSceneObjectActive(8, false);
    gm->setCutSceneObjectActive(9, false);
    setActive(gm->skipLanding_btn, false);
    showTimedModeClock();
}

void AnimationEvent::ActivateParachute() {
    GameManger* gm = controllerFor("ActivateParachute");
    if (!gm) return;
    // `levelNum` counts from 0, so 10, shown to the player as level 11, still uses entry 9, and 11
    // is the first to use entry 8.
    gm->setCutSceneObjectActive(gm->levelNum <= 10 ? 9 : 8, true);
}

void AnimationEvent::onAnimatorEvent(Animator&, const AnimatorEvent& event) {
    if (event.function == "StartGamePlay") {
        StartGamePlay();
    } else if (event.function == "ActivateParachute") {
        ActivateParachute();
    } else if (event.function == "FirstLevelStartSetting") {
        // The flag may arrive as the text "true" or as a nonzero integer. The text is
        // case-sensitive: "True" with integer 0 gives false.
        if (GameManger* gm = controllerFor("FirstLevelStartSetting"))
            gm->FirstLevelStartSetting(event.stringParameter == "true" || event.intParameter != 0);
    }
}

// ---------------------------------------------------------------- the controller's part

void GameManger::SkipLanding() {
    // Does the hand-over of `StartGamePlay` at once instead of waiting for the landing's end
    // event, and also switches off entries 0 and 10, which the normal ending leaves alone.
    setCutSceneObjectActive(8, false);
    setCutSceneObjectActive(9, false);
    setCutSceneObjectActive(0, false);
    showGameplayInterface();
    Player_instructions(levelNum);
    WeaponInventory& weapons = inventory();
    const LevelProperties& level = classicLevelProperties(levelNum);
    // Looked up once and possibly null, so both writes to it below are guarded, while the
    // inventory's own fields are set regardless.
    HeldWeapon* weapon = weaponInSlot(currentWeapon);
    weapons.currentWeapon = currentWeapon;
    if (weapon) weapon->haveWeapon = true;
    weapons.setFirstWeapon(currentWeapon);
    weapons.maxWeapons = level.maxWeapon;
    if (weapon) weapon->maxAmmo = level.maxAmmo;
    // Replaces a selection already under way, so skipping during another hand-over leaves one
    // routine running.
    selectStartingWeapon(currentWeapon);
    setCutSceneObjectActive(8, false);
    setCutSceneObjectActive(9, false);
    setCutSceneObjectActive(10, false);
    setActive(skipLanding_btn, false);
    showTimedModeClock();
}

void GameManger::Play_CutScene(int32_t i) {
    // The bounds are tested before the entry is read, and the negative test comes before the cast
    // to an unsigned index.
    if (i < 0 || size_t(i) >= cutSceneSetup.size() || !cutSceneSetup[size_t(i)]) {
        Log::errorOnce("GameManger.Play_CutScene." + std::to_string(i),
                       describeField("cutSceneSetup") + ": no cut scene " + std::to_string(i) + " to play");
        return;
    }
    cutSceneSetup[size_t(i)]->setActive(true);
}

void GameManger::StartCourtineMethod() {
    // The weapon is marked as owned before the selection starts. With an empty slot the selection
    // is still requested.
    if (HeldWeapon* weapon = weaponInSlot(currentWeapon)) weapon->haveWeapon = true;
    selectStartingWeapon(currentWeapon);
}

void GameManger::showGameplayInterface() {
    setActive(GameplayCanvas, true);
    GamePlayPanel->setActive(true);
    crosHair->setActive(true);
    hitmarker->setActive(true);
}

void GameManger::setCutSceneObjectActive(size_t index, bool active) {
    // Unlike `Play_CutScene`, an index beyond the list is ignored silently, so the fixed indices
    // used here also work in scenes with a shorter list.
    if (index < cutSceneSetup.size()) setActive(cutSceneSetup[index], active);
}

HeldWeapon* GameManger::weaponInSlot(int32_t slot) const {
    // The slot number is part of the log key, so each empty slot is reported once, however many
    // hand-overs ask for it.
    if (HeldWeapon* weapon = inventory().weapon(slot)) return weapon;
    Log::errorOnce("GameManger.weaponInSlot." + std::to_string(slot),
                   describeField("Mainplayer") + ": the inventory has no weapon in slot " +
                       std::to_string(slot) + " to hand over");
    return nullptr;
}

void GameManger::selectStartingWeapon(int32_t slot) {
    WeaponInventory& weapons = inventory();
    // Two hand-overs at the end of one landing (the end event and the cut scene's own end on the first
    // level): the later one wins, and the earlier one must not leave the inventory marked as switching.
    stopRoutine(WeaponInventory::kSelectRoutine);
    // A selection can be held under this name by the controller or by the inventory itself, so it
    // is stopped on both.
    weapons.stopRoutine(WeaponInventory::kSelectRoutine);
    weapons.switching = false;
    // The routine belongs to the controller, not the inventory, which is why the next hand-over
    // has to stop it there.
    startRoutine(WeaponInventory::kSelectRoutine, weapons.SelectWeapon(slot, false, false));
}

}  // namespace kw
