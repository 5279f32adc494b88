#pragma once

#include <string>
#include <vector>

#include "platform/services/ad_service.h"

namespace kw {

class Button;
class Canvas;
class GameObject;
class Image;
class Text;

/// What kind of ad is on the screen.
enum class AdFormat { None, Banner, RectBanner, SplashInterstitial, Interstitial, Video, RewardedVideo };
const char* adFormatName(AdFormat format);

/// The advertising service of this build: no network, the ads are drawn by the game itself. It keeps
/// which ads are on screen as interface elements under its own object (a canvas above every other),
/// so the renderer draws them like any other interface and a finger or a script taps the skip button by
/// its name, "AdSkipButton". It also records every call and every change on screen, for tests.
///
/// Full-screen ads run on real time, since the game's clock is often frozen behind them: an interstitial
/// closes after `interstitialSeconds`; a video ad after `videoAdSeconds` or when skipped; a rewarded video
/// counts down `rewardedSeconds` and then completes (the reward dispatch runs), unless it is skipped
/// first (no reward). A request while a full-screen ad is up is ignored.
class LocalAdService : public AdService {
  public:
    // ---- what is loaded (tests and the app decide) ----
    bool splashInterstitialLoaded = true;
    bool interstitialLoaded = true;
    bool videoAdReady = true;
    bool rewardedVideoReady = true;         ///< the video source's "rewardedVideo" placement
    bool otherSourceRewardedReady = false;  ///< the second source, tried when the first has none
    /// How a rewarded video ends when nobody touches it: watched to the end, skipped at once (headless
    /// runs that want no reward), or failing to play (nothing shown).
    enum class RewardedOutcome { WatchToEnd, SkipAtOnce, FailToPlay };
    RewardedOutcome rewardedOutcome = RewardedOutcome::WatchToEnd;

    float interstitialSeconds = 2.0f;  ///< real seconds
    float videoAdSeconds = 5.0f;       ///< real seconds
    float rewardedSeconds = 5.0f;      ///< real seconds of the countdown

    // ---- AdService ----
    void ShowBannerAd() override;
    void HideBannerAd() override;
    void ShowRectBannerAd() override;
    void HideRectBannerAd() override;
    void ShowSplashInterstitialAd() override;
    void ShowInterstitialAd2() override;
    void ShowVideoAd() override;
    void ShowRewardedVideo() override;
    void LogEvent(std::string_view message) override;

    // ---- on screen ----
    bool bannerShown() const { return banner_; }
    bool rectBannerShown() const { return rectBanner_; }
    AdFormat fullScreenAd() const { return fullScreen_; }
    /// Real seconds left of the full-screen ad (the rewarded countdown); 0 when none is up.
    float secondsLeft() const { return fullScreen_ == AdFormat::None ? 0.0f : remaining_; }
    /// The skip button of the video ads (also what a tap on "AdSkipButton" does).
    void skip();
    /// Ends the rewarded video as watched to the end, at once (a test's or a demo's shortcut).
    void finishRewardedVideo();

    // ---- recording ----
    /// Every operation called, in order, by name ("ShowBannerAd"); events as "LogEvent:<name>".
    const std::vector<std::string>& calls() const { return calls_; }
    enum class Change { Shown, Hidden, Completed, Skipped, NotAvailable, Busy };
    struct Record {
        AdFormat format;
        Change change;
    };
    /// Every change on screen, in order; also requests that showed nothing and why.
    const std::vector<Record>& history() const { return history_; }
    int count(AdFormat format, Change change) const;
    int rewardsGranted() const { return rewards_; }
    void clearRecords();

    void update() override;

  protected:
    void setUp() override;

  private:
    void call(const char* operation);
    void note(AdFormat format, Change change);
    void openFullScreen(AdFormat format, float seconds);
    void closeFullScreen(Change how);
    void buildOverlay();
    void refreshOverlay();

    bool banner_ = false;
    bool rectBanner_ = false;
    AdFormat fullScreen_ = AdFormat::None;
    float remaining_ = 0.0f;
    bool rectBannerAfterClose_ = false;
    int shownSeconds_ = -1;  ///< the countdown's last shown whole second, so its text is built only on change
    int rewards_ = 0;
    std::vector<std::string> calls_;
    std::vector<Record> history_;

    Ref<GameObject> bannerObject_, rectObject_, fullScreenObject_, skipObject_;
    Ref<Text> titleText_, countdownText_;
};

}  // namespace kw
