/*
 * Tests the first-person view: aiming down the sights, weapon recoil and sway, the third-person
 * camera and the ammo text. Inputs and weapon fields are set, the world runs long enough for the
 * easing to settle, and then positions, angles or the field of view are compared within a small
 * tolerance. Where a state must change at once, the check follows a single frame or the call
 * itself.
 */
#include <gtest/gtest.h>

#include "kit_fixture.h"
#include "platform/graphics/camera.h"
#include "platform/kit/ammo_readout.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/player_status.h"
#include "platform/kit/sight_aim.h"
#include "platform/kit/sway_rig.h"
#include "platform/ui/text.h"

namespace kw {
namespace {

using test::KitWorld;

// Turns an angle in the 0 to 360 range into a signed one, so a slight roll to the other side reads
// as small: 350 becomes -10. Without it, a value just under 360 would fail a comparison with 0.
float signedDegrees(float d) {
    return d > 180.0f ? d - 360.0f : d;
}

class SightTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world.addPlayer(Vec3(0.0f, 0.9f, 0.0f), 1);
        gun = &world.weapon(0);
        sight = world.rig.sight;
        // Gives the weapon and view a moment to settle before the first check.
        world.run(0.2f);
    }
    // Reads the local position of the view object, which shows the weapon's offset apart from the
    // player's own movement.
    Vec3 weaponPlace() const { return world.rig.view->transform().localPosition(); }

    KitWorld world;
    test::RecordingWeapon* gun = nullptr;
    SightAim* sight = nullptr;
};

TEST_F(SightTest, AimingZoomsTheViewAndBringsTheWeaponToItsSightsUnlessItMayNot) {
    EXPECT_NEAR(sight->fov, 70.0f, 1e-3f);
    world.run(0.5f);
    EXPECT_NEAR(weaponPlace().x, gun->unzoomXPosition, 1e-3f);
    EXPECT_NEAR(weaponPlace().y, gun->unzoomYPosition, 1e-3f);

    world.hold(Control::Aim);
    world.run(1.0f);
    EXPECT_TRUE(world.rig.status->zoomed);
    EXPECT_NEAR(world.rig.cameraComponent->fieldOfView, gun->zoomFOV, 0.05f);
    EXPECT_NEAR(weaponPlace().x, gun->zoomXPosition, 1e-3f);
    EXPECT_NEAR(weaponPlace().y, gun->zoomYPosition, 1e-3f);

    // The aim button stays down through this and the next refusal, so the flag can only drop
    // because the sight itself forbids zooming.
    sight->reloading = true;  // the reload leaves the sights and they wait for it
    world.frame();
    EXPECT_FALSE(world.rig.status->zoomed);
    sight->reloading = false;
    // Reloading ends in the same frame that canZoom is withdrawn, which leaves canZoom as the sole
    // reason for the second refusal.
    gun->canZoom = false;
    world.frame();
    EXPECT_FALSE(world.rig.status->zoomed);
    gun->canZoom = true;

    world.hold(Control::Aim, false);
    world.run(1.0f);
    EXPECT_NEAR(world.rig.cameraComponent->fieldOfView, 70.0f, 0.05f);

    sight->zoomToggle = true;  // the touch button: one tap in, the next out
    world.tap(Control::Aim);
    // The button is no longer held during this run, so the zoom has to be remembered from the tap.
    world.run(0.2f);
    EXPECT_TRUE(world.rig.status->zoomed);
    world.tap(Control::Aim);
    world.frame();
    EXPECT_FALSE(world.rig.status->zoomed);
}

