#include "mission/mission_controller.h"

#include <string>

#include "frontend/ad_placements.h"
#include "frontend/sound.h"
#include "mission/kill_events.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/services/ad_service.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "progression/saved_state.h"

namespace kw {

namespace {

void setActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->setActive(active);
}

/// A stored level number the scene has no entry for (a skip past the last level, an edited store) plays
/// the first level rather than leaving the scene unable to start.
int32_t levelInRange(int32_t level, size_t count, std::string_view what) {
    if (level >= 0 && size_t(level) < count) return level;
    Log::errorOnce(std::string("GameManger.level.") + std::string(what),
                   "level " + std::to_string(level) + " has no entry in " + std::string(what) + " (" +
                       std::to_string(count) + " entries): playing level 0");
    return 0;
}

/// The sound controller and the reward dispatch reach the mission through these, since they sit
/// below it.
void installMissionHooks() {
    SoundManger::gameplayControllerLive = [] { return bool(GameManger::instance); };
    RewardTargets::doubleReward = [] {
        if (GameManger* gm = GameManger::instance.get()) gm->DoubleReward();
    };
    RewardTargets::skipLevel = [] {
        if (GameManger* gm = GameManger::instance.get()) gm->skip();
    };
    installRewardDispatch();
}

}  // namespace

std::string killCounterText(int32_t kills, int32_t target) {
    return std::to_string(kills) + "/" + std::to_string(target);
}

// ---------------------------------------------------------------- set-up and start

void GameManger::awake() {
    installKillEvents();
    installMissionHooks();
    SettingsStore& store = prefs();
    if (istestLevel) store.setInt(keys::kCurrentLevel, levelNum);
    if (gameMode == GameMode::Sniper)
        levelNum = store.getInt(keys::kCurrentSniperLevel, 0);
    else
        levelNum = store.getInt(keys::kCurrentLevel, 0);
    levelNum = playableLevel(levelNum);
    Enemy_killed = 0;
    if (!instance) instance = this;
    TotalEnemyTobeKilled = 0;
    LevelSettings();
    if (Toggle* t = autoShoot.get()) t->setIsOnWithoutNotify(store.getInt(keys::kAutoShoot, 0) == 1);
}

void GameManger::LevelSettings() {
    isLevelComplete = true;
    headShot = 0;
    Enemy_killed = 0;
    const LevelProperties& level = currentLevelProperties();
    Mainplayer->transform().setPositionAndRotation(level.player_postion.position,
                                                   level.player_postion.rotation);
    missionTarget->setText(level.MissionTarget);
    refreshKillCounter();
}

int32_t GameManger::playableLevel(int32_t stored) const {
    // A stored level the scene has nothing for plays the first level, and is then the first level in
    // every respect: the number shown, the analytics events and the next level all follow the level
    // actually played. A Classic level needs its record and its level object; the Sniper mode's level
    // object follows the Classic level, so only its record counts here.
    const bool sniper = gameMode == GameMode::Sniper;
    const auto& list = sniper ? levelPropertiesSniper : level_properties;
    const char* listName = sniper ? "levelPropertiesSniper" : "level_properties";
    if (!sniper && !levels.empty() && levels.size() < list.size())
        return levelInRange(stored, levels.size(), "levels");
    return levelInRange(stored, list.size(), listName);
}

void GameManger::start() {
    world().clock().setTimeScale(1.0f);
    // In Classic the level object is the one of the level played (the stored one, or the first when the
    // stored one has none); the Sniper mode takes it from the stored Classic level.
    const int32_t stored = gameMode == GameMode::Classic ? levelNum : prefs().getInt(keys::kCurrentLevel, 0);
    const int32_t shown = levels.empty() ? 0 : levelInRange(stored, levels.size(), "levels");
    for (size_t i = 0; i < levels.size(); ++i) {
        GameObject* level = levels[i].get();
        if (!level) continue;
        if (int32_t(i) == shown)
            level->setActive(true);
        else
            world().destroy(*level);
    }
    levelNumberText->setNumber(int64_t(levelNum) + 1);
    missioncompleteTextObj->setActive(false);
    if (AdService* ads = AdService::Instance.get()) {
        ads->HideRectBannerAd();
        ads->LogEvent(levelEventName(kLevelStartedEvent, levelNum));
    }
    refreshKillCounter();
}

const LevelProperties& GameManger::currentLevelProperties() const {
    const auto& list = gameMode == GameMode::Sniper ? levelPropertiesSniper : level_properties;
    if (list.empty())
        configError(
            describeField(gameMode == GameMode::Sniper ? "levelPropertiesSniper" : "level_properties") +
            ": no level records");
    return list[size_t(levelInRange(
        levelNum, list.size(), gameMode == GameMode::Sniper ? "levelPropertiesSniper" : "level_properties"))];
}

