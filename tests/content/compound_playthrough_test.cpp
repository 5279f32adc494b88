/*
 * Plays the compound level headless to both of its endings. The winning run skips the landing,
 * starts the mission, hunts the guards down, compares the panel with the stored coins and goes on
 * into the second level. The losing run stands still until the player dies, then follows the
 * failed panel back to the menu. Each tap needs the panel the step before it brought up, so the
 * taps are asserted and a missing button ends the test there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "compound_play.h"
#include "platform/engine/world.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/held_weapon.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/text.h"
#include "progression/saved_state.h"

namespace kw {
namespace {

using test::CompoundPlay;

TEST(CompoundPlaythrough, ClearingTheCompoundShowsTheCompletePanelAndPaysTheCoins) {
    CompoundPlay play;
    ASSERT_TRUE(play.tap("SkipLanding"));
    play.frames(2);
    EXPECT_TRUE(play.active("instructionPanel"));
    EXPECT_FALSE(play.rig.gameplayActive()) << "the pointer is free for the briefing's button";
    ASSERT_TRUE(play.tap("StartMission"));
    play.frames(2);
    EXPECT_TRUE(play.rig.gameplayActive());
    const int32_t target = GameManger::TotalEnemyTobeKilled;
    ASSERT_EQ(target, 5);
    EXPECT_EQ(play.gm().enemyKilled->text(), "0/5");
    // False means the player died first. Running out of the 90 seconds also returns true, so it is
    // the "5/5" below that catches a hunt that was merely too slow.
    ASSERT_TRUE(play.huntGuards(90.0f))
        << "kills " << GameManger::Enemy_killed << ", hit points " << play.player().hitPoints << ", at "
        << play.world.time().time() << " s\n"
        << test::logText();
    play.rig.releaseAll(InputSource::Script);
    EXPECT_EQ(play.gm().enemyKilled->text(), "5/5");
    EXPECT_TRUE(play.until([&] { return play.active("levelCompletePanel"); }, 8.0f));
    play.seconds(2.5f);  // the total counts up
    const int32_t kills = GameManger::Enemy_killed, heads = GameManger::headShot;
    // A kill pays 50 and a head shot 25 on top: 5 kills with 3 head shots make 250 + 75 = 325. The
    // head shots vary with the fight, so the total is worked out from the counters.
    const int32_t total = 50 * kills + 25 * heads;
    EXPECT_EQ(kills, 5);
    EXPECT_GT(heads, 0) << "aimed at the head";
    EXPECT_EQ(play.gm().total_coins_txt->text(), std::to_string(total));
    EXPECT_EQ(play.world.settings().getInt(keys::kCash, 0), total);
    EXPECT_EQ(play.world.settings().getInt(keys::kUnlockLevel, 0), 1);
    EXPECT_FALSE(play.player().dead());

    // On to the next level: its objectives, then the scene again with the second level's guards.
    ASSERT_TRUE(play.tap("NextLevelButton"));
    play.frames(2);
    ASSERT_TRUE(play.active("missionObjectivePanel"));
    EXPECT_FALSE(play.active("levelCompletePanel")) << "the objectives take its place";
    EXPECT_EQ(play.world.find("PrimaryObjective")->getComponent<Text>()->text(), "Eliminate all 7 guards");
    ASSERT_TRUE(play.tap("ObjectivesContinue"));
    // The instance belongs to the condition because gm() dereferences it right afterwards.
    EXPECT_TRUE(play.until([&] { return play.active("LandingCutScene") && GameManger::instance; }, 5.0f));
    play.frames(2);
    EXPECT_EQ(play.world.activeSceneIndex(), CompoundPlay::kLevelScene);
    // levelNum counts from zero, so the second level is 1 here while its label reads "2".
    EXPECT_EQ(play.gm().levelNum, 1);
    EXPECT_EQ(GameManger::TotalEnemyTobeKilled, 7);
    EXPECT_EQ(play.gm().levelNumberText->text(), "2");
}

TEST(CompoundPlaythrough, StandingInTheOpenGetsThePlayerKilledAndShowsTheFailedPanel) {
    CompoundPlay play;
    play.startMission();
    EXPECT_TRUE(play.until([&] { return play.player().dead(); }, 60.0f));
    EXPECT_TRUE(play.active("missionFailTextObj"));
    EXPECT_TRUE(play.active("DeathCamLens"));
    ASSERT_TRUE(play.active("FallenPlayer"));
    EXPECT_NEAR(play.world.find("FallenPlayer")->transform().position().y, 0.0f, 0.05f) << "on the ground";
    EXPECT_TRUE(play.until([&] { return play.active("LevelFailedPanel"); }, 5.0f));
    EXPECT_EQ(play.gm().F_enmeis_kill_txt->text(), "0");
    EXPECT_EQ(play.gm().F_total_coins_txt->text(), "0");
    // The game stands still from here on. Later waits still end, because until() counts its limit
    // in fixed frame lengths and not in world time.
    EXPECT_EQ(play.world.time().timeScale(), 0.0f);
    EXPECT_EQ(play.world.settings().getInt(keys::kCash, 0), 0);
    EXPECT_FALSE(play.active("GamePlayPanel")) << "the panel's buttons take the pointer";
    // Home is the scene before the level: the menu. (The failed panel's interstitial closes first.)
    ASSERT_TRUE(play.until([&] { return play.tap("FailedHomeButton"); }, 5.0f));
    EXPECT_TRUE(
        play.until([&] { return play.world.activeSceneIndex() == CompoundPlay::kLevelScene - 1; }, 5.0f));
    EXPECT_EQ(play.world.activeSceneName(), "MainMenu");
}

}  // namespace
}  // namespace kw
