/*
 * Checks when a hit on an NPC's body part counts as a head shot and how that ties in with the
 * NPC's health. A small NPC is built with a head and a chest, and hits go through the parts, which
 * scale the damage and pass it on to the health. The fixture counts head shots through the static
 * event. A head shot takes a killing, non-explosive hit on the head from under 15 units, and a
 * part counts it once.
 */
#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/kit/npc_body_part.h"
#include "platform/kit/npc_controller.h"
#include "platform/kit/npc_health.h"
#include "support/test_world.h"

namespace kw {
namespace {

/// A kit NPC of 100 hit points with a head part (twice the damage, with a head-shot sound) 1.7 m up and a
/// chest part.
struct Npc {
    NpcHealth* health = nullptr;
    NpcBodyPart* head = nullptr;
    NpcBodyPart* body = nullptr;

    // Everything is assembled under one hold, so hit points, multiplier and sound are set before
    // the NPC starts up.
    explicit Npc(World& world) {
        World::LifecycleHold hold(world);
        GameObject& npc = world.createObject("Npc");
        npc.addComponent<NpcController>();
        health = &npc.addComponent<NpcHealth>();
        health->hitPoints = 100.0f;
        GameObject& headObject = world.createObject("Head", &npc);
        headObject.transform().setLocalPosition(Vec3(0, 1.7f, 0));
        head = &headObject.addComponent<NpcBodyPart>();
        head->headShotSound = synth::tone("headshot", 880.0f, 0.1f);
        head->damageMultiplier = 2.0f;
        // The chest gets neither a sound nor a multiplier, so damage to it counts as given: 120
        // takes 100 hit points to -20.
        body = &world.createObject("Chest", &npc).addComponent<NpcBodyPart>();
    }
};

/// A hit on `part` from `distance` metres in front of the head.
void hit(NpcBodyPart& part, float damage, float distance, bool explosion = false) {
    // The attacker's position is at the height of the head, so its distance from the head is
    // exactly `distance`.
    part.ApplyDamage(damage, axes::forward, Vec3(0, 1.7f, -distance), nullptr, true, explosion);
}

class NpcBodyPartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The listener captures this fixture and the list is static, so it must be cleared in
        // TearDown before the fixture is gone.
        NpcBodyPart::headShot.add([this](NpcBodyPart&) { ++headShots; });
    }
    void TearDown() override {
        NpcBodyPart::headShot.clear();
        // One test adds a handler that holds every death; left in the list, it would keep NPCs in
        // later tests from dying.
        NpcHealth::dying.clear();
    }
    int headShots = 0;
};

TEST_F(NpcBodyPartTest, HeadShotNeedsAKillingCloseNonExplosiveHitOnAHead) {
    struct Case {
        const char* what;
        bool onHead;
        float damage;  // before the head's doubling
        float distance;
        bool explosion;
        bool kills;
        int headShots;
    };
    // On the head 60 becomes 120 and kills, while 20 becomes 40 and leaves 60 hit points. The
    // range limit itself is excluded: 14.9 counts and 15.0 does not.
    const Case cases[] = {
        {"close killing head hit", true, 60.0f, 5.0f, false, true, 1},
        {"just inside the range", true, 60.0f, 14.9f, false, true, 1},
        {"from 15 units", true, 60.0f, 15.0f, false, true, 0},
        {"from 20 units", true, 60.0f, 20.0f, false, true, 0},
        {"explosion on the head", true, 60.0f, 2.0f, true, true, 0},
        {"head hit that does not kill", true, 20.0f, 5.0f, false, false, 0},
        {"killing body hit", false, 120.0f, 5.0f, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world and NPC for each case, since most cases leave the NPC dead; only the counter
        // is shared and has to be reset.
        test::TestWorld world;
        Npc npc(world);
        world.step(1, 0.02f);
        headShots = 0;
        hit(c.onHead ? *npc.head : *npc.body, c.damage, c.distance, c.explosion);
        EXPECT_EQ(npc.health->dead(), c.kills);
        EXPECT_EQ(headShots, c.headShots);
        EXPECT_EQ(npc.head->headShotCounted, c.headShots == 1);
    }
}

TEST_F(NpcBodyPartTest, APartCountsItsHeadShotOnceAndPlaysItsSoundFromTheHead) {
    test::TestWorld world;
    Npc npc(world);
    world.step(1, 0.02f);
    hit(*npc.head, 60.0f, 3.0f);
    hit(*npc.head, 60.0f, 3.0f);  // the NPC is already dead
    EXPECT_EQ(headShots, 1);
    AudioSource* source = npc.head->getComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    // The second hit must not start the sound again.
    EXPECT_EQ(source->oneShotsPlaying(), 1);
    EXPECT_FLOAT_EQ(source->spatialBlend, 1.0f);
}

TEST_F(NpcBodyPartTest, AHeldDeathCountsNoHeadShotForLaterHits) {
    test::TestWorld world;
    Npc npc(world);
    NpcHealth::dying.add([](NpcHealth&, bool& hold) { hold = true; });
    world.step(1, 0.02f);
    hit(*npc.body, 120.0f, 3.0f);  // held at -20
    hit(*npc.head, 10.0f, 3.0f);   // ignored by the health: it killed nothing
    EXPECT_EQ(headShots, 0);
    // Had the head hit been applied, its doubled 20 points would have brought this to -40.
    EXPECT_FLOAT_EQ(npc.health->hitPoints, -20.0f);
}

}  // namespace
}  // namespace kw
