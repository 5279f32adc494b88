/*
 * Checks what a finished level pays, shows and unlocks: coins for kills and head shots, the
 * rolling total, the doubled reward, the skipped level and the random gun. The panel pays as it
 * opens and rolls its total over the frames that follow, so a doubling or a video comes after the
 * panel has been opened. Results are read from the stored settings and the panel texts. Tables of
 * scene cases build a new world for each row, which keeps the stored values of one row out of the
 * next.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "mission/level_results.h"
#include "mission_scene.h"
#include "platform/services/haptics.h"
#include "progression/saved_state.h"

namespace kw {
namespace {

using test::MissionSceneOptions;
constexpr float kFrame = test::MissionWorld::kFrame;

class LevelResultsTest : public ::testing::Test {
  protected:
    /// A level played to its end with these counts; the panels then open by themselves.
    void play(int32_t kills, int32_t headShots, const MissionSceneOptions& options = {}) {
        // Counts go straight into the statics once play has started, with no kill behind them, so
        // no completion is scheduled and each test opens the panel or grants the reward itself.
        world.load(options);
        world.startPlaying();
        GameManger::Enemy_killed = kills;
        GameManger::headShot = headShots;
    }
    int32_t cash() { return world.settings().getInt(keys::kCash, 0); }
    /// Leaves the interstitial of a result panel behind (it runs on real time).
    void closeInterstitial() { world.stepSeconds(3.0f, kFrame); }

    test::MissionWorld world;
};

TEST(RewardFormulaTest, PricesTimesCountsHeldWithinThirtyTwoBits) {
    struct Case {
        int32_t killPrice, kills, headShotPrice, headShots;
        LevelReward reward;
    };
    // 10 x 7 = 70 and 25 x 2 = 50 make 120. In the last two rows the limit is INT32_MAX: first a
    // product passes it, then two products fit but their sum of 2,500,000,000 does not.
    const Case cases[] = {
        {10, 7, 25, 2, {70, 50, 120}},
        {10, 3, 25, 0, {30, 0, 30}},
        {10, 0, 25, 0, {0, 0, 0}},
        {INT32_MAX, 2, 1, 1, {INT32_MAX, 1, INT32_MAX}},
        {1'500'000'000, 1, 1'000'000'000, 1, {1'500'000'000, 1'000'000'000, INT32_MAX}},
    };
    for (const Case& c : cases) {
        const LevelReward r = levelReward(c.killPrice, c.kills, c.headShotPrice, c.headShots);
        EXPECT_EQ(r.killCoins, c.reward.killCoins);
        EXPECT_EQ(r.headShotCoins, c.reward.headShotCoins);
        EXPECT_EQ(r.total, c.reward.total);
    }
}

TEST(RewardFormulaTest, TheCountUpRunsFromAHundredBelowAndTruncatesTowardZero) {
    // Arguments are total, elapsed and duration: the value is total - 100 + 100 x elapsed /
    // duration, so halfway to 120 it is 20 + 50 = 70.
    EXPECT_EQ(countUpValue(120, 0.0f, 2.0f), 20);
    EXPECT_EQ(countUpValue(120, 1.0f, 2.0f), 70);
    EXPECT_EQ(countUpValue(30, 0.0f, 2.0f), -70);
    EXPECT_EQ(countUpValue(30, 0.01f, 2.0f), -69);  // -69.5
    EXPECT_EQ(countUpValue(0, 1.99f, 2.0f), 0);     // -0.5
    EXPECT_EQ(countUpValue(0, 2.0f, 2.0f), 0);
    // Starting a hundred below the lowest integer would overflow; the value is held at the bottom
    // instead.
    EXPECT_EQ(countUpValue(INT32_MIN, 0.0f, 2.0f), INT32_MIN);
}

TEST_F(LevelResultsTest, TheCompletePanelShowsThePayAndRollsTheTotalUpOverTwoSeconds) {
    struct Case {
        int32_t kills, headShots;
        const char* killCoins;
        const char* headShotCoins;
        int32_t total;
    };
    const Case cases[] = {{7, 2, "70", "50", 120}, {3, 0, "30", "0", 30}, {0, 0, "0", "0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        test::MissionWorld w;
        w.settings().setInt(keys::kCash, 1000);
        w.load();
        w.startPlaying();
        GameManger::Enemy_killed = c.kills;
        GameManger::headShot = c.headShots;
        GameManger& gm = w.gm();
        gm.ActiveatelevelCompletePanel();
        EXPECT_TRUE(gm.levelCompletePanel->activeSelf());
        EXPECT_EQ(gm.enmeis_kill_coins_txt->text(), c.killCoins);
        EXPECT_EQ(gm.headshot_cions_txt->text(), c.headShotCoins);
        EXPECT_EQ(w.settings().getInt(keys::kCash, 0), 1000 + c.total);  // paid as the panel opens
        // Taken before any frame runs, so that the opening value, total - 100, is part of the
        // record; with nothing earned it is -100.
        std::vector<int> shown{std::stoi(gm.total_coins_txt->text())};
        float t = 0.0f;
        // The roll ends by setting the time scale to 0, which is the exit here; the 5 s bound ends
        // the loop if that never comes.
        while (w.time().timeScale() > 0.0f && t < 5.0f) {
            w.step(kFrame);
            t += kFrame;
            shown.push_back(std::stoi(gm.total_coins_txt->text()));
        }
        EXPECT_EQ(shown.front(), c.total - 100);
        EXPECT_EQ(shown.back(), c.total);
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
        EXPECT_NEAR(t, 2.0f, 2 * kFrame);  // the level freezes once the total is up
    }
}

TEST_F(LevelResultsTest, OnlyCompletingTheHighestOpenLevelOpensTheNextOne) {
    struct Case {
        int32_t current, unlock, unlockAfter;
    };
    for (const Case& c : {Case{4, 4, 5}, Case{2, 5, 5}, Case{0, 0, 1}}) {
        SCOPED_TRACE(c.current);
        test::MissionWorld w;
        w.settings().setInt(keys::kCurrentLevel, c.current);
        w.settings().setInt(keys::kUnlockLevel, c.unlock);
        MissionSceneOptions options;
        // Six levels keep a stored 4 inside the list; past its end the stored level would fall
        // back to level 0 and the first case would test something else.
        options.levelCount = 6;
        w.load(options);
        w.gm().ActiveatelevelCompletePanel();
        EXPECT_EQ(w.settings().getInt(keys::kUnlockLevel, -1), c.unlockAfter);
        EXPECT_EQ(w.settings().getInt(keys::kCurrentLevel, -1), c.current);
    }
}

TEST_F(LevelResultsTest, AFailedLevelPaysForItsKillsShowsItsTotalAndUnlocksNothing) {
    struct Case {
        int32_t vibration;  // -1: never set
        int pulses;
    };
    for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{1, 1}}) {
        SCOPED_TRACE(c.vibration);
        test::MissionWorld w;
        if (c.vibration >= 0) w.settings().setInt(keys::kVibration, c.vibration);
        w.settings().setInt(keys::kUnlockLevel, 0);
        w.load();
        w.startPlaying();
        // These kills also schedule the completion, but no frame runs before the fail panel is
        // opened, so 3 x 10 = 30 is paid once.
        for (size_t i = 0; i < 3; ++i) w.scene().kill(i);
        w.gm().ActivateLevelFailPanelAndStats();
        GameManger& gm = w.gm();
        EXPECT_EQ(w.settings().getInt(keys::kCash, 0), 30);
        EXPECT_EQ(gm.F_enmeis_kill_txt->text(), "3");
        EXPECT_EQ(gm.F_total_coins_txt->text(), "30");
        EXPECT_EQ(w.settings().getInt(keys::kUnlockLevel, -1), 0);
        EXPECT_EQ(w.time().timeScale(), 0.0f);
        EXPECT_FALSE(gm.crosHair->activeSelf());
        EXPECT_EQ(w.system<Haptics>().count(HapticPattern::Failure), c.pulses);
    }
}

TEST_F(LevelResultsTest, EachDoubleRewardVideoWatchedPaysTheTotalOnceMore) {
    play(7, 2);
    GameManger& gm = world.gm();
    LocalAdService& ads = *world.scene().ads;
    gm.ActiveatelevelCompletePanel();
    closeInterstitial();
    for (int video = 0; video < 2; ++video) {
        ads.clearRecords();
        gm.WathcVideoToDoubleTheRewared();
        EXPECT_EQ(ads.Option, 2);
        EXPECT_EQ(ads.calls(), (std::vector<std::string>{"HideRectBannerAd", "ShowRewardedVideo"}));
        ads.finishRewardedVideo();
    }
    // The panel pays 120 and each of the two videos 120 more. The text shows twice the level's
    // total, not a running sum, so it stays at 240 after the second video.
    EXPECT_EQ(world.settings().getInt(keys::kCash, 0), 3 * 120);
    EXPECT_EQ(gm.total_coins_txt->text(), "240");

    // A video that is skipped pays nothing.
    gm.WathcVideoToDoubleTheRewared();
    ads.skip();
    EXPECT_EQ(world.settings().getInt(keys::kCash, 0), 3 * 120);
}

TEST_F(LevelResultsTest, ADoubleRewardDuringTheCountUpIsNotOverwrittenByIt) {
    play(7, 2);
    GameManger& gm = world.gm();
    gm.ActiveatelevelCompletePanel();
    world.step(10, kFrame);
    gm.DoubleReward();
    // Runs past the rest of the 2 s roll: its later frames must leave the 240 alone yet still
    // freeze the level at the end.
    world.stepSeconds(3.0f, kFrame);
    EXPECT_EQ(gm.total_coins_txt->text(), "240");
    EXPECT_EQ(world.time().timeScale(), 0.0f);
}

TEST_F(LevelResultsTest, SkipUnlocksAndSelectsTheNextLevelOnlyFromTheHighestOpenOne) {
    struct Case {
        const char* what;
        int32_t current, unlock;
        int32_t currentAfter, unlockAfter;
    };
    const Case cases[] = {
        {"the highest open level", 1, 1, 2, 2},
        {"an earlier level", 0, 2, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MissionWorld w;
        w.settings().setInt(keys::kCurrentLevel, c.current);
        w.settings().setInt(keys::kUnlockLevel, c.unlock);
        w.load();
        w.startPlaying();
        w.scene().player->ApplyDamage(500.0f);
        // Long enough for the failed panel to open after the death; that panel freezes time, which
        // the skip has to undo.
        w.stepSeconds(4.5f, kFrame);
        w.stepSeconds(3.0f, kFrame);  // the failed panel's interstitial closes
        LocalAdService& ads = *w.scene().ads;
        w.gm().Skip_level();
        EXPECT_EQ(ads.Option, 3);
        ads.finishRewardedVideo();
        // The reward runs when the video finishes. From the highest open level both numbers go
        // from 1 to 2; from level 0 with level 2 open neither moves and the same level restarts.
        EXPECT_EQ(w.settings().getInt(keys::kCurrentLevel, -1), c.currentAfter);
        EXPECT_EQ(w.settings().getInt(keys::kUnlockLevel, -1), c.unlockAfter);
        EXPECT_EQ(w.time().timeScale(), 1.0f);
        w.step(3, kFrame);  // the gameplay scene restarts
        // The restart replaces the scene, so the new controller is reached through the static
        // pointer and not through anything held from before.
        ASSERT_NE(GameManger::instance.get(), nullptr);
        EXPECT_EQ(GameManger::instance->levelNum, c.currentAfter);
        EXPECT_FALSE(GameManger::instance->LevelFailedPanel->activeSelf());
    }
}

TEST_F(LevelResultsTest, WithoutAnAdvertisingServiceTheVideoButtonsPayAndSkipNothing) {
    MissionSceneOptions options;
    options.advertising = false;
    play(7, 2, options);
    GameManger& gm = world.gm();
    gm.ActiveatelevelCompletePanel();
    AudioSource& clicks = *world.scene().sound->aSourceButtonClick;
    const int clicksBefore = clicks.oneShotsPlaying();
    gm.WathcVideoToDoubleTheRewared();
    gm.Skip_level();
    EXPECT_EQ(clicks.oneShotsPlaying(), clicksBefore + 1);  // the skip button's click
    world.step(3, kFrame);
    EXPECT_EQ(world.settings().getInt(keys::kCash, 0), 120);
    EXPECT_EQ(world.settings().getInt(keys::kCurrentLevel, 0), 0);
    EXPECT_EQ(world.activeSceneIndex(), 2);
}

TEST_F(LevelResultsTest, ABalanceNearTheTopIsHeldThereInsteadOfWrapping) {
    world.settings().setInt(keys::kCash, INT32_MAX - 10);
    play(7, 2);
    world.gm().ActiveatelevelCompletePanel();
    world.gm().DoubleReward();
    EXPECT_EQ(world.settings().getInt(keys::kCash, 0), INT32_MAX);
}

TEST_F(LevelResultsTest, TheDoubledTotalShownIsHeldAtTheTopLikeTheBalance) {
    MissionSceneOptions options;
    options.killPrice = 1'500'000'000;
    play(1, 0, options);
    GameManger& gm = world.gm();
    gm.ActiveatelevelCompletePanel();
    // 1,500,000,000 fits, twice that does not; both the text and the balance, which starts empty,
    // stop at INT32_MAX.
    gm.DoubleReward();
    EXPECT_EQ(gm.total_coins_txt->text(), std::to_string(INT32_MAX));
    EXPECT_EQ(cash(), INT32_MAX);
}

TEST_F(LevelResultsTest, ARandomGunRewardOwnsTheWeaponOfASlotFromThreeToSix) {
    play(0, 0);
    world.gm().RandomGunReward();
    int owned = 0;
    // The scan reaches past both ends of the permitted range 1 to 4, so a weapon outside it would
    // be found. A slot is the weapon number plus 2.
    for (int weapon = 0; weapon < 8; ++weapon) {
        const bool unlocked =
            world.settings().getString(numberedKey(NumberedKey::Weapon, weapon), "") == keys::kUnlocked;
        owned += unlocked;
        if (unlocked) {
            EXPECT_TRUE(weapon >= 1 && weapon <= 4) << weapon;
        }
    }
    EXPECT_EQ(owned, 1);
}

TEST_F(LevelResultsTest, RandomGunRewardsOverManySeedsCoverSlotsThreeToSixAndNothingElse) {
    play(0, 0);
    std::set<int> drawn;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        world.random().setSeed(seed);
        // Without this reset a weapon from an earlier seed would still be owned and the count of
        // one would fail.
        for (int weapon = 0; weapon < 8; ++weapon)
            world.settings().deleteKey(numberedKey(NumberedKey::Weapon, weapon));
        world.gm().RandomGunReward();
        int owned = 0;
        for (int weapon = 0; weapon < 8; ++weapon)
            if (world.settings().getString(numberedKey(NumberedKey::Weapon, weapon), "") == keys::kUnlocked) {
                ++owned;
                drawn.insert(weapon + 2);  // the inventory slot of that weapon
            }
        EXPECT_EQ(owned, 1) << "seed " << seed;
    }
    EXPECT_EQ(drawn, (std::set<int>{3, 4, 5, 6}));
}

}  // namespace
}  // namespace kw
