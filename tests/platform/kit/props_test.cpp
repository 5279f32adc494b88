/*
 * Exercises props that react to damage or touch: breakables, falling objects, explosives, mines
 * and the lean collider. Some tests call a prop directly, while others go through applyDamage(),
 * which picks the components on the struck object and returns whether anything took the hit.
 * Events are counted to show that a prop goes off once even when it is hit again or time runs on.
 */
#include <gtest/gtest.h>

#include "kit_fixture.h"
#include "platform/kit/damage.h"
#include "platform/kit/player_status.h"
#include "platform/kit/props.h"
#include "platform/physics/rigid_body.h"

namespace kw {
namespace {

using test::KitWorld;

TEST(PropsTest, ABreakableBreaksOnceAtZeroAndItsBrokenVersionTakesItsPlace) {
    KitWorld world;
    GameObject& crate = test::addBox(world, "Crate", Vec3(2.0f, 0.5f, 3.0f), Vec3(1.0f)).gameObject();
    Breakable& breakable = crate.addComponent<Breakable>();
    GameObject& pieces = world.createObject("Pieces");
    // Starts switched off and at a different place from the crate, so the checks below show that
    // breaking both moves it and turns it on.
    pieces.setActive(false);
    breakable.brokenObject = &pieces;
    int broke = 0;
    breakable.broken.add([&] { ++broke; });

    breakable.ApplyDamage(15.0f);
    EXPECT_TRUE(crate.activeSelf());
    // 15 and 5 use up exactly the crate's points, so reaching zero is enough to break it. The next
    // hit lands on a broken crate and must not raise the event again.
    breakable.ApplyDamage(5.0f);
    breakable.ApplyDamage(5.0f);
    EXPECT_EQ(broke, 1);
    EXPECT_FALSE(crate.activeSelf());
    EXPECT_TRUE(pieces.activeSelf());
    EXPECT_EQ(pieces.transform().position(), Vec3(2.0f, 0.5f, 3.0f));
}

TEST(PropsTest, AHitHandsTheDamageToTheRightPropsInTheirOrder) {
    KitWorld world;
    // A hanging crate that falls and breaks: both take the hit. With a Breakable, an explosive on the
    // same object is left alone; a mine goes off only when there is neither.
    GameObject& hanging = test::addBox(world, "Hanging", Vec3(0.0f, 3.0f, 0.0f), Vec3(1.0f)).gameObject();
    RigidBody& body = hanging.addComponent<RigidBody>();
    // Kinematic keeps the crate hanging; the hit has to clear this before gravity can act.
    body.isKinematic = true;
    DropOnHit& drop = hanging.addComponent<DropOnHit>();
    Breakable& breakable = hanging.addComponent<Breakable>();
    // Raised so that the 10-point shot leaves the crate whole and its loss can be read as 90.
    breakable.hitPoints = 100.0f;
    ExplosiveProp& explosive = hanging.addComponent<ExplosiveProp>();
    GameObject& mineObject =
        test::addBox(world, "Mine", Vec3(5.0f, 0.1f, 0.0f), Vec3(0.3f, 0.1f, 0.3f)).gameObject();
    Mine& mine = mineObject.addComponent<Mine>();
    world.frame();

    DamageInfo shot;
    shot.amount = 10.0f;
    EXPECT_TRUE(applyDamage(hanging, shot));
    EXPECT_TRUE(drop.dropped());
    EXPECT_FALSE(body.isKinematic);
    EXPECT_FLOAT_EQ(breakable.hitPoints, 90.0f);
    EXPECT_FLOAT_EQ(explosive.hitPoints, 30.0f);
    // Free fall covers about 1.2 m in half a second, well past the 0.5 m asked for.
    world.run(0.5f);
    EXPECT_LT(hanging.transform().position().y, 2.5f);  // it fell

    EXPECT_TRUE(applyDamage(mineObject, shot));
    EXPECT_TRUE(mine.hasDetonated());
    GameObject& plain = test::addBox(world, "Plain", Vec3(-5.0f, 0.5f, 0.0f), Vec3(1.0f)).gameObject();
    // With no component to take the damage, the call returns false.
    EXPECT_FALSE(applyDamage(plain, shot));
}

TEST(PropsTest, AMineGoesOffOnceWhenThePlayerWalksInAndTheLeanColliderPassesHitsOn) {
    KitWorld world;
    world.addPlayer(Vec3(0.0f, 0.9f, 0.0f));
    GameObject& mineObject = world.createObject("Mine");
    mineObject.transform().setPosition(Vec3(0.0f, 0.1f, 3.0f));
    SphereCollider& zone = mineObject.addComponent<SphereCollider>();
    // The zone's centre is 0.1 m up, so with radius 0.6 it reaches into the floor. The quiet 0.2 s
    // below therefore tests contact with something that is not the player.
    zone.radius = 0.6f;
    zone.isTrigger = true;
    Mine& mine = mineObject.addComponent<Mine>();
    mine.explosion.radius = 3.0f;
    mine.explosion.damage = 50.0f;
    int blasts = 0;
    mine.detonated.add([&] { ++blasts; });
    world.run(0.2f);
    EXPECT_FALSE(mine.hasDetonated());  // the floor under it does not set it off

    // Walks the player forward along +z toward the mine.
    world.stick(0.0f, 0.7f);
    world.run(1.5f);
    EXPECT_EQ(blasts, 1);
    const float afterBlast = world.rig.status->hitPoints;
    EXPECT_LT(afterBlast, 100.0f);
    // The blast can do 50 at its very centre. The player is caught at some distance, so the loss
    // must be more than nothing and less than the full amount.
    EXPECT_GT(afterBlast, 50.0f);

    GameObject& lean = world.createObject("Lean", world.rig.player);
    LeanHitRelay& relay = lean.addComponent<LeanHitRelay>();
    world.frame();
    DamageInfo shot;
    shot.amount = 7.0f;
    // The lean object has no health of its own. The relay finds the player it hangs under, which
    // the test never assigns, and passes on the full 7 points.
    EXPECT_TRUE(applyDamage(lean, shot));
    EXPECT_FLOAT_EQ(world.rig.status->hitPoints, afterBlast - 7.0f);
    EXPECT_EQ(relay.player.get(), world.rig.status);
}

}  // namespace
}  // namespace kw