TEST_F(SightTest, TheWeaponSitsLowerForAClimbAndKicksBackOnEachShot) {
    sight->climbOffset = -0.4f;
    world.run(0.5f);
    EXPECT_NEAR(weaponPlace().y, gun->unzoomYPosition - 0.4f, 1e-3f);
    sight->climbOffset = 0.0f;
    world.run(0.5f);

    // Taken after the climb offset has eased away, so it is the true resting depth to compare
    // with.
    const float rest = weaponPlace().z;
    gun->shooting = true;
    // The start time marks a new shot. `shooting` stays true for the rest of the test, yet the
    // weapon must return to rest, so the kick has to depend on this time.
    gun->shootStartTime = world.time().time();
    world.frame();
    EXPECT_LT(weaponPlace().z, rest + gun->kickBackAmtUnzoom * 0.5f);
    world.run(0.5f);
    EXPECT_NEAR(weaponPlace().z, rest, 1e-3f);  // one kick per shot, not per frame of `shooting`
}

TEST_F(SightTest, TheSwayRollsWithTheShotsRollKickWhileShooting) {
    gun->randZkick = 8.0f;
    gun->shooting = true;
    // Half a second lets the roll ease to within 0.1 degrees of the kick, and the same time is
    // allowed for the way back.
    world.run(0.5f);
    EXPECT_NEAR(signedDegrees(world.rig.sway->transform().localEulerAngles().z), 8.0f, 0.1f);
    gun->shooting = false;
    world.run(0.5f);
    EXPECT_NEAR(signedDegrees(world.rig.sway->transform().localEulerAngles().z), 0.0f, 0.1f);
}

TEST(CameraRigTest, SwingsToThirdPersonAndBackReportingRotatingAndWorksOffTheKick) {
    KitWorld world;
    world.addPlayer();
    CameraRig& rig = *world.rig.cameraRig;
    world.frame();
    rig.setThirdPerson(true);
    // Read before any frame has run: the flag must rise within the call, so other code never sees
    // a swing that has not been announced.
    EXPECT_TRUE(rig.rotating);
    world.run(rig.switchTime * 0.5f);
    EXPECT_TRUE(rig.rotating);
    // Brings the total to one and a half switch times, safely past the end of the swing.
    world.run(rig.switchTime);
    EXPECT_FALSE(rig.rotating);
    EXPECT_NEAR(rig.transform().localPosition().z, -rig.zoomDistance, 1e-3f);
    EXPECT_NEAR(rig.transform().localPosition().y, rig.thirdPersonHeight, 1e-3f);
    rig.setThirdPerson(false);
    world.run(rig.switchTime * 1.5f);
    EXPECT_NEAR(glm::length(rig.transform().localPosition()), 0.0f, 1e-3f);

    // A shot kicks the camera's local rotation; it eases back.
    rig.transform().setLocalRotation(euler(-5.0f, 2.0f, 0.0f));
    // The combined kick is about 5.4 degrees. More than 3 must remain after one frame, which shows
    // an ease and not a snap back.
    world.frame();
    EXPECT_GT(angleBetween(rig.transform().localRotation(), kIdentity), 3.0f);
    world.run(1.0f);
    EXPECT_LT(angleBetween(rig.transform().localRotation(), kIdentity), 0.05f);
}

TEST(AmmoReadoutTest, ShowsTheCountsAndRebuildsTheTextOnlyWhenTheyChange) {
    test::TestWorld world;
    GameObject& object = world.createObject("Ammo");
    Text& text = object.addComponent<Text>();
    AmmoReadout& readout = object.addComponent<AmmoReadout>();
    readout.bulletsLeft = 30;
    readout.ammo = 150;
    world.step(1, 0.02f);
    EXPECT_EQ(text.text(), "30/150");
    // The version stands in for the work of rebuilding: if it is the same after three more steps,
    // the text was not set again for unchanged counts.
    const uint32_t version = text.version();
    world.step(3, 0.02f);
    EXPECT_EQ(text.version(), version);
    readout.bulletsLeft = 29;
    world.step(1, 0.02f);
    EXPECT_EQ(text.text(), "29/150");
    // Neither count changes here, so the readout must also treat this switch as a reason to
    // rebuild.
    readout.showMags = false;  // no magazines: the reserve alone
    world.step(1, 0.02f);
    EXPECT_EQ(text.text(), "150");
}

}  // namespace
}  // namespace kw
