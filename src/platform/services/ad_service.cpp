#include "platform/services/ad_service.h"

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace kw {

Ref<AdService> AdService::Instance;

namespace {
AdService::RewardDispatch& dispatchSlot() {
    static AdService::RewardDispatch dispatch;
    return dispatch;
}
}  // namespace

void AdService::setRewardDispatch(RewardDispatch dispatch) {
    dispatchSlot() = std::move(dispatch);
}
bool AdService::hasRewardDispatch() {
    return bool(dispatchSlot());
}

void AdService::awake() {
    if (AdService* live = Instance.get(); live && live != this) {
        // The first service stays for the whole run; a copy brought by a reloaded scene goes.
        world().destroy(gameObject());
        return;
    }
    Instance = this;
    world().dontDestroyOnLoad(gameObject());
    setUp();
}

void AdService::rewardedVideoCompleted() {
    // Copy: the dispatch may load a scene or set another dispatch.
    RewardDispatch dispatch = dispatchSlot();
    if (!dispatch) {
        Log::warning("ads: a rewarded video was watched but the game set no reward dispatch");
        return;
    }
    dispatch();
}

}  // namespace kw
