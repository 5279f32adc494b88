/*
 * Follows damage from a hit box through the shared health to the brain, and checks in which order
 * the static events for creation, death and hits fire on the way. buildEnemy sets up two hit boxes
 * below one health, so damage to either draws on the same number. The handlers are registered on
 * static lists and write into the test's own locals or fixture members. They therefore have to be
 * cleared before the next test runs, which the fixture does in its teardown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/enemy_ai/enemy_brain.h"
#include "platform/enemy_ai/enemy_health.h"
#include "platform/enemy_ai/enemy_hit_box.h"
#include "support/test_world.h"

namespace kw {
namespace {

/// An enemy as the scenes build it: brain and health on the root, a body and a head hit box below.
struct Enemy {
    EnemyBrain* brain;
    EnemyHealth* health;
    EnemyHitBox* body;
    EnemyHitBox* head;
};

// The hold lasts until the function returns, so the enemy is completely assembled, with its
// starting health and head multiplier, before its lifecycle steps begin.
Enemy buildEnemy(World& world, float health = 100.0f) {
    World::LifecycleHold hold(world);
    GameObject& root = world.createObject("Enemy");
    Enemy e{};
    e.brain = &root.addComponent<EnemyBrain>();
    e.health = &root.addComponent<EnemyHealth>();
    e.health->health = health;
    e.body = &world.createObject("Body", &root).addComponent<EnemyHitBox>();
    e.head = &world.createObject("Head", &root).addComponent<EnemyHitBox>();
    e.head->isThisHeadCollider = true;
    e.head->damageMultiplier = 2.0f;
    return e;
}

class EnemyHealthTest : public ::testing::Test {
  protected:
    // Runs while the world member still exists, so no handler is left to fire into a finished test
    // when that world is torn down.
    void TearDown() override {
        EnemyBrain::created.clear();
        EnemyHealth::died.clear();
        EnemyHitBox::hit.clear();
    }
    test::TestWorld world;
    std::vector<std::string> events;
};

TEST_F(EnemyHealthTest, CreationIsAnnouncedOnceWithTheSceneSettingsInPlace) {
    std::vector<bool> counted;
    EnemyBrain::created.add([&](EnemyBrain& b) { counted.push_back(b.isCountforTotalEnemySpawner); });
    {
        // The flag of the second brain is set after addComponent. Without the hold, the
        // announcement could come before that and report the default true instead of false.
        World::LifecycleHold hold(world);
        world.createObject("placed").addComponent<EnemyBrain>();
        world.createObject("spawned").addComponent<EnemyBrain>().isCountforTotalEnemySpawner = false;
    }
    world.step(3, 0.02f);
    EXPECT_EQ(counted, (std::vector<bool>{true, false}));
}

TEST_F(EnemyHealthTest, DeathIsHandledOnceBetweenKillingTheAiAndSwitchingOff) {
    Enemy e = buildEnemy(world, 30.0f);
    world.step(1, 0.02f);
    EnemyHealth::died.add([&](EnemyHealth& h) {
        events.push_back(std::string("died ai=") + (e.brain->aiKilled() ? "killed" : "alive") + " brain=" +
                         (e.brain->enabled() ? "on" : "off") + " health=" + (h.enabled() ? "on" : "off"));
    });
    // 30 - 20 leaves 10, so nothing dies yet. The next 20 gives -10 and fires the event. The two
    // hits after that change nothing, and the health stays at -10 because it is not clamped to
    // zero.
    e.health->ApplyDamage(20.0f);
    EXPECT_TRUE(events.empty());
    e.health->ApplyDamage(20.0f);
    e.health->ApplyDamage(20.0f);
    e.body->Damage(50.0f, 10.0f, axes::forward);
    EXPECT_EQ(events, (std::vector<std::string>{"died ai=killed brain=on health=on"}));
    EXPECT_FALSE(e.brain->enabled());
    EXPECT_FALSE(e.health->enabled());
    EXPECT_FLOAT_EQ(e.health->health, -10.0f);
}

TEST_F(EnemyHealthTest, AFailingDeathHandlerDoesNotCutTheDeathShort) {
    Enemy e = buildEnemy(world, 10.0f);
    world.step(1, 0.02f);
    // The exception must stop inside the death sequence: it does not reach the caller of Damage,
    // and both components are still switched off afterwards.
    EnemyHealth::died.add([](EnemyHealth&) { throw ConfigError("field 'enemyKilled' is not set"); });
    e.body->Damage(20.0f, 10.0f, axes::forward);
    EXPECT_TRUE(e.health->dead());
    EXPECT_FALSE(e.brain->enabled());
    EXPECT_FALSE(e.health->enabled());
}

TEST_F(EnemyHealthTest, HitBoxesScaleDamageAndReportAfterItWasPassedOn) {
    Enemy e = buildEnemy(world, 100.0f);
    world.step(1, 0.02f);
    EnemyHealth::died.add([&](EnemyHealth&) { events.push_back("died"); });
    EnemyHitBox::hit.add([&](EnemyHitBox& box) {
        events.push_back(box.gameObject().name + " " + std::to_string(int(box.health->health)));
    });
    // The handler reads the health after the subtraction: 100 - 10 = 90, then 90 - 20 * 2 = 50,
    // then 50 - 25 * 2 = 0.
    e.body->Damage(10.0f, 10.0f, axes::right);
    e.head->Damage(20.0f, 10.0f, axes::right);  // doubled
    e.head->Damage(25.0f, 10.0f, axes::right);  // 50: kills, the kill is told before the hit
    e.head->Damage(25.0f, 10.0f, axes::right);  // a dead body takes no more hits
    e.body->Damage(25.0f, 10.0f, axes::right);
    EXPECT_EQ(events, (std::vector<std::string>{"Body 90", "Head 50", "died", "Head 0"}));
    EXPECT_EQ(e.head->lastHitDirection, axes::right);
    EXPECT_FALSE(e.head->enemyAlive());
}

TEST_F(EnemyHealthTest, HitBoxWithoutHealthIgnoresHits) {
    // This box sits on an object of its own with no EnemyHealth above it, so the hit has nowhere
    // to go and is not announced either.
    EnemyHitBox& loose = world.spawn<EnemyHitBox>("Loose");
    int hits = 0;
    EnemyHitBox::hit.add([&](EnemyHitBox&) { ++hits; });
    loose.Damage(10.0f, 10.0f, axes::forward);
    EXPECT_EQ(hits, 0);
}

}  // namespace
}  // namespace kw
