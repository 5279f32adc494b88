/*
 * Checks which advertising calls each placement makes and which rewards a finished video grants. A
 * placement component calls the local ad service, which records the calls; a rewarded video
 * watched to its end is turned into a reward by the code in the service's Option. The reward
 * targets are shared by the whole program, so the fixture points them at a list before each test
 * and clears them afterwards. The tests also cover copies brought by later scenes and a world
 * without a service.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/ad_placements.h"
#include "platform/services/local_ad_service.h"
#include "support/test_world.h"

namespace kw {
namespace {

// Global because the reward targets take plain callbacks here that capture nothing; SetUp empties
// it for each test.
std::vector<std::string> g_rewards;

class AdPlacementsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_rewards.clear();
        RewardTargets::earnedCoins = [] { g_rewards.push_back("coins"); };
        RewardTargets::doubleReward = [] { g_rewards.push_back("double"); };
        RewardTargets::skipLevel = [] { g_rewards.push_back("skip"); };
    }
    void TearDown() override {
        // The targets outlive the fixture, so without this a later test could still write into the
        // list.
        RewardTargets::earnedCoins = RewardTargets::doubleReward = RewardTargets::skipLevel = nullptr;
    }

    /// The persistent pair the first scene brings: the service and the placement component.
    void addServices(World& w) {
        // Both components are created before the hold ends at the closing brace, so neither
        // depends on which was added first. Each call also overwrites ads and placements, so after
        // a second scene they point at the newest copies, not at the ones that stay.
        World::LifecycleHold hold(w);
        ads = &w.createObject("AdService").addComponent<LocalAdService>();
        placements = &w.createObject("ADCalling").addComponent<ADCalling>();
    }

    test::TestWorld world;
    LocalAdService* ads = nullptr;
    ADCalling* placements = nullptr;
};

TEST_F(AdPlacementsTest, ACompletedRewardedVideoGrantsTheRewardItsCodeAsksFor) {
    addServices(world);
    world.step(1, 0.02f);
    struct Case {
        int32_t option;
        std::vector<std::string> granted;
    };
    // Codes 1 to 3 each grant one reward. 0, 4 and -1 are the values just outside or further off,
    // and must grant nothing rather than fall back to some reward.
    const Case cases[] = {{1, {"coins"}}, {2, {"double"}}, {3, {"skip"}}, {0, {}}, {4, {}}, {-1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        g_rewards.clear();
        // Set before the video starts, as the button that asks for it would do.
        ads->Option = c.option;
        ads->ShowRewardedVideo();
        ads->finishRewardedVideo();
        EXPECT_EQ(g_rewards, c.granted);
        EXPECT_EQ(ads->Option, c.option);  // kept after the dispatch
    }
}

TEST_F(AdPlacementsTest, OnlyARewardedVideoWatchedToTheEndRewards) {
    addServices(world);
    world.step(1, 0.02f);
    ads->Option = kRewardDoubleLevel;
    ads->ShowRewardedVideo();
    // Closing the video early must grant nothing. The second video runs with the same code, which
    // is not set again, and grants once.
    ads->skip();
    EXPECT_TRUE(g_rewards.empty());
    ads->ShowRewardedVideo();
    ads->finishRewardedVideo();
    EXPECT_EQ(g_rewards, (std::vector<std::string>{"double"}));
    // The pause panel's video and a result panel's interstitial video never reward, though the last
    // rewarded request's code is still stored.
    placements->GamePausePanel();
    // Long enough for the pause video to close by itself, so that the next placement does not meet
    // an ad still on screen.
    world.stepSeconds(6.0f, 0.1f);
    // With no interstitial ready, the win panel goes to a video instead, the case that could be
    // mistaken for a rewarded one.
    ads->interstitialLoaded = false;
    placements->GameWinPanel();
    world.stepSeconds(6.0f, 0.1f);
    EXPECT_EQ(g_rewards, (std::vector<std::string>{"double"}));
}

TEST_F(AdPlacementsTest, EachPlacementMakesItsAdCallsInOrder) {
    addServices(world);
    world.step(1, 0.02f);
    struct Case {
        const char* placement;
        void (*call)(ADCalling&);
        std::vector<std::string> calls;
    };
    const std::vector<std::string> panel = {"HideBannerAd", "ShowInterstitialAd2", "ShowRectBannerAd"};
    const Case cases[] = {
        {"SettingPanel", [](ADCalling& a) { a.SettingPanel(); }, panel},
        {"GameWinPanel", [](ADCalling& a) { a.GameWinPanel(); }, panel},
        {"GameFailPanel", [](ADCalling& a) { a.GameFailPanel(); }, panel},
        {"GamePausePanel", [](ADCalling& a) { a.GamePausePanel(); }, {"ShowVideoAd", "ShowRectBannerAd"}},
        {"ExitPanel", [](ADCalling& a) { a.ExitPanel(); }, {"ShowRectBannerAd"}},
        {"MenuBack", [](ADCalling& a) { a.MenuBack(); }, {"HideRectBannerAd"}},
        {"Resume", [](ADCalling& a) { a.Resume(); }, {"HideRectBannerAd"}},
        {"Home", [](ADCalling& a) { a.Home(); }, {"HideRectBannerAd"}},
        {"MainPanel", [](ADCalling& a) { a.MainPanel(); }, {}},
        {"ModePanel", [](ADCalling& a) { a.ModePanel(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        world.stepSeconds(6.0f, 0.1f);  // let any full-screen ad close
        // Cleared after the wait, so the list compared below holds this placement's calls alone.
        ads->clearRecords();
        c.call(*placements);
        EXPECT_EQ(ads->calls(), c.calls);
    }
}

TEST_F(AdPlacementsTest, ThePlacementComponentPersistsAndLaterCopiesGo) {
    // Both scenes bring the same pair, as happens when a scene with its own services is entered
    // while the first pair persists.
    world.setSceneList(
        {{"intro", [this](World& w) { addServices(w); }}, {"menu", [this](World& w) { addServices(w); }}});
    world.loadSceneNow(0);
    world.step(1, 0.02f);
    // Taken from the registered instance, because the second load points the fixture's own member
    // at a copy that removes itself.
    ADCalling* first = ADCalling::_instance.get();
    ASSERT_NE(first, nullptr);
    world.loadSceneNow(1);  // brings its own copies, which remove themselves
    world.step(1, 0.02f);
    EXPECT_EQ(ADCalling::_instance.get(), first);
    EXPECT_EQ(ADCalling::Instance(world), first);
    EXPECT_EQ(world.findObjectsOfType<ADCalling>().size(), 1u);
    EXPECT_EQ(world.findObjectsOfType<AdService>().size(), 1u);
}

TEST_F(AdPlacementsTest, InstanceFindsAnUnregisteredComponentAndNothingWhenThereIsNone) {
    EXPECT_EQ(ADCalling::Instance(world), nullptr);
    ADCalling* found = nullptr;
    {
        World::LifecycleHold hold(world);
        GameObject& o = world.createObject("Placements");
        // Switched off while the hold lasts, so the component is never woken before the lookup.
        o.setActive(false);  // never woken, so never registered
        found = &o.addComponent<ADCalling>();
    }
    EXPECT_EQ(ADCalling::Instance(world), found);
    // The object was not made persistent above, so it is the lookup that did it.
    EXPECT_TRUE(found->gameObject().persistent());
}

TEST_F(AdPlacementsTest, WithoutAnAdvertisingServiceNothingIsShownOrGranted) {
    ADCalling& alone = world.spawn<ADCalling>("ADCalling");
    world.step(1, 0.02f);
    alone.GameWinPanel();
    alone.GamePausePanel();
    alone.Home();
    // Called directly, as a finished video would, to show that it copes with there being no
    // service to read a code from.
    OnRewardedVideoComplete();
    EXPECT_TRUE(g_rewards.empty());
    EXPECT_EQ(ADCalling::Instance(world), &alone);  // still there for when a service comes

    // A service that arrives later starts clean: nothing asked before it existed reaches it, and a
    // rewarded video no button asked for grants nothing.
    LocalAdService& late = world.spawn<LocalAdService>("AdService");
    world.step(1, 0.02f);
    EXPECT_TRUE(late.calls().empty());
    EXPECT_EQ(late.fullScreenAd(), AdFormat::None);
    EXPECT_FALSE(late.rectBannerShown());
    // Option is left as the service was created, so finishing the video finds no reward to grant.
    late.ShowRewardedVideo();
    late.finishRewardedVideo();
    EXPECT_TRUE(g_rewards.empty());
    alone.GamePausePanel();  // the placements use it from now on
    // The records were not cleared, so the rewarded video from above comes first, followed by the
    // two calls of the pause panel.
    EXPECT_EQ(late.calls(),
              (std::vector<std::string>{"ShowRewardedVideo", "ShowVideoAd", "ShowRectBannerAd"}));
}

// The number is appended without a separator or padding: level 2 gives "level2", 14 gives
// "level14", and 0 is still written out.
TEST(LevelEventsTest, TheLevelNumberFollowsTheEventNameDirectly) {
    EXPECT_EQ(levelEventName(kLevelStartedEvent, 2), "user_has_started_level2");
    EXPECT_EQ(levelEventName(kLevelCompletedEvent, 0), "user_has_completed_level0");
    EXPECT_EQ(levelEventName(kLevelFailedEvent, 14), "user_has_failed_level14");
}

}  // namespace
}  // namespace kw
