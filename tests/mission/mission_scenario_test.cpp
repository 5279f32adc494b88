// Whole levels played headless through the real components: the controller, the enemies' own death
// path, the sound controller, the head-shot badge, the player, the advertising service.
#include <gtest/gtest.h>

#include "mission_scene.h"
#include "platform/engine/clock.h"
#include "progression/saved_state.h"
#include "support/test_world.h"

namespace kw {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Brings level index 1 to the point where play has begun, so each test starts with the player
// active and no kills.
class MissionScenarioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::resetMissionStatics();
        SettingsStore& store = world.settings();
        // Level indices count from zero: 1 is shown to the player as "2", while the logged events
        // carry the stored 1. The settings are written before the load so that the scene starts
        // from them.
        store.setInt(keys::kCurrentLevel, 1);
        store.setInt(keys::kUnlockLevel, 1);
        store.setInt(keys::kEquipedWeapon, 2);
        store.setInt(keys::kCash, 500);
        test::useMissionScenes(world, test::MissionSceneOptions{});
        world.loadSceneNow(2);
        world.step(kFrame);
        s = test::MissionScene::find(world);
        ASSERT_NE(s.gm, nullptr);
        // Three levels of three enemies make nine in the scene; finding 3 shows that only the
        // current level has been switched on.
        ASSERT_EQ(s.enemies.size(), 3u);
        // The level starts, the landing ends, the player reads the instructions and closes them.
        s.gm->FirstLevelStartSetting(false);
        s.gm->Player_instructions(s.gm->levelNum);
        s.gm->hidePlayer_InstructiondPanel();
        world.step(2, kFrame);
    }
    std::string text(const Required<Text>& t) const { return t->text(); }

    test::TestWorld world;
    test::MissionScene s;
};

TEST_F(MissionScenarioTest, ThreeEnemiesKilledThroughTheirOwnDeathCompleteTheLevelAndPay) {
    GameManger& gm = *s.gm;
    EXPECT_EQ(text(gm.levelNumberText), "2");
    EXPECT_EQ(text(gm.enemyKilled), "0/3");
    EXPECT_EQ(gm.currentWeapon, 4);
    EXPECT_TRUE(gm.Mainplayer->activeSelf());
    EXPECT_FLOAT_EQ(s.sound->AS_BG_music->volume, 0.1f);  // music stays under the action in a level
    EXPECT_TRUE(s.sound->AS_BG_music->isPlaying());
    EXPECT_EQ(s.ads->calls().front(), "HideRectBannerAd");
    EXPECT_EQ(s.ads->calls().at(1), "LogEvent:user_has_started_level1");

    // Enemy 0 dies of two head hits (two head shots), the others of body hits.
    s.head(0).Damage(30.0f, 10.0f, axes::forward);
    // The head box doubles 30 to 60, so the first hit leaves 40 of 100 health and this one kills.
    // Both count as head shots, though only one enemy dies.
    s.head(0).Damage(30.0f, 10.0f, axes::forward);
    EXPECT_EQ(text(gm.enemyKilled), "1/3");
    s.kill(1);
    EXPECT_EQ(text(gm.enemyKilled), "2/3");
    world.step(30, kFrame);
    s.kill(2);
    EXPECT_EQ(text(gm.enemyKilled), "3/3");
    EXPECT_EQ(GameManger::Enemy_killed, 3);
    EXPECT_EQ(GameManger::headShot, 2);
    EXPECT_FALSE(gm.crosHair->activeSelf());
    EXPECT_FALSE(gm.GamePlayPanel->activeSelf());
    EXPECT_FALSE(s.sound->AS_BG_music->isPlaying());

    // The 10 s limit ends the wait if the caption never shows; the result would then be about 10
    // and fail the check on the delay.
    const float caption = test::stepUntil(
        world, [&] { return gm.missioncompleteTextObj->activeSelf(); }, 10.0f);
    EXPECT_NEAR(caption, 3.0f, 2 * kFrame);
    // Measured from the caption, so the panel comes about 6 s after the last kill.
    const float panel = test::stepUntil(
        world, [&] { return gm.levelCompletePanel->activeSelf(); }, 10.0f);
    EXPECT_NEAR(panel, 3.0f, 2 * kFrame);

    EXPECT_EQ(text(gm.enmeis_kill_txt), "3");
    EXPECT_EQ(text(gm.enmeis_kill_coins_txt), "30");
    EXPECT_EQ(text(gm.headshot_txt), "2");
    EXPECT_EQ(text(gm.headshot_cions_txt), "50");
    // 3 kills at 10 plus 2 head shots at 25 give 30 + 50 = 80, which raises the stored cash from
    // 500 to 580.
    EXPECT_EQ(gm.totalCoins, 80);
    EXPECT_EQ(world.settings().getInt(keys::kCash, 0), 580);
    EXPECT_EQ(world.settings().getInt(keys::kUnlockLevel, 0), 2);
    EXPECT_TRUE(s.sound->aSourceEndPanelSound->isPlaying());
    EXPECT_EQ(s.ads->calls().back(), "LogEvent:user_has_completed_level1");

    // The total rolls up over 2 s of game time, then the level freezes behind the panel.
    world.stepSeconds(2.1f, kFrame);
    EXPECT_EQ(text(gm.total_coins_txt), "80");
    EXPECT_EQ(world.time().timeScale(), 0.0f);
}

TEST_F(MissionScenarioTest, ThePlayersDeathFailsTheSameLevelAndPaysForTheKillsSoFar) {
    GameManger& gm = *s.gm;
    s.kill(0);
    world.step(10, kFrame);
    s.player->ApplyDamage(60.0f);
    EXPECT_EQ(gm.health_bar->value(), 40.0f);
    // The first 60 left 40 of 100, so a second 60 is more than enough and takes the player down.
    s.player->ApplyDamage(60.0f);
    EXPECT_TRUE(s.player->dead());
    EXPECT_TRUE(gm.missionFailTextObj->activeSelf());
    EXPECT_TRUE(gm.DeathCam->activeSelf());
    EXPECT_FALSE(gm.inventory().parentObject().activeSelf());
    EXPECT_EQ(gm.DeathCam->transform().position(), s.player->transform().position());

    const float panel = test::stepUntil(
        world, [&] { return gm.LevelFailedPanel->activeSelf(); }, 10.0f);
    EXPECT_NEAR(panel, 4.0f, 2 * kFrame);
    // Time has already stopped when this panel shows, whereas the completion panel lets its total
    // roll up first.
    EXPECT_EQ(world.time().timeScale(), 0.0f);
    EXPECT_EQ(text(gm.F_enmeis_kill_txt), "1");
    EXPECT_EQ(text(gm.F_enmeis_kill_coins_txt), "10");
    EXPECT_EQ(text(gm.F_total_coins_txt), "10");
    // One body kill at 10 and no head shot: 500 + 10 = 510. The unlocked level stays at 1, since
    // failing opens nothing new.
    EXPECT_EQ(world.settings().getInt(keys::kCash, 0), 510);
    EXPECT_EQ(world.settings().getInt(keys::kUnlockLevel, 0), 1);
    EXPECT_EQ(s.ads->calls().back(), "LogEvent:user_has_failed_level1");
}

}  // namespace
}  // namespace kw
