/*
 * Checks how an NPC takes damage and dies, and who is told in what order. The fixture builds an
 * NPC of 50 hit points with a controller, and tests record the static and per-NPC events as
 * strings to compare their order. A handler of the dying event can hold the death: the damage
 * stays applied, but the killed and onDeath events do not run and the controller stays on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/npc_controller.h"
#include "platform/kit/npc_health.h"
#include "support/test_world.h"

namespace kw {
namespace {

class NpcHealthTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The hit points are set before the hold ends, so the NPC starts up with 50.
        World::LifecycleHold hold(world);
        GameObject& npc = world.createObject("Npc");
        controller = &npc.addComponent<NpcController>();
        health = &npc.addComponent<NpcHealth>();
        health->hitPoints = 50.0f;
    }
    void TearDown() override {
        // These lists are static and their handlers capture locals of the test, so none may stay
        // behind.
        NpcHealth::dying.clear();
        NpcHealth::killed.clear();
        NpcController::afterStart.clear();
    }
    // Returns what ApplyDamage answers: true when the damage was taken, false when the NPC is dead
    // or its death is held.
    bool hit(float damage, bool explosion = false) {
        return health->ApplyDamage(damage, axes::forward, Vec3(0, 0, -5), nullptr, true, explosion);
    }

    test::TestWorld world;
    NpcController* controller = nullptr;
    NpcHealth* health = nullptr;
    std::vector<std::string> events;
};

TEST_F(NpcHealthTest, StartIsAnnouncedAfterTheNpcStartedUp) {
    int started = 0;
    NpcController::afterStart.add([&](NpcController& c) {
        EXPECT_TRUE(c.started());
        ++started;
    });
    // Three steps, to show that the announcement comes once and not on each step.
    world.step(3, 0.02f);
    EXPECT_EQ(started, 1);
}

TEST_F(NpcHealthTest, DeathRunsTheGameThenTheSceneEventThenTheKitOnce) {
    world.step(1, 0.02f);
    NpcHealth::killed.add([&](NpcHealth&) { events.push_back("killed"); });
    health->onDeath.add([&] {
        // Records the controller's state during the event; it must still be on here, since the kit
        // switches it off only afterwards.
        events.push_back(std::string("onDeath controller=") + (controller->enabled() ? "on" : "off"));
    });
    EXPECT_TRUE(hit(30.0f));
    EXPECT_TRUE(events.empty());
    // The hits take 50 to 20 and then to -10. The third is refused, which is why the total checked
    // below stays at -10.
    EXPECT_TRUE(hit(30.0f));
    EXPECT_FALSE(hit(30.0f));  // already dead: ignored
    EXPECT_EQ(events, (std::vector<std::string>{"killed", "onDeath controller=on"}));
    EXPECT_TRUE(health->dead());
    EXPECT_FALSE(controller->enabled());
    EXPECT_FLOAT_EQ(health->hitPoints, -10.0f);
    EXPECT_EQ(health->lastAttackerPosition, Vec3(0, 0, -5));
}

TEST_F(NpcHealthTest, HeldDeathKeepsTheNpcStandingAndIgnoresFurtherDamage) {
    world.step(1, 0.02f);
    NpcHealth::dying.add([](NpcHealth&, bool& hold) { hold = true; });
    NpcHealth::killed.add([&](NpcHealth&) { events.push_back("killed"); });
    health->onDeath.add([&] { events.push_back("onDeath"); });
    // The damage is taken, 50 - 60 = -10, so this returns true although the death itself is held.
    EXPECT_TRUE(hit(60.0f));
    EXPECT_FALSE(hit(60.0f));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(health->dead());
    EXPECT_TRUE(health->deathHeld());
    EXPECT_TRUE(controller->enabled());
    EXPECT_FLOAT_EQ(health->hitPoints, -10.0f);
}

TEST_F(NpcHealthTest, SceneBindingToADestroyedComponentIsSkipped) {
    struct Counter : Component {
        int calls = 0;
        void Count() { ++calls; }
    };
    Counter& counter = world.spawn<Counter>("Counter");
    // Bound to a component and its method rather than to a lambda, so the list can tell when the
    // target is gone.
    health->onDeath.add(counter, &Counter::Count);
    world.destroy(counter.gameObject());
    world.step(1, 0.02f);
    // The dead binding has left the list before the event is ever raised.
    EXPECT_EQ(health->onDeath.size(), 0u);
    hit(100.0f);  // must not reach the destroyed counter
    // The death still runs its course with the binding gone.
    EXPECT_TRUE(health->dead());
}

}  // namespace
}  // namespace kw
