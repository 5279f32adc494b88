/*
 * Runs the local ad service inside a test world and checks which ads appear, how long they stay
 * and when a reward is paid. The fixture loads a scene that brings the service, finds it through
 * the static instance and collects dispatched rewards in a list. Tests set the service's
 * availability flags, request an ad, let real time pass in a stopped game, then read back the ad
 * on screen, the service's records and that list. The reward dispatch is static, so it is set and
 * cleared around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/services/local_ad_service.h"
#include "platform/ui/ui_system.h"
#include "support/test_world.h"

namespace kw {
namespace {

using Change = LocalAdService::Change;

class AdServiceTest : public ::testing::Test {
  protected:
    AdServiceTest() {
        // Two scenes, each bringing its own service, as the menu and the levels do.
        auto scene = [](World& w) { w.createObject("Ads").addComponent<LocalAdService>(); };
        world.setSceneList({{"menu", scene}, {"level", scene}});
        world.loadSceneNow(0);
        // The cast gives null if the instance is of another type; the first test asserts against
        // that.
        ads = dynamic_cast<LocalAdService*>(AdService::Instance.get());
        // Option is read when the reward is paid, not when the video is requested, so the list
        // shows which value was current at that moment.
        AdService::setRewardDispatch([this] { dispatched.push_back(AdService::Instance->Option); });
    }
    // The dispatch captures this fixture and would otherwise outlive it.
    ~AdServiceTest() override { AdService::setRewardDispatch(nullptr); }

    /// Real seconds pass while the game stands still, as behind a result panel.
    void wait(float seconds) {
        // With the time scale at zero, an ad timer can only advance on unscaled time. The scale
        // stays zero for the rest of the test.
        world.clock().setTimeScale(0.0f);
        world.stepSeconds(seconds, 0.05f);
    }

    test::TestWorld world;
    LocalAdService* ads = nullptr;
    std::vector<int> dispatched;
};

TEST_F(AdServiceTest, FirstServicePersistsAndLaterOnesDestroyThemselves) {
    ASSERT_NE(ads, nullptr);
    ads->Option = 2;
    world.loadSceneNow(1);
    // The step lets the newcomer's deferred destruction take place before the next scene brings
    // another service.
    world.step(1, 0.02f);
    world.loadSceneNow(0);
    world.step(1, 0.02f);
    EXPECT_EQ(AdService::Instance.get(), ads);
    EXPECT_EQ(AdService::Instance->Option, 2);  // lives as long as the run
    EXPECT_EQ(world.findObjectsOfType<LocalAdService>().size(), 1u);
}

TEST_F(AdServiceTest, BannersStayUntilHiddenAndHidingNothingIsSafe) {
    ads->HideBannerAd();
    ads->HideRectBannerAd();
    ads->ShowBannerAd();
    ads->ShowRectBannerAd();
    wait(10);
    EXPECT_TRUE(ads->bannerShown());
    EXPECT_TRUE(ads->rectBannerShown());
    ads->HideBannerAd();
    EXPECT_FALSE(ads->bannerShown());
    // Hides with nothing shown are recorded too, in call order.
    EXPECT_EQ(ads->calls(), (std::vector<std::string>{"HideBannerAd", "HideRectBannerAd", "ShowBannerAd",
                                                      "ShowRectBannerAd", "HideBannerAd"}));
    // Drawn where they belong: the banner along the top, the 300 x 250 rectangle in the bottom-left.
    UiSystem& ui = world.system<UiSystem>();
    // y counts up from the bottom: (150, 125) is the middle of the rectangle, and x = 310 lies 10
    // past its right edge.
    EXPECT_TRUE(ui.isPointerOverInterface(Vec2{150, 125}));  // rectangle banner
    EXPECT_FALSE(ui.isPointerOverInterface(Vec2{310, 125}));
    EXPECT_FALSE(ui.isPointerOverInterface(Vec2{640, 700}));  // banner hidden again
}

TEST_F(AdServiceTest, InterstitialClosesAfterTwoRealSecondsAndBringsTheRectangleBack) {
    // Hidden first, so that the rectangle showing later can only come from the interstitial
    // closing.
    ads->HideRectBannerAd();
    ads->ShowInterstitialAd2();
    EXPECT_EQ(ads->fullScreenAd(), AdFormat::Interstitial);
    EXPECT_TRUE(world.system<UiSystem>().isPointerOverInterface(Vec2{640, 360}));  // it covers the screen
    wait(1.9f);
    EXPECT_EQ(ads->fullScreenAd(), AdFormat::Interstitial);
    EXPECT_FALSE(ads->rectBannerShown());
    wait(0.2f);
    EXPECT_EQ(ads->fullScreenAd(), AdFormat::None);
    EXPECT_TRUE(ads->rectBannerShown());
    EXPECT_TRUE(dispatched.empty());
}

TEST_F(AdServiceTest, InterstitialFallsBackToVideoThenToNothing) {
    struct Case {
        bool interstitial, video;
        AdFormat shown;
    };
    const Case cases[] = {
        {true, true, AdFormat::Interstitial}, {false, true, AdFormat::Video}, {false, false, AdFormat::None}};
    for (const Case& c : cases) {
        ads->interstitialLoaded = c.interstitial;
        ads->videoAdReady = c.video;
        ads->ShowInterstitialAd2();
        EXPECT_EQ(ads->fullScreenAd(), c.shown);
        wait(6);
        EXPECT_EQ(ads->fullScreenAd(), AdFormat::None);
    }
    // Records pile up over the three cases, and only the last found neither ad, hence one.
    EXPECT_EQ(ads->count(AdFormat::Interstitial, Change::NotAvailable), 1);
    // Neither the video fallback nor any other non-rewarded video ever pays.
    ads->ShowVideoAd();
    wait(6);
    ads->ShowSplashInterstitialAd();
    wait(3);
    EXPECT_TRUE(dispatched.empty());
    EXPECT_EQ(ads->rewardsGranted(), 0);
}

TEST_F(AdServiceTest, RewardedVideoPaysOnlyWhenWatchedToTheEnd) {
    ads->Option = 2;
    ads->ShowRewardedVideo();
    EXPECT_EQ(ads->fullScreenAd(), AdFormat::RewardedVideo);
    wait(4.9f);
    EXPECT_TRUE(dispatched.empty());
    // 5 seconds less 4.9 leaves 0.1; the tolerance is just over one 0.05 step.
    EXPECT_NEAR(ads->secondsLeft(), 0.1f, 0.06f);
    wait(0.2f);
    EXPECT_EQ(dispatched, (std::vector<int>{2}));
    EXPECT_EQ(ads->fullScreenAd(), AdFormat::None);
    EXPECT_EQ(ads->Option, 2);  // kept after the dispatch

    // Skipped by the player's tap on the skip button: nothing.
    ads->Option = 3;
    ads->ShowRewardedVideo();
    wait(2);
    EXPECT_TRUE(world.system<UiSystem>().tap("AdSkipButton"));
    EXPECT_EQ(ads->fullScreenAd(), AdFormat::None);
    // Longer than the whole video, so a timer still running after the skip would have paid by now.
    wait(6);
    EXPECT_EQ(dispatched, (std::vector<int>{2}));
    EXPECT_EQ(ads->count(AdFormat::RewardedVideo, Change::Skipped), 1);

    // A second video on the same panel pays again.
    ads->Option = 2;
    ads->ShowRewardedVideo();
    wait(5.1f);
    EXPECT_EQ(dispatched, (std::vector<int>{2, 2}));
}

TEST_F(AdServiceTest, RewardedVideoAvailabilityAndOutcomes) {
    struct Case {
        bool first, other;
        LocalAdService::RewardedOutcome outcome;
        bool shown;
        size_t paid;
    };
    using O = LocalAdService::RewardedOutcome;
    // Shown and paid are separate: a video skipped at once counts as shown but pays nothing, while
    // one that fails to play never counts as shown even with both sources ready.
    const Case cases[] = {
        {true, false, O::WatchToEnd, true, 1},   {false, true, O::WatchToEnd, true, 1},  // the other source
        {false, false, O::WatchToEnd, false, 0}, {true, true, O::FailToPlay, false, 0},
        {true, false, O::SkipAtOnce, true, 0},
    };
    for (const Case& c : cases) {
        dispatched.clear();
        ads->rewardedVideoReady = c.first;
        ads->otherSourceRewardedReady = c.other;
        ads->rewardedOutcome = c.outcome;
        ads->ShowRewardedVideo();
        EXPECT_EQ(ads->count(AdFormat::RewardedVideo, Change::Shown) > 0, c.shown);
        wait(6);
        EXPECT_EQ(dispatched.size(), c.paid);
        EXPECT_EQ(ads->fullScreenAd(), AdFormat::None);
        // Without this, a Shown record from an earlier case would break the cases that expect
        // none.
        ads->clearRecords();
    }
}

TEST_F(AdServiceTest, RequestsWhileAFullScreenAdIsUpAreIgnored) {
    ads->ShowVideoAd();
    ads->ShowRewardedVideo();
    ads->ShowInterstitialAd2();
    EXPECT_EQ(ads->fullScreenAd(), AdFormat::Video);
    wait(6);
    // The running plain video must not take on the refused request's reward.
    EXPECT_TRUE(dispatched.empty());
    EXPECT_EQ(ads->count(AdFormat::RewardedVideo, Change::Busy), 1);
    EXPECT_EQ(ads->count(AdFormat::Interstitial, Change::Busy), 1);
}

TEST_F(AdServiceTest, NoDispatchSetIsReportedNotFatal) {
    AdService::setRewardDispatch(nullptr);
    ads->ShowRewardedVideo();
    // Ends the video without waiting. The grant is counted even though nobody receives it.
    ads->finishRewardedVideo();
    EXPECT_EQ(ads->rewardsGranted(), 1);
    EXPECT_TRUE(Log::contains("no reward dispatch")) << test::logText();
}

}  // namespace
}  // namespace kw
