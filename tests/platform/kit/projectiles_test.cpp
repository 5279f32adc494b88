/*
 * Checks explosions and arrows from launch to damage, with objects drawn from an EffectPool as
 * weapons would draw them. Helpers build an NPC and an enemy whose colliders sit on child objects,
 * so a hit has to find its way to the health on the root. The usual order is to place the targets,
 * run a frame, spawn and set up the projectile, then run time forward and read the hit points.
 * Expected losses follow from distance: full damage at the centre, falling in a straight line to
 * nothing at the radius.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kit_fixture.h"
#include "platform/enemy_ai/enemy_brain.h"
#include "platform/enemy_ai/enemy_health.h"
#include "platform/enemy_ai/enemy_hit_box.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/kit/damage.h"
#include "platform/kit/effect_pool.h"
#include "platform/kit/npc_body_part.h"
#include "platform/kit/npc_controller.h"
#include "platform/kit/npc_health.h"
#include "platform/kit/player_status.h"
#include "platform/kit/projectiles.h"
#include "platform/kit/props.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

namespace kw {
namespace {

using test::KitWorld;

/// A kit NPC standing with its feet at `feet`: the health on the root, two body parts with their own
/// colliders (a body and a head).
NpcHealth& addNpc(World& world, const Vec3& feet, float hitPoints = 100.0f) {
    // Holds the lifecycle until the hit points are set and both parts point at their health.
    World::LifecycleHold hold(world);
    GameObject& root = world.createObject("Npc");
    root.transform().setPosition(feet);
    root.addComponent<NpcController>();
    NpcHealth& health = root.addComponent<NpcHealth>();
    health.hitPoints = hitPoints;
    for (float y : {1.0f, 1.7f}) {
        GameObject& part = world.createObject(y > 1.5f ? "Head" : "Body", &root);
        part.setLayer(13);
        part.transform().setLocalPosition(Vec3(0.0f, y, 0.0f));
        part.addComponent<SphereCollider>().radius = 0.3f;
        // Both parts share one NpcHealth. A blast that reaches both colliders must still count as
        // a single hit on the NPC.
        part.addComponent<NpcBodyPart>().health = &health;
    }
    return health;
}

// Builds an enemy with its health on the root and one head box above it that multiplies damage by
// 4. The caller may pass `head` to receive the box, or leave it null.
EnemyHealth& addEnemy(World& world, const Vec3& feet, EnemyHitBox** head = nullptr) {
    World::LifecycleHold hold(world);
    GameObject& root = world.createObject("Enemy");
    root.transform().setPosition(feet);
    root.addComponent<EnemyBrain>();
    EnemyHealth& health = root.addComponent<EnemyHealth>();
    GameObject& box = world.createObject("HeadBox", &root);
    box.setLayer(13);
    box.transform().setLocalPosition(Vec3(0.0f, 1.7f, 0.0f));
    box.addComponent<SphereCollider>().radius = 0.3f;
    EnemyHitBox& hitBox = box.addComponent<EnemyHitBox>();
    hitBox.isThisHeadCollider = true;
    hitBox.damageMultiplier = 4.0f;
    if (head) *head = &hitBox;
    return health;
}

class ProjectilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Twenty metres back keeps the player beyond the 5 m blasts used here.
        world.addPlayer(Vec3(0.0f, 0.9f, -20.0f));
        World::LifecycleHold hold(world);
        pool = &world.spawn<EffectPool>("Pool");
        // The position in `entries` is the index that spawn() takes: 0 for the grenade, 1 for the
        // arrow. The function beside each name builds the object.
        pool->entries.push_back({"grenade",
                                 [](GameObject& o) {
                                     o.name = "Grenade";
                                     o.addComponent<SphereCollider>().radius = 0.05f;
                                     o.addComponent<RigidBody>().mass = 0.4f;
                                     GrenadeProjectile& g = o.addComponent<GrenadeProjectile>();
                                     g.explosion.radius = 5.0f;
                                     g.explosion.damage = 100.0f;
                                 },
                                 2});
        pool->entries.push_back({"arrow",
                                 [](GameObject& o) {
                                     o.name = "Arrow";
                                     o.addComponent<BoxCollider>().size = Vec3(0.02f, 0.02f, 0.6f);
                                     RigidBody& body = o.addComponent<RigidBody>();
                                     body.mass = 0.05f;
                                     // At 40 m/s an arrow covers 0.8 m in 0.02 s, far more than
                                     // the 0.2 m thickness of the target it is shot at. Checking
                                     // only the end of each step could carry it straight through.
                                     body.continuousCollision = true;
                                     o.addComponent<ArrowProjectile>();
                                 },
                                 2});
    }
    // Dereferences the result at once, so a test must not ask for more objects than the pool can
    // hand out.
    GameObject& spawn(int index, const Vec3& at) { return *pool->spawn(index, at, kIdentity); }

    KitWorld world;
    EffectPool* pool = nullptr;
};

TEST_F(ProjectilesTest, AGrenadeExplodesWhenItsFuseRunsOutAndHurtsEachCharacterOnceByDistance) {
    std::vector<int> headHits;
    EnemyHitBox::hit.add([&](EnemyHitBox&) { headHits.push_back(1); });
    // The body sphere sits level with the grenade at x = 2 with radius 0.3, so its surface is 1.7
    // m away. The loss is 100 * (1 - 1.7 / 5) = 66, leaving 34; counting the head as well would
    // take more.
    NpcHealth& near = addNpc(world, Vec3(2.0f, 0.0f, 0.0f));
    // Even its nearest surface is 8.7 m away, past the 5 m radius.
    NpcHealth& far = addNpc(world, Vec3(0.0f, 0.0f, 9.0f));
    EnemyHitBox* head = nullptr;
    EnemyHealth& enemy = addEnemy(world, Vec3(-3.0f, 0.0f, 0.0f), &head);
    world.frame();

    GameObject& object = spawn(0, Vec3(0.0f, 1.0f, 0.0f));
    GrenadeProjectile& grenade = *object.getComponent<GrenadeProjectile>();
    // The distances below are worked out from a height of 1 m, so the grenade must not fall while
    // the fuse burns.
    object.getComponent<RigidBody>()->useGravity = false;  // it stays where it was thrown
    grenade.fuseTime = 1.0f;
    grenade.InitializeProjectile();
    // The two runs bracket the one-second fuse: 0.9 s is too early and 1.1 s is past it.
    world.run(0.9f);
    EXPECT_FALSE(grenade.hasExploded());
    EXPECT_FLOAT_EQ(near.hitPoints, 100.0f);
    world.run(0.2f);
    EXPECT_TRUE(grenade.hasExploded());
    EXPECT_FALSE(object.activeSelf());  // back in the pool

    // The nearest part of the near NPC (its body sphere) is 1.7 m off: once, not once per part.
    EXPECT_NEAR(near.hitPoints, 100.0f - 100.0f * (1.0f - 1.7f / 5.0f), 0.5f);
    EXPECT_TRUE(near.lastHitWasExplosion);
    EXPECT_FLOAT_EQ(far.hitPoints, 100.0f);  // out of reach
    // Reach is measured to the nearest point of a collider's bounds: for the enemy's head box the
    // corner (-2.7, 1.4). A blast is no head shot and takes no head multiplier.
    const float enemyDistance = glm::length(Vec2(2.7f, 0.4f));
    // The distance is about 2.73 m, which costs roughly 45 points and leaves 55. With the head
    // multiplier of 4 the loss would be over 180.
    EXPECT_NEAR(enemy.health, 100.0f - 100.0f * (1.0f - enemyDistance / 5.0f), 0.5f);
    EXPECT_TRUE(headHits.empty());
    EXPECT_FLOAT_EQ(world.rig.status->hitPoints, 100.0f);  // 20 m away
    // The event is static and its handler refers to the local `headHits`, so it is cleared before
    // that vector goes away.
    EnemyHitBox::hit.clear();
}

TEST_F(ProjectilesTest, ABlastKillsBreaksAndSetsOffBarrelsThatGoOffAMomentLater) {
    NpcHealth& npc = addNpc(world, Vec3(1.0f, 0.0f, 0.0f), 10.0f);
    int kills = 0;
    NpcHealth::killed.add([&](NpcHealth&) { ++kills; });
    // The crate's near face is 1 m from the blast, which gives it 100 * (1 - 1 / 5) = 80 damage.
    BoxCollider& crate = test::addBox(world, "Crate", Vec3(-1.5f, 0.5f, 0.0f), Vec3(1.0f));
    Breakable& breakable = crate.gameObject().addComponent<Breakable>();
    // The near face is 3.7 m from the blast, so about 26 damage arrives: enough for the 10 hit
    // points set below.
    BoxCollider& barrelBox = test::addBox(world, "Barrel", Vec3(0.0f, 0.5f, 4.0f), Vec3(0.6f, 1.0f, 0.6f));
    ExplosiveProp& barrel = barrelBox.gameObject().addComponent<ExplosiveProp>();
    barrel.hitPoints = 10.0f;
    barrel.explosion.radius = 4.0f;
    barrel.explosion.damage = 80.0f;
    // Its nearest surface is 6.7 m from the first blast, out of reach, but within the barrel's 4 m
    // radius. Any loss here can only come from the barrel.
    NpcHealth& behindBarrel = addNpc(world, Vec3(0.0f, 0.0f, 7.0f));
    world.frame();

    ExplosionSettings blast;
    blast.radius = 5.0f;
    blast.damage = 100.0f;
    const int hurt = explode(world, Vec3(0.0f, 0.5f, 0.0f), blast, nullptr, true);
    // The count is of things hurt, not colliders touched: the NPC has two spheres in reach and
    // adds one.
    EXPECT_EQ(hurt, 3);  // the NPC, the crate, the barrel
    EXPECT_EQ(kills, 1);
    EXPECT_TRUE(npc.dead());
    EXPECT_TRUE(breakable.isBroken());
    EXPECT_FALSE(barrel.hasExploded());  // caught in the blast: it follows a moment later
    EXPECT_FLOAT_EQ(behindBarrel.hitPoints, 100.0f);
    world.run(barrel.chainDelay + 0.05f);
    EXPECT_TRUE(barrel.hasExploded());
    EXPECT_LT(behindBarrel.hitPoints, 100.0f);
    EXPECT_EQ(kills, 1);  // the dead NPC takes no more
}

TEST_F(ProjectilesTest, AnArrowStrikesSticksAndDealsItsDamageWithTheDrawBonus) {
    GameObject& target =
        test::addBox(world, "Target", Vec3(0.0f, 1.0f, 6.0f), Vec3(2.0f, 2.0f, 0.2f)).gameObject();
    target.setLayer(13);
    target.addComponent<NpcController>();
    NpcHealth& health = target.addComponent<NpcHealth>();
    world.frame();

    GameObject& object = spawn(1, Vec3(0.0f, 1.0f, 0.0f));
    ArrowProjectile& arrow = *object.getComponent<ArrowProjectile>();
    arrow.damage = 20.0f;
    // Half of extraDamage is 30, which joins the base 20 for the 50 points checked below.
    arrow.extraDamageAmt = arrow.extraDamage * 0.5f;  // a half draw: 30 more
    arrow.speedFactor = 0.5f;
    arrow.InitializeProjectile();
    object.getComponent<RigidBody>()->setVelocity(Vec3(0.0f, 0.0f, 40.0f));
    // The target's face is 5.9 m away, about 0.15 s of flight, so the rest of the run shows that
    // the arrow stays put.
    world.run(0.5f);
    EXPECT_TRUE(arrow.hasStuck());
    EXPECT_FLOAT_EQ(health.hitPoints, 100.0f - 50.0f);
    // A kinematic body is no longer moved by the physics, which leaves the arrow free to follow
    // its new parent.
    EXPECT_TRUE(object.getComponent<RigidBody>()->isKinematic);
    EXPECT_EQ(object.transform().parent(), &target.transform());  // carried along by what it struck
    // The face is at 6 - 0.1 = 5.9 and the arrow's origin must rest close to it. The tolerance
    // rejects 5.6, where a 0.6 m arrow stopped by its tip would have its middle.
    EXPECT_NEAR(object.transform().position().z, 5.9f - 0.05f, 0.1f);
    EXPECT_GT(world.rig.status->lastHitTime, 0.0f);  // the hit marker shows

    target.transform().setPosition(Vec3(3.0f, 1.0f, 6.0f));
    world.frame();
    EXPECT_NEAR(object.transform().position().x, 3.0f, 1e-3f);
}

TEST_F(ProjectilesTest, AnArrowStaysHiddenForTheDelayOfTheFlightItWasGiven) {
    // The launcher sets the delay after initialising the arrow, as a weapon does. Each flight keeps
    // its own delay, whatever the arrow's earlier flight had.
    GameObject& object = spawn(1, Vec3(0.0f, 1.0f, 0.0f));
    ArrowProjectile& arrow = *object.getComponent<ArrowProjectile>();
    MeshRenderer& mesh = object.addComponent<MeshRenderer>();
    arrow.meshRenderer = &mesh;
    // The order goes from a delay to none and back, so a value left over from the flight before
    // would fail in either direction. The same arrow is initialised again each time, without a
    // trip through the pool.
    for (float delay : {0.2f, 0.0f, 0.2f}) {
        SCOPED_TRACE(delay);
        arrow.InitializeProjectile();
        arrow.visibleDelay = delay;
        world.frame();
        EXPECT_EQ(mesh.enabled(), delay == 0.0f) << "at the end of the launch frame";
        // The extra 0.04 s leaves room for the delay to end between two frames.
        world.run(delay + 0.04f);
        EXPECT_TRUE(mesh.enabled());
    }
}

}  // namespace
}  // namespace kw
