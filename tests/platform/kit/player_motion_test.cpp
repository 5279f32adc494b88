#include <gtest/gtest.h>

#include <cmath>

#include "kit_fixture.h"
#include "platform/kit/input_state.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"
#include "platform/physics/character_mover.h"

namespace kw {
namespace {

using test::KitWorld;

float horizontalDistance(const Vec3& a, const Vec3& b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

class PlayerMotionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world.addPlayer();
        motion = world.rig.motion;
        world.run(0.2f);  // settle on the floor
    }
    Vec3 position() const { return motion->transform().position(); }

    KitWorld world;
    PlayerMotion* motion = nullptr;
};

TEST_F(PlayerMotionTest, StandsOnTheFloorAndWalksAtItsSpeedByStance) {
    EXPECT_TRUE(motion->grounded);
    EXPECT_NEAR(position().y, 0.9f, 0.05f);  // the capsule's centre, half its height above the floor

    struct Case {
        const char* what;
        Control stance;  // pressed once before walking (Count: none)
        bool sprintButton;
        float stick;  // forward; beyond 0.8 the sprint aid sprints without the button
        bool sprinting;
        float speed;
    };
    const Case cases[] = {
        {"walking", Control::Count, false, 0.75f, false, motion->walkSpeed * 0.75f},
        {"sprint button", Control::Count, true, 0.75f, true, motion->sprintSpeed * 0.75f},
        {"stick fully forward", Control::Count, false, 1.0f, true, motion->sprintSpeed},
        {"crouched: no sprint", Control::Crouch, true, 1.0f, false, motion->crouchSpeed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stance != Control::Count) world.tap(c.stance);
        world.hold(Control::Sprint, c.sprintButton);
        world.stick(0.0f, c.stick);
        world.run(0.5f);  // up to speed
        const Vec3 from = position();
        world.run(1.0f);
        EXPECT_NEAR(horizontalDistance(position(), from), c.speed, c.speed * 0.05f);
        EXPECT_EQ(motion->sprintActive, c.sprinting);
        EXPECT_TRUE(motion->moving);
        world.stick(0.0f, 0.0f);
        world.hold(Control::Sprint, false);
        world.run(0.5f);
        EXPECT_FALSE(motion->moving);
    }
}

TEST_F(PlayerMotionTest, WallsStopTheBodyAndItSlidesAlongThem) {
    test::addBox(world, "Wall", Vec3(0.0f, 1.0f, 3.0f), Vec3(10.0f, 2.0f, 1.0f));
    world.stick(0.0f, 1.0f);
    world.run(2.0f);
    // The face of the wall is at z = 2.5; the capsule's radius keeps it short of that.
    EXPECT_NEAR(position().z, 2.5f - world.rig.mover->radius, 0.05f);
    EXPECT_FALSE(motion->moving);  // pushing against the wall does not count as moving
    const float z = position().z;
    world.stick(0.7f, 0.7f);  // into the wall at an angle: slides along it
    world.run(1.0f);
    EXPECT_GT(position().x, 1.5f);
    EXPECT_NEAR(position().z, z, 0.05f);
}

TEST_F(PlayerMotionTest, JumpsLeavesTheGroundAndLandsAgain) {
    world.tap(Control::Jump);
    world.frame();
    world.frame();
    EXPECT_FALSE(motion->grounded);
    EXPECT_TRUE(motion->jumping);
    float highest = 0.0f;
    for (int i = 0; i < 100 && !motion->grounded; ++i) {
        world.frame();
        highest = std::max(highest, position().y - 0.9f);
    }
    // v² / 2g = 5.5² / 36
    EXPECT_NEAR(highest, motion->jumpSpeed * motion->jumpSpeed / (2.0f * motion->gravity), 0.1f);
    EXPECT_TRUE(motion->grounded);
    EXPECT_FALSE(motion->jumping);
    EXPECT_FLOAT_EQ(motion->fallingDistance, 0.0f);
}

TEST_F(PlayerMotionTest, CountsTheFallFromItsHighestPointAndHurtsPastTheThreshold) {
    // A ledge 8 m up; walk off it.
    test::addBox(world, "Ledge", Vec3(0.0f, 7.5f, 20.0f), Vec3(4.0f, 1.0f, 4.0f));
    motion->transform().setPosition(Vec3(0.0f, 8.9f, 20.0f));
    motion->fallDamageMultiplier = 10.0f;
    world.run(0.2f);
    EXPECT_TRUE(motion->grounded);
    world.stick(0.0f, 0.5f);
    for (int i = 0; i < 200 && motion->grounded; ++i) world.frame();  // to the edge and over it
    world.run(0.3f);
    EXPECT_FALSE(motion->grounded);
    EXPECT_GT(motion->fallingDistance, 0.0f);
    world.stick(0.0f, 0.0f);
    for (int i = 0; i < 200 && !motion->grounded; ++i) world.frame();
    EXPECT_TRUE(motion->grounded);
    EXPECT_NEAR(motion->lastFall, 8.0f, 0.15f);  // less what the capsule rolled down over the edge
    EXPECT_FALSE(motion->jumping);               // walked off: a fall, not a jump
    // The metres beyond the threshold at 10 hit points a metre.
    EXPECT_NEAR(world.rig.status->hitPoints, 100.0f - (motion->lastFall - 5.5f) * 10.0f, 0.01f);
}

TEST_F(PlayerMotionTest, CrouchAndProneShrinkTheCapsuleAndNeedHeadroomToStand) {
    CharacterMover& mover = *world.rig.mover;
    world.tap(Control::Crouch);
    world.run(1.0f);
    EXPECT_TRUE(motion->crouched);
    EXPECT_FLOAT_EQ(mover.height, motion->crouchHeight);
    EXPECT_NEAR(motion->midPos, motion->crouchCamHeight, 1e-4f);
    EXPECT_NEAR(world.rig.head->transform().localPosition().y, motion->crouchCamHeight, 1e-4f);
    EXPECT_NEAR(position().y, 0.9f, 0.05f);  // the feet stayed on the floor

    world.tap(Control::Prone);
    world.run(1.0f);
    EXPECT_TRUE(motion->prone);
    EXPECT_FALSE(motion->crouched);

    // A low roof over the player: standing up is refused, crawling out from under it is not.
    test::addBox(world, "Roof", Vec3(0.0f, 1.25f, 0.0f), Vec3(4.0f, 0.5f, 4.0f));  // 1 m above the floor
    world.tap(Control::Prone);
    world.run(0.2f);
    EXPECT_TRUE(motion->prone);
    world.stick(0.0f, 1.0f);
    world.run(3.0f);
    world.stick(0.0f, 0.0f);
    world.tap(Control::Prone);
    world.frame();
    EXPECT_FALSE(motion->prone);
    EXPECT_TRUE(motion->proneRisen);  // getting up: the head is still low
    world.run(1.0f);
    EXPECT_FALSE(motion->proneRisen);
    EXPECT_FLOAT_EQ(mover.height, motion->standingHeight);
}

TEST_F(PlayerMotionTest, SprintRulesForwardOnlyAimingAndBreath) {
    motion->sprintForwardOnly = true;
    world.hold(Control::Sprint);
    world.stick(0.75f, 0.0f);  // sideways
    world.run(0.2f);
    EXPECT_FALSE(motion->sprintActive);
    world.stick(0.0f, 0.75f);
    world.run(0.2f);
    EXPECT_TRUE(motion->sprintActive);

    world.tap(Control::Aim);  // aiming cuts the sprint until the button is let go
    world.frame();
    EXPECT_TRUE(motion->sprintCancel);
    EXPECT_FALSE(motion->sprintActive);
    world.run(0.2f);
    EXPECT_FALSE(motion->sprintActive);
    world.hold(Control::Sprint, false);
    world.frame();
    world.hold(Control::Sprint);
    world.frame();
    EXPECT_TRUE(motion->sprintActive);

    motion->maxSprintTime = 0.5f;
    motion->sprintTime = 0.0f;
    world.run(0.6f);
    EXPECT_TRUE(motion->sprintCancel);
    EXPECT_FALSE(motion->sprintActive);
}

TEST_F(PlayerMotionTest, ReloadRequestAsksTheWeaponOnPhysicsStepsUntilItTakesIt) {
    KitWorld w;
    w.addPlayer(Vec3(0.0f, 0.9f, 0.0f), 1);
    w.run(0.1f);
    test::RecordingWeapon& gun = w.weapon(0);
    w.rig.motion->requestReload();
    w.run(0.1f);
    EXPECT_GE(gun.reloadChecks, 2);
    EXPECT_TRUE(w.rig.motion->reloadRequested);
    gun.reloadDue = true;
    w.frame();
    EXPECT_FALSE(w.rig.motion->reloadRequested);
    const int checks = gun.reloadChecks;
    w.run(0.1f);
    EXPECT_EQ(gun.reloadChecks, checks);

    gun.reloadDue = false;
    w.rig.motion->requestReload();
    w.run(0.6f);  // the weapon never takes it: dropped rather than reloading much later
    EXPECT_FALSE(w.rig.motion->reloadRequested);
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

TEST(PlayerMotionZonesTest, ALadderIsClimbedWithTheGunLoweredAndTheDrawCancelledOnce) {
    test::KitWorld world;
    world.addPlayer(Vec3(0.0f, 0.9f, 0.0f), 1);
    PlayerMotion& motion = *world.rig.motion;
    test::addBox(world, "Wall", Vec3(0.0f, 5.0f, 2.2f), Vec3(2.0f, 10.0f, 0.4f));
    BoxCollider& ladder = test::addBox(world, "Ladder", Vec3(0.0f, 4.0f, 1.6f), Vec3(1.0f, 8.0f, 0.8f));
    ladder.isTrigger = true;
    ladder.gameObject().tag = PlayerMotion::kLadderTag;
    world.run(0.2f);
    const int cancels = world.weapon(0).cancelCount;

    world.stick(0.0f, 0.75f);
    world.run(1.0f);
    EXPECT_TRUE(motion.climbing);
    EXPECT_TRUE(motion.lowerGunForClimb);
    EXPECT_TRUE(motion.hideWeapon);
    const float y = motion.transform().position().y;
    world.run(1.0f);
    EXPECT_NEAR(motion.transform().position().y - y, motion.climbSpeed * 0.75f, 0.1f);
    EXPECT_EQ(world.weapon(0).cancelCount, cancels + 1);  // once, on the step the gun went down

    world.stick(0.0f, -0.75f);  // back down to the floor and off
    world.run(3.0f);
    EXPECT_FALSE(motion.climbing);
    EXPECT_FALSE(motion.hideWeapon);
    EXPECT_TRUE(motion.grounded);
}

TEST(PlayerMotionZonesTest, UnderTheSurfaceTheBreathRunsOutAndThePlayerDrowns) {
    test::KitWorld world;
    world.addPlayer();
    PlayerMotion& motion = *world.rig.motion;
    motion.holdBreathDuration = 1.0f;
    motion.drownDamage = 10.0f;
    BoxCollider& water = test::addBox(world, "Pool", Vec3(0.0f, 1.25f, 0.0f), Vec3(10.0f, 2.5f, 10.0f));
    water.isTrigger = true;
    water.gameObject().tag = PlayerMotion::kWaterTag;
    world.run(0.5f);
    EXPECT_TRUE(motion.swimming);
    EXPECT_TRUE(motion.holdingBreath);  // the head (1.6 m) is below the surface (2.5 m)
    EXPECT_FLOAT_EQ(world.rig.status->hitPoints, 100.0f);
    world.run(2.0f);  // 1.5 s past the breath
    EXPECT_NEAR(world.rig.status->hitPoints, 100.0f - 15.0f, 0.5f);

    world.destroy(water.gameObject());
    world.run(0.2f);
    EXPECT_FALSE(motion.swimming);
    EXPECT_FALSE(motion.holdingBreath);
}

}  // namespace
}  // namespace kw
