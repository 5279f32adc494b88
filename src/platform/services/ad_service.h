#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace kw {

/// The advertising service as the game sees it: banners, interstitials, video ads, rewarded videos and
/// named analytics events. One instance lives for the whole run: the first one created registers itself
/// in `Instance` and persists across scene loads; any later one destroys its own object at once. Put it
/// on a root object.
///
/// Every operation may be called at any time, also when no ad is loaded; none returns anything. When a
/// rewarded video has been watched to the end, the service runs the reward dispatch that the game set
/// with `setRewardDispatch` (it reads `Option` to know which reward was asked for). Skipped or failed
/// videos, and videos that are not rewarded videos, run nothing.
class AdService : public Component {
  public:
    /// The registered service; absent when there is none (callers then skip their ad steps).
    static Ref<AdService> Instance;

    /// Reward code of the next completed rewarded video (1, 2 or 3; see the game's dispatch). The
    /// service keeps it as it is after a dispatch.
    int32_t Option = 0;

    virtual void ShowBannerAd() = 0;              ///< the banner along the top edge, until hidden
    virtual void HideBannerAd() = 0;              ///< safe when none is shown
    virtual void ShowRectBannerAd() = 0;          ///< the 300 x 250 banner in the bottom-left corner
    virtual void HideRectBannerAd() = 0;          ///< safe when none is shown
    virtual void ShowSplashInterstitialAd() = 0;  ///< the launch interstitial, if one is loaded
    /// An interstitial if one is loaded, else a video ad if one is ready, else nothing. When that
    /// interstitial closes, the next one loads and the rectangle banner shows again.
    virtual void ShowInterstitialAd2() = 0;
    virtual void ShowVideoAd() = 0;  ///< a video ad, if one is ready; never rewarded
    /// A rewarded video, if one is available; the dispatch runs only when it is watched to the end.
    virtual void ShowRewardedVideo() = 0;
    /// Records an analytics event named `message`.
    virtual void LogEvent(std::string_view message) = 0;

    /// The game's reward dispatch, run on the main loop once per rewarded video watched to the end.
    using RewardDispatch = std::function<void()>;
    static void setRewardDispatch(RewardDispatch dispatch);
    static bool hasRewardDispatch();

    /// Registers the first service and keeps it across scene loads; destroys a later duplicate.
    void awake() final;

  protected:
    /// The service's own start-up, run once on the registered instance.
    virtual void setUp() {}
    /// Runs the dispatch for a rewarded video watched to the end.
    void rewardedVideoCompleted();
};

}  // namespace kw
