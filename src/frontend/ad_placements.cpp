/*
 * Connects the game's panels to the advertising service and pays out finished rewarded videos.
 * Panel methods look the service up on each call and hold no pointer to it. Rewards run the other
 * way: the service calls the dispatch installed in awake, which turns the stored option into one
 * of the registered target functions.
 */
#include "frontend/ad_placements.h"

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/services/ad_service.h"

namespace kw {

std::string levelEventName(std::string_view event, int32_t level) {
    std::string name(event);
    name += std::to_string(level);
    return name;
}

void OnRewardedVideoComplete() {
    AdService* ads = AdService::Instance.get();
    if (!ads) return;
    void (*target)() = nullptr;
    // Option is read at completion, so it must still hold the code set before the video. A 2 picks
    // doubleReward; a 0 returns silently, while a known code with a null target logs a warning.
    switch (ads->Option) {
        case kRewardCoins:
            target = RewardTargets::earnedCoins;
            break;
        case kRewardDoubleLevel:
            target = RewardTargets::doubleReward;
            break;
        case kRewardSkipLevel:
            target = RewardTargets::skipLevel;
            break;
        default:
            return;
    }
    if (target)
        target();
    else
        Log::warning("rewarded video " + std::to_string(ads->Option) +
                     " completed with nothing to reward it");
}

void installRewardDispatch() {
    AdService::setRewardDispatch(&OnRewardedVideoComplete);
}

// ---------------------------------------------------------------- ADCalling

ADCalling* ADCalling::Instance(World& world) {
    if (ADCalling* registered = _instance.get()) return registered;
    ADCalling* found = world.findObjectOfType<ADCalling>(true);
    // Registering here lets later calls skip the search.
    if (found) found->keep();
    return found;
}

void ADCalling::awake() {
    // An object already registered through Instance() passes this test when its own awake runs,
    // instead of destroying itself.
    if (ADCalling* registered = _instance.get(); registered && registered != this) {
        world().destroy(gameObject());
        return;
    }
    keep();
    installRewardDispatch();
}

void ADCalling::keep() {
    _instance = this;
    world().dontDestroyOnLoad(gameObject());
}

namespace {
AdService* service() {
    return AdService::Instance.get();
}
}  // namespace

void ADCalling::SettingPanel() {
    if (AdService* ads = service()) {
        ads->HideBannerAd();
        ads->ShowInterstitialAd2();
        ads->ShowRectBannerAd();
    }
}

void ADCalling::GameWinPanel() {
    SettingPanel();
}
void ADCalling::GameFailPanel() {
    SettingPanel();
}

void ADCalling::GamePausePanel() {
    if (AdService* ads = service()) {
        ads->ShowVideoAd();
        ads->ShowRectBannerAd();
    }
}

void ADCalling::ExitPanel() {
    if (AdService* ads = service()) ads->ShowRectBannerAd();
}

// The banner hidden by SettingPanel is not shown again here, nor by Resume or Home, which forward
// to this method.
void ADCalling::MenuBack() {
    if (AdService* ads = service()) ads->HideRectBannerAd();
}

void ADCalling::Resume() {
    MenuBack();
}
void ADCalling::Home() {
    MenuBack();
}

}  // namespace kw
