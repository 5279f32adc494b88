/*
 * Drives a level's kill target from the first kill to completion, with scene enemies, spawned
 * enemies and kit NPCs feeding the same static totals. The mission tests load a scene, start play,
 * then kill by index or by damage and read the outcome from the counter text, the statics and the
 * completion flag. Statics outlive a world, so the one test that builds a plain world resets them
 * by hand. Loading comes before starting play, since kit NPCs join the target once they start.
 */
#include <gtest/gtest.h>

#include "mission_scene.h"
#include "platform/enemy_ai/enemy_brain.h"
#include "platform/kit/npc_controller.h"
#include "progression/saved_state.h"

namespace kw {
namespace {

using test::MissionSceneOptions;
constexpr float kFrame = test::MissionWorld::kFrame;

/// A spawner as the kill target sees it: a quota, and a record of each start. Its enemies are made by
/// the test, the way the real spawner makes them (the copy counts itself, the spawner takes that back).
class FakeSpawner : public KillTargetSpawner {
  public:
    int32_t quota = 3;
    int starts = 0;
    void awake() override { registered = this; }
    int32_t spawnQuota() const override { return quota; }
    void startSpawning() override { ++starts; }
    // Counting happens inside addComponent, so each call takes the total from 8 to 9 and back to
    // 8. Without the decrement the three enemies would be counted on top of the quota that already
    // stands for them, giving 11.
    EnemyHealth& spawnOne() {
        GameObject& e = world().createObject("Spawned");
        e.addComponent<EnemyBrain>().isCountforTotalEnemySpawner = false;
        EnemyHealth& health = e.addComponent<EnemyHealth>();
        --GameManger::TotalEnemyTobeKilled;
        return health;
    }
};

class KillTargetTest : public ::testing::Test {
  protected:
    std::string counter() { return world.gm().enemyKilled->text(); }
    // The flag reads the other way round: it is true while the level is being played and drops to
    // false once the target is reached.
    bool completing() { return !world.gm().isLevelComplete; }
    test::MissionWorld world;
};

TEST_F(KillTargetTest, ASpawnersQuotaJoinsTheTargetAtTheFirstKillAndSpawningStartsWithOneEnemyLeft) {
    MissionSceneOptions options;
    options.enemies = 5;
    world.load(options);
    FakeSpawner& spawner = world.spawn<FakeSpawner>("Spawner");
    world.startPlaying();
    test::MissionScene& s = world.scene();
    // The quota of 3 is not in the total yet; it is added with the first kill, 5 + 3 = 8.
    EXPECT_EQ(counter(), "0/5");

    s.kill(0);
    EXPECT_EQ(counter(), "1/8");
    s.kill(1);
    s.kill(2);
    EXPECT_EQ(spawner.starts, 0);
    s.kill(3);  // 4 = 8 - 3 - 1: all of the scene's own enemies but one are dead
    EXPECT_EQ(spawner.starts, 1);
    EXPECT_TRUE(Log::contains("started spawning"));

    std::vector<EnemyHealth*> spawned;
    for (int i = 0; i < 3; ++i) spawned.push_back(&spawner.spawnOne());
    EXPECT_EQ(GameManger::TotalEnemyTobeKilled, 8);
    s.kill(4);
    spawned[0]->ApplyDamage(500.0f);
    spawned[1]->ApplyDamage(500.0f);
    EXPECT_EQ(counter(), "7/8");
    EXPECT_FALSE(completing());
    spawned[2]->ApplyDamage(500.0f);
    EXPECT_EQ(counter(), "8/8");
    EXPECT_TRUE(completing());
    EXPECT_EQ(spawner.starts, 1);
}

TEST_F(KillTargetTest, PausingDuringTheCompletionDelayHoldsTheCaptionBack) {
    world.load();
    world.startPlaying();
    for (size_t i = 0; i < 3; ++i) world.scene().kill(i);
    GameManger& gm = world.gm();
    world.stepSeconds(1.0f, kFrame);
    gm.Pause();
    EXPECT_TRUE(gm.PausePanel->activeSelf());
    EXPECT_FALSE(gm.hitmarker->activeSelf());
    EXPECT_EQ(world.time().timeScale(), 0.0f);
    // One second of the 3 s delay is gone; at time scale 0 these frames add nothing to it, so 2 s
    // remain after the resume.
    world.stepSeconds(10.0f, kFrame);
    EXPECT_FALSE(gm.missioncompleteTextObj->activeSelf());
    gm.Resume();
    EXPECT_FALSE(gm.PausePanel->activeSelf());
    EXPECT_TRUE(gm.GamePlayPanel->activeSelf());
    const float caption = test::stepUntil(
        world, [&] { return gm.missioncompleteTextObj->activeSelf(); }, 5.0f);
    EXPECT_NEAR(caption, 2.0f, 2 * kFrame);
}

TEST_F(KillTargetTest, CompletionFiresOnceAndDoesNotShutOutTheFailedSequence) {
    world.load();
    world.startPlaying();
    for (size_t i = 0; i < 3; ++i) world.scene().kill(i);
    GameManger& gm = world.gm();
    gm.CheckForLevelComplete();  // one more test of a finished level schedules nothing new
    world.stepSeconds(3.1f, kFrame);
    EXPECT_TRUE(gm.missioncompleteTextObj->activeSelf());
    EXPECT_FALSE(gm.isInvoking("LevelComplete"));

    world.scene().player->ApplyDamage(1000.0f);  // a death after completion still fails the level
    EXPECT_TRUE(gm.missionFailTextObj->activeSelf());
    EXPECT_TRUE(gm.isInvoking("ActivateLevelFailPanelAndStats"));
}

TEST_F(KillTargetTest, KitNpcsJoinTheTargetWhenTheyStartAndTheirBoundDeathCanCompleteTheLevel) {
    MissionSceneOptions options;
    options.enemies = 1;
    options.kitNpcs = 2;
    world.load(options);
    world.startPlaying();
    test::MissionScene& s = world.scene();
    ASSERT_EQ(s.npcs.size(), 2u);
    EXPECT_EQ(GameManger::TotalEnemyTobeKilled, 3);
    s.kill(0);
    EXPECT_EQ(counter(), "1/3");
    s.npcs[0]->ApplyDamage(500.0f, axes::forward, Vec3(0.0f), nullptr, true, false);
    EXPECT_EQ(counter(), "2/3");
    EXPECT_TRUE(Log::contains("Enemy killed"));
    // The last death is an NPC's, so the bound death itself has to run the test against the
    // target; no enemy kill follows to do it.
    s.npcs[1]->ApplyDamage(500.0f, axes::forward, Vec3(0.0f), nullptr, true, false);
    EXPECT_EQ(counter(), "3/3");
    EXPECT_TRUE(completing());
}

TEST_F(KillTargetTest, AnUnboundNpcDeathIsCountedButOnlyTheNextEnemyKillTestsTheTarget) {
    MissionSceneOptions options;
    options.enemies = 1;
    options.kitNpcs = 1;
    options.bindNpcDeathToLevelComplete = false;
    world.load(options);
    world.startPlaying();
    test::MissionScene& s = world.scene();
    s.npcs[0]->ApplyDamage(500.0f, axes::forward, Vec3(0.0f), nullptr, true, false);
    EXPECT_EQ(GameManger::Enemy_killed, 1);
    // The static has moved but the text has not: the counter is redrawn with the test of the
    // target, which the enemy kill below triggers, and then shows both deaths at once.
    EXPECT_EQ(counter(), "0/2");
    s.kill(0);
    EXPECT_EQ(counter(), "2/2");
    EXPECT_TRUE(completing());
}

TEST_F(KillTargetTest, WithLastKillSetAKitNpcCannotDie) {
    MissionSceneOptions options;
    options.enemies = 1;
    options.kitNpcs = 1;
    world.load(options);
    world.gm().lastKill = true;
    world.startPlaying();
    NpcHealth& npc = *world.scene().npcs[0];
    npc.ApplyDamage(500.0f, axes::forward, Vec3(0.0f), nullptr, true, false);
    npc.ApplyDamage(500.0f, axes::forward, Vec3(0.0f), nullptr, true, false);
    EXPECT_EQ(GameManger::Enemy_killed, 0);
    EXPECT_FALSE(npc.dead());
    EXPECT_TRUE(npc.controller->enabled());
    // The first hit takes 100 to -400 and the second changes nothing more, so the NPC goes on
    // below zero without dying or being counted.
    EXPECT_FLOAT_EQ(npc.hitPoints, -400.0f);
    EXPECT_EQ(counter(), "0/2");
}

TEST(KillTargetRegistrationTest, EnemiesCountThemselvesAlwaysAndKitNpcsOnlyUnderAController) {
    installKillEvents();
    test::TestWorld world;
    test::resetMissionStatics();
    {
        World::LifecycleHold hold(world);
        world.createObject("Npc").addComponent<NpcController>();
        world.createObject("Enemy").addComponent<EnemyBrain>();
    }
    world.step(2, kFrame);
    // This world has no GameManger, so the one counted is the enemy; the NPC has had two frames to
    // start and adds nothing.
    EXPECT_EQ(GameManger::TotalEnemyTobeKilled, 1);
    EXPECT_TRUE(Log::contains("adding to total"));
}

}  // namespace
}  // namespace kw