const LevelProperties& GameManger::classicLevelProperties(int32_t level) const {
    if (level_properties.empty()) configError(describeField("level_properties") + ": no level records");
    return level_properties[size_t(levelInRange(level, level_properties.size(), "level_properties"))];
}

PlayerStatus& GameManger::playerStatus() const {
    if (PlayerStatus* p = Mainplayer->getComponentInChildren<PlayerStatus>(true)) return *p;
    configError(describeField("Mainplayer") + ": the player has no PlayerStatus");
}

WeaponInventory& GameManger::inventory() const {
    if (WeaponInventory* w = Mainplayer->getComponentInChildren<WeaponInventory>(true)) return *w;
    configError(describeField("Mainplayer") + ": the player has no WeaponInventory");
}

void GameManger::refreshKillCounter() {
    // The counter is rebuilt only when a number changed.
    if (killCounterShown_[0] == Enemy_killed && killCounterShown_[1] == TotalEnemyTobeKilled) return;
    killCounterShown_[0] = Enemy_killed;
    killCounterShown_[1] = TotalEnemyTobeKilled;
    enemyKilled->setText(killCounterText(Enemy_killed, TotalEnemyTobeKilled));
}

// ---------------------------------------------------------------- the kill target

void GameManger::CheckForLevelComplete() {
    KillTargetSpawner* spawner = KillTargetSpawner::registered.get();
    if (spawner && !onceCountForTotalEnemy) {
        onceCountForTotalEnemy = true;
        TotalEnemyTobeKilled += spawner->spawnQuota();
    }
    if (Enemy_killed >= TotalEnemyTobeKilled && isLevelComplete) {
        isLevelComplete = false;
        CallLevlecomplete();
    }
    if (spawner && spawner->spawnQuota() > 0 &&
        Enemy_killed == TotalEnemyTobeKilled - spawner->spawnQuota() - 1) {
        spawner->startSpawning();
        Log::info("started spawning");
    }
    refreshKillCounter();
}

// ---------------------------------------------------------------- complete and failed

void GameManger::CallLevlecomplete() {
    crosHair->setActive(false);
    GamePlayPanel->setActive(false);
    setActive(navigationHud, false);
    invoke(&GameManger::LevelComplete, "LevelComplete", 3.0f);
    if (SoundManger* sound = SoundManger::live()) sound->OnGameComplete();
}

void GameManger::LevelComplete() {
    missioncompleteTextObj->setActive(true);
    crosHair->setActive(false);
    invoke(&GameManger::ActiveatelevelCompletePanel, "ActiveatelevelCompletePanel", 3.0f);
}

void GameManger::LevelFailed() {
    setActive(navigationHud, false);
    if (SoundManger* sound = SoundManger::live()) sound->OnGameFail();
    const PlayerMotion* motion = Mainplayer->getComponentInChildren<PlayerMotion>(true);
    const Vec3 deathPlace = motion ? motion->position() : Mainplayer->transform().position();
    if (GameObject* view = DeathCamViewObj.get()) view->transform().setPosition(deathPlace);
    inventory().parentObject().setActive(false);
    setActive(DeathCamViewObj, true);
    if (GameObject* cam = DeathCam.get()) {
        if (GameObject* view = DeathCamViewObj.get())
            cam->transform().setPosition(view->transform().position());
        cam->setActive(true);
    }
    missionFailTextObj->setActive(true);
    invoke(&GameManger::ActivateLevelFailPanelAndStats, "ActivateLevelFailPanelAndStats", 4.0f);
}

// ---------------------------------------------------------------- player set-up

void GameManger::FirstLevelStartSetting(bool state) {
    GamePlayPanel->setActive(state);
    crosHair->setActive(state);
    hitmarker->setActive(state);
    currentWeapon = prefs().getInt(keys::kEquipedWeapon, 0) + 2;
    WeaponInventory& weapons = inventory();
    weapons.currentWeapon = currentWeapon;
    weapons.setFirstWeapon(currentWeapon);
}

void GameManger::Revive() {
    world().clock().setTimeScale(1.0f);
    // 200 whatever the player's maximum: a revive is a bonus, not a refill.
    playerStatus().restoreLife(200.0f);
    crosHair->setActive(true);
    LevelFailedPanel->setActive(false);
}

void GameManger::AutoShoot() {
    if (Toggle* t = autoShoot.get()) prefs().setInt(keys::kAutoShoot, t->isOn() ? 1 : 0);
}

}  // namespace kw
