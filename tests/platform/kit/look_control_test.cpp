#include <gtest/gtest.h>

#include "kit_fixture.h"
#include "platform/kit/aim_pivot.h"
#include "platform/kit/look_control.h"
#include "platform/kit/player_status.h"

namespace kw {
namespace {

using test::KitWorld;

Vec3 headForward(const PlayerRig& rig) {
    return rig.head->transform().forward();
}

TEST(LookControlTest, TurnsByTheInputTimesTheConfiguredAndStoredSensitivity) {
    KitWorld world;
    world.settings().setFloat(LookControl::kSensitivityKey, 0.5f);
    world.addPlayer();
    world.rig.look->sensitivity = 1.5f;
    world.frame();
    EXPECT_FLOAT_EQ(world.rig.look->sensitivityAmt, 2.0f);

    world.controls().addLook(Vec2(10.0f, 5.0f));  // right and up
    world.frame();
    EXPECT_NEAR(world.rig.look->horizontalAngle, 20.0f, 1e-3f);
    EXPECT_NEAR(world.rig.look->verticalAngle, 10.0f, 1e-3f);
    EXPECT_NEAR(world.rig.player->transform().eulerAngles().y, 20.0f, 1e-3f);
    const Vec3 f = headForward(world.rig);
    EXPECT_GT(f.x, 0.0f);  // turned right
    EXPECT_GT(f.y, 0.0f);  // looks up

    world.controls().addLook(Vec2(0.0f, 100.0f));  // past straight up: held at the limit
    world.frame();
    EXPECT_FLOAT_EQ(world.rig.look->verticalAngle, world.rig.look->maximumVertical);
}

TEST(LookControlTest, TheRecoilAccumulatorsBecomeViewMovementOverTheNextFrames) {
    KitWorld world;
    world.addPlayer();
    world.frame();
    LookControl& look = *world.rig.look;
    look.verticalRecoil += 3.0f;  // what a few shots of muzzle climb leave
    look.horizontalRecoil += -1.0f;
    world.frame();
    // Not all at once: the view climbs smoothly.
    EXPECT_GT(look.verticalAngle, 0.0f);
    EXPECT_LT(look.verticalAngle, 3.0f);
    world.run(1.0f);
    EXPECT_NEAR(look.verticalAngle, 3.0f, 1e-3f);
    EXPECT_NEAR(look.horizontalAngle, -1.0f, 1e-3f);
    EXPECT_NEAR(look.verticalRecoil, 0.0f, 1e-3f);
    EXPECT_NEAR(look.horizontalRecoil, 0.0f, 1e-3f);
    // Input and recoil add up.
    look.verticalRecoil += 2.0f;
    world.controls().addLook(Vec2(0.0f, -4.0f));
    world.run(1.0f);
    EXPECT_NEAR(look.verticalAngle, 1.0f, 1e-3f);
}

TEST(LookControlTest, DeadZoneAimingMovesTheAimInsideTheBoxBeforeTurningTheView) {
    KitWorld world;
    world.addPlayer(Vec3(0.0f, 0.9f, 0.0f), 1);
    test::RecordingWeapon& gun = world.weapon(0);
    gun.horizontalDZ = 10.0f;
    gun.verticalDZUpper = 6.0f;
    gun.verticalDZLower = 4.0f;
    LookControl& look = *world.rig.look;
    look.deadzoneAiming = true;
    world.frame();

    look.turn(8.0f, -3.0f);
    EXPECT_EQ(world.rig.pivot->deadzoneAim, Vec2(8.0f, -3.0f));
    EXPECT_FLOAT_EQ(look.horizontalAngle, 0.0f);
    look.turn(5.0f, -3.0f);  // 3 beyond the side and 2 beyond the bottom turn the view
    EXPECT_EQ(world.rig.pivot->deadzoneAim, Vec2(10.0f, -4.0f));
    EXPECT_FLOAT_EQ(look.horizontalAngle, 3.0f);
    EXPECT_FLOAT_EQ(look.verticalAngle, -2.0f);
    look.turn(-12.0f, 0.0f);  // back inside
    EXPECT_EQ(world.rig.pivot->deadzoneAim, Vec2(-2.0f, -4.0f));
    EXPECT_FLOAT_EQ(look.horizontalAngle, 3.0f);

    // The pivot swings the weapon towards the aim, and back to the centre while zoomed.
    world.run(0.5f);
    EXPECT_NEAR(world.rig.pivot->transform().localEulerAngles().y, 360.0f - 2.0f, 0.05f);
    world.hold(Control::Aim);
    world.run(0.5f);
    EXPECT_TRUE(world.rig.status->zoomed);
    EXPECT_TRUE(world.rig.pivot->deadzoneZooming);
    const float yaw = world.rig.pivot->transform().localEulerAngles().y;
    EXPECT_NEAR(yaw > 180.0f ? yaw - 360.0f : yaw, 0.0f, 0.05f);
}

}  // namespace
}  // namespace kw
