// The result panels and their rewards: the reward formula, the count-up, double reward and skip level.
#include "mission/level_results.h"

#include <algorithm>
#include <string>

#include "frontend/ad_placements.h"
#include "frontend/sound.h"
#include "mission/mission_controller.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/services/ad_service.h"
#include "platform/services/haptics.h"
#include "platform/ui/text.h"
#include "progression/saved_state.h"

namespace kw {

namespace {

int32_t saturatingProduct(int32_t a, int32_t b) {
    const int64_t p = int64_t(a) * int64_t(b);
    return int32_t(std::clamp<int64_t>(p, INT32_MIN, INT32_MAX));
}

void logLevelEvent(std::string_view event, int32_t level) {
    if (AdService* ads = AdService::Instance.get()) ads->LogEvent(levelEventName(event, level));
}

}  // namespace

LevelReward levelReward(int32_t killPrice, int32_t kills, int32_t headShotPrice, int32_t headShots) {
    LevelReward r;
    r.killCoins = saturatingProduct(killPrice, kills);
    r.headShotCoins = saturatingProduct(headShotPrice, headShots);
    r.total = saturatingAdd(r.killCoins, r.headShotCoins);
    return r;
}

int32_t countUpValue(int32_t target, float timer, float duration) {
    const double from = double(target) - 100.0;
    const double t = duration > 0.0f ? double(timer) / double(duration) : 1.0;
    const double value = from + (double(target) - from) * t;
    return int32_t(
        std::clamp(value, double(INT32_MIN), double(INT32_MAX)));  // the cast truncates toward zero
}

void GameManger::payIntoCash(int32_t coins) {
    SettingsStore& store = prefs();
    store.setInt(keys::kCash, saturatingAdd(store.getInt(keys::kCash, 0), coins));
}

void GameManger::ActiveatelevelCompletePanel() {
    if (SoundManger* sound = SoundManger::live()) sound->PlayGameEndingPanelSounds(true);
    const LevelReward reward = levelReward(oneKillPrice, Enemy_killed, oneheadshotPrice, headShot);
    enmeis_kill_txt->setNumber(Enemy_killed);
    enmeis_kill_coins_txt->setNumber(reward.killCoins);
    headshot_txt->setNumber(headShot);
    headshot_cions_txt->setNumber(reward.headShotCoins);
    totalCoins = reward.total;
    startRoutine("CountTo", CountTo(totalCoins, Ref<Text>(&*total_coins_txt), 2.0f));
    payIntoCash(totalCoins);
    SettingsStore& store = prefs();
    const int32_t current = store.getInt(keys::kCurrentLevel, 0);
    // Only finishing the highest open level opens a new one; replaying an earlier level unlocks nothing.
    if (store.getInt(keys::kUnlockLevel, 0) == current) store.setInt(keys::kUnlockLevel, current + 1);
    levelCompletePanel->setActive(true);
    if (ADCalling* placements = ADCalling::Instance(world())) placements->GameWinPanel();
    logLevelEvent(kLevelCompletedEvent, levelNum);
}

void GameManger::ActivateLevelFailPanelAndStats() {
    if (prefs().getInt(keys::kVibration, 0) != 0)
        world().system<Haptics>().play(HapticPattern::Failure, false);
    if (SoundManger* sound = SoundManger::live()) sound->PlayGameEndingPanelSounds(true);
    LevelFailedPanel->setActive(true);
    crosHair->setActive(false);
    world().clock().setTimeScale(0.0f);
    const LevelReward reward = levelReward(oneKillPrice, Enemy_killed, oneheadshotPrice, headShot);
    F_enmeis_kill_txt->setNumber(Enemy_killed);
    F_enmeis_kill_coins_txt->setNumber(reward.killCoins);
    F_headshot_txt->setNumber(headShot);
    F_headshot_cions_txt->setNumber(reward.headShotCoins);
    totalCoins = reward.total;
    // The clock is already frozen, so a count-up would never move here: the total shows at once.
    F_total_coins_txt->setNumber(totalCoins);
    payIntoCash(totalCoins);
    if (ADCalling* placements = ADCalling::Instance(world())) placements->GameFailPanel();
    logLevelEvent(kLevelFailedEvent, levelNum);
}

Routine GameManger::CountTo(int32_t target, Ref<Text> text, float duration) {
    float timer = 0.0f;
    while (timer <= duration) {
        if (Text* t = text.get()) t->setNumber(countUpValue(target, timer, duration));
        co_await NextFrame{};
        timer += time().deltaTime();
    }
    if (Text* t = text.get()) t->setNumber(target);
    // The level stops behind the panel once the total has rolled up.
    world().clock().setTimeScale(0.0f);
}

void GameManger::WathcVideoToDoubleTheRewared() {
    AdService* ads = AdService::Instance.get();
    if (!ads) return;
    ads->Option = kRewardDoubleLevel;
    if (ADCalling* placements = ADCalling::Instance(world())) placements->Home();
    ads->ShowRewardedVideo();
}

void GameManger::DoubleReward() {
    payIntoCash(totalCoins);
    // A video that ends while the total is still rolling up would otherwise be overwritten by the
    // count-up's last value; finish it here, freezing the level as it would have.
    if (isRoutineRunning("CountTo")) {
        stopRoutine("CountTo");
        world().clock().setTimeScale(0.0f);
    }
    // Held at the top like the balance it was paid into, so the panel never shows more than was paid.
    total_coins_txt->setNumber(saturatingAdd(totalCoins, totalCoins));
}

void GameManger::Skip_level() {
    if (SoundManger* sound = SoundManger::live()) sound->OnButtonClickSound(true);
    AdService* ads = AdService::Instance.get();
    if (!ads) return;
    ads->Option = kRewardSkipLevel;
    ads->ShowRewardedVideo();
}

void GameManger::skip() {
    SettingsStore& store = prefs();
    const int32_t current = store.getInt(keys::kCurrentLevel, 0);
    if (store.getInt(keys::kUnlockLevel, 0) == current) {
        store.setInt(keys::kUnlockLevel, current + 1);
        store.setInt(keys::kCurrentLevel, current + 1);
    }
    Restart();
}

void GameManger::RandomGunReward() {
    const int32_t slot = random().range(3, 7);  // 3..6
    GameObject* weapon = inventory().weaponObject(slot);
    if (!weapon) {
        Log::errorOnce("GameManger.RandomGunReward." + std::to_string(slot),
                       describeField("Mainplayer") + ": no weapon in inventory slot " + std::to_string(slot));
        return;
    }
    // The inventory slot of a weapon is its number + 2; owning it is what the shop and store read.
    prefs().setString(numberedKey(NumberedKey::Weapon, slot - 2), keys::kUnlocked);
    Log::info("random gun reward: " + weapon->name);
}

}  // namespace kw
