#include "mission/level_data.h"

#include <string>
#include <vector>

#include "frontend/sound.h"
#include "mission/mission_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/log.h"
#include "platform/engine/settings_store.h"
#include "platform/kit/held_weapon.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/ui/text.h"
#include "progression/saved_state.h"

namespace kw {

void LevelObjectives::start() {
    UpdateLevelMission(prefs().getInt(keys::kCurrentLevel, 0));
}

void LevelObjectives::UpdateLevelMission(int32_t levelNo) {
    const auto& list = classicLevelMissionObjective.missions;
    if (levelNo < 0 || size_t(levelNo) >= list.size()) {
        Log::errorOnce("LevelObjectives.level." + std::to_string(levelNo),
                       describeField("classicLevelMissionObjective") + ": no objectives for level " +
                           std::to_string(levelNo));
        return;
    }
    const Mission& mission = list[size_t(levelNo)];
    if (Text* t = primaryMissionObjective1.get()) t->setText(mission.primaryObjective1);
    if (Text* t = secondaryMissionObjective1.get()) t->setText(mission.seondaryObjective1);
    if (Text* t = secondaryMissionObjective2.get()) t->setText(mission.secondaryObjective2);
}

// The instruction panel is the controller's; it always reads the Classic records, whatever the mode.

void GameManger::Player_instructions(int32_t level) {
    const LevelProperties& record = classicLevelProperties(level);
    showmessesge->setText(record.level_instruction);
    if (AudioSource* voice = audioSource.get()) {
        voice->clip = record.level_instruction_sounds;
        voice->mute = !SoundManger::effectSoundsOn(prefs());  // a voice, so the sound switch rules it
        voice->play();
    }
    instructionPanel->setActive(true);
}

void GameManger::ShowNextLevelObjective() {
    GameObject* panel = missionObjectivePanel.get();
    if (!panel) return;
    panel->setActive(true);
    std::vector<LevelObjectives*> lists;
    panel->getComponentsInChildren(lists, true);
    const int32_t level = prefs().getInt(keys::kCurrentLevel, 0);
    for (LevelObjectives* objectives : lists)
        if (objectives->started()) objectives->UpdateLevelMission(level);
}

void GameManger::hidePlayer_InstructiondPanel() {
    const bool wasOff = !Mainplayer->activeInHierarchy();
    Mainplayer->setActive(true);
    // The landing hands the weapon over while the player is still switched off, before the weapon has
    // woken, so its selection could not set it up; now that it is awake it takes the selection again.
    if (wasOff)
        if (WeaponInventory* weapons = Mainplayer->getComponentInChildren<WeaponInventory>(true))
            if (HeldWeapon* weapon = weapons->current(); weapon && weapon->haveWeapon)
                weapons->selectWeapon(weapons->currentWeapon);
    GamePlayPanel->setActive(true);
    if (AudioSource* voice = audioSource.get()) voice->stop();
    instructionPanel->setActive(false);
    if (SoundManger* sound = SoundManger::live()) sound->OnButtonClickSound(true);
}

}  // namespace kw
