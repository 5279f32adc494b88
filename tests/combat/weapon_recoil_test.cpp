// Recoil: the kick strengths by stance, the roll bound, the climb and the spray that grow in long strings.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/kit/look_control.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"
#include "weapon_rig.h"

namespace kw::test {
namespace {

TEST(WeaponRecoil, KickStrengthsFollowTheStance) {
    struct Case {
        const char* name;
        bool zoomed, prone, crouched, moving, melee;
        float upFactor, rollFactor;
    };
    const Case cases[] = {
        {"zoomed", true, false, false, false, false, 1.0f, 1.0f},
        {"prone", false, true, false, false, false, 1.0f, 1.0f},
        {"standing", false, false, false, false, false, 1.75f, 0.5f},
        {"standing and moving", false, false, false, true, false, 1.75f, 0.5f},
        {"crouched", false, false, true, false, false, 1.75f, 0.5f},
        {"crouched and moving", false, false, true, true, false, 2.75f, 0.5f},
        {"zoomed with a melee weapon", true, false, false, false, true, 1.75f, 0.5f},
    };
    WeaponRig rig([](WeaponRig& r) {
        r.weapon->kickUp = 7.0f;
        r.weapon->kickSide = 2.0f;
        r.weapon->kickRoll = 15.0f;
    });
    WeaponBehavior& w = *rig.weapon;
    PlayerMotion& motion = *rig.kit.motion;
    // One rig serves all rows, so each row writes every flag; one left out would carry over from
    // the row before. No frame is stepped before the kick, so the values stay as set here.
    for (const Case& c : cases) {
        rig.kit.status->zoomed = c.zoomed;
        motion.prone = c.prone;
        motion.crouched = c.crouched;
        w.horizontal = c.moving ? 0.5f : 0.0f;
        // A swing delay above zero marks a melee weapon, which gets the standing factors even when
        // zoomed.
        w.meleeSwingDelay = c.melee ? 0.4f : 0.0f;
        w.WeaponKick();
        EXPECT_FLOAT_EQ(w.kickUpAmt, 7.0f * c.upFactor) << c.name;
        EXPECT_FLOAT_EQ(w.kickSideAmt, 2.0f * c.upFactor) << c.name;
        EXPECT_FLOAT_EQ(w.kickRollAmt, 15.0f * c.rollFactor) << c.name;
    }
}

// The rig stands unzoomed, so the roll strength is 12 × 0.5 = 6 and each random roll must measure
// between 4.5 and 6, to either side.
TEST(WeaponRecoil, TheRollKickStaysWithinItsStrengthAndTheViewTurnsUp) {
    WeaponRig rig([](WeaponRig& r) { r.weapon->kickRoll = 12.0f; });
    WeaponBehavior& w = *rig.weapon;
    Transform& camera = rig.kit.camera->transform();
    bool left = false, right = false;
    for (int i = 0; i < 300; ++i) {
        // A kick turns the camera from where it is, so the view is levelled first; otherwise the
        // pitch of earlier kicks would add to the one measured.
        camera.setLocalRotation(kIdentity);
        w.WeaponKick();
        ASSERT_LE(std::fabs(w.randZkick), w.kickRollAmt + 1e-5f) << "kick " << i;
        // The random part is at least half the strength, and 1.5 times that before the bound.
        ASSERT_GE(std::fabs(w.randZkick), 0.75f * w.kickRollAmt - 1e-5f) << "kick " << i;
        (w.randZkick < 0.0f ? left : right) = true;
        // A tenth of the way towards 1.5..2 times the (standing, 1.75 times) upward kick.
        const float pitchUp = -deltaAngle(0.0f, camera.localEulerAngles().x);
        ASSERT_GE(pitchUp, 0.1f * 1.5f * w.kickUpAmt - 0.1f) << "kick " << i;
        ASSERT_LE(pitchUp, 0.1f * 2.0f * w.kickUpAmt + 0.1f) << "kick " << i;
    }
    EXPECT_TRUE(left && right) << "the roll goes both ways";
}

// The growth is 1.2 for the first five shots, so each of them climbs 0.5 × 1.2 = 0.6 sideways.
// After that it is a power of the shots past the limit: about 1.61 for the sixth and 2.12 for the
// seventh, which makes climbs of about 0.80 and 1.06.
TEST(WeaponRecoil, TheClimbGrowsOnlyAfterShotsBeforeRecoil) {
    WeaponRig rig([](WeaponRig& r) {
        WeaponBehavior& w = *r.weapon;
        w.useViewClimb = true;
        w.useRecoilIncrease = true;
        w.shotsBeforeRecoil = 4;
        w.viewKickIncrease = 1.75f;
        // Without a side kick the sideways climb is the growth alone: (g × 0.5) × viewClimbRight.
        w.kickSide = 0.0f;
        w.viewClimbRight = 1.0f;
        // A hundred rounds keep a reload from breaking the string.
        w.bulletsLeft = w.bulletsPerClip = 100;
    });
    LookControl& look = *rig.kit.look;  // switched off: the accumulators only add up
    std::vector<float> climbs;
    float before = look.horizontalRecoil;
    rig.kit.input->fireHeld = true;
    while (climbs.size() < 8) {
        const int left = rig.weapon->bulletsLeft;
        rig.step(1);
        if (rig.weapon->bulletsLeft == left) continue;
        climbs.push_back(look.horizontalRecoil - before);
        before = look.horizontalRecoil;
    }
    for (int shot = 0; shot < 5; ++shot)
        EXPECT_NEAR(climbs[size_t(shot)], 0.5f * 1.2f, 1e-5f) << "shot " << shot + 1;
    // The sixth shot sees five earlier shots in the string: (5 + 1 - 4) ^ (1.2 / 1.75).
    EXPECT_NEAR(climbs[5], 0.5f * std::pow(2.0f, 1.2f / 1.75f), 1e-5f);
    EXPECT_NEAR(climbs[6], 0.5f * std::pow(3.0f, 1.2f / 1.75f), 1e-5f);
    EXPECT_GT(look.verticalRecoil, 0.0f) << "the view climbs as well";

    // A pause ends the string: the growth starts over.
    rig.releaseFire();
    rig.stepSeconds(0.5f);
    EXPECT_EQ(rig.weapon->bulletsJustFired, 0);
}

// The first row has eight earlier shots but no growth, so their number must not widen the spray.
// With growth on, five earlier shots give (5 + 1 - 4) ^ 0.6, about 1.52 times the spread, and
// eight give 5 ^ 0.6, about 2.63 times.
TEST(WeaponRecoil, TheSprayFollowsTheStanceAndGrowsOnlyAfterShotsBeforeRecoil) {
    struct Case {
        const char* name;
        bool zoomed, crouched, selectedSingle, increase;
        int earlierShots;  ///< `bulletsJustFired` when the pellet leaves
        float spray;       ///< the widest slope on either axis
    };
    const float s = 0.1f;
    const Case cases[] = {
        {"from the hip", false, false, false, false, 8, s},
        {"zoomed", true, false, false, false, 0, s / 3.0f},
        {"zoomed on single shot", true, false, true, false, 0, s / 5.0f},
        {"single shot from the hip", false, false, true, false, 0, s * 0.5f},
        {"crouched", false, true, false, false, 0, s * 0.75f},
        {"zoomed and crouched", true, true, false, false, 0, s / 3.0f * 0.75f},
        {"growing, first shot", false, false, false, true, 0, 1.2f * s},
        {"growing, fifth shot", false, false, false, true, 4, 1.2f * s},
        {"growing, sixth shot", false, false, false, true, 5, std::pow(2.0f, 1.2f / 2.0f) * s},
        {"growing, ninth shot", false, false, false, true, 8, std::pow(5.0f, 1.2f / 2.0f) * s},
    };
    WeaponRig rig([&](WeaponRig& r) {
        r.weapon->shotSpread = s;
        r.weapon->shotsBeforeRecoil = 4;
        r.weapon->aimDirRecoilIncrease = 2.0f;
        r.weapon->fireModeSelectable = true;
    });
    WeaponBehavior& w = *rig.weapon;
    // In the weapon's own space the direction has z = 1 and the two slopes in x and y, whichever
    // way the rig faces. It is not a unit vector.
    const Quat toWeapon = glm::inverse(w.transform().rotation());
    for (const Case& c : cases) {
        rig.kit.status->zoomed = c.zoomed;
        rig.kit.motion->crouched = c.crouched;
        w.semiAuto = c.selectedSingle;
        w.useRecoilIncrease = c.increase;
        w.bulletsJustFired = c.earlierShots;
        // The spray is a slope of up to its width on each axis, drawn evenly.
        float widest = 0.0f;
        for (int i = 0; i < 2000; ++i) {
            const Vec3 local = toWeapon * w.SprayDirection();
            ASSERT_NEAR(local.z, 1.0f, 1e-5f) << c.name;
            widest = std::max({widest, std::fabs(local.x), std::fabs(local.y)});
        }
        EXPECT_LE(widest, c.spray + 1e-5f) << c.name;
        // Each row makes 4000 draws, 2000 on each axis. For all of them to miss the top 2 percent
        // of the width is practically impossible, so this lower bound does not fail by chance.
        EXPECT_GT(widest, 0.98f * c.spray) << c.name;
    }
}

}  // namespace
}  // namespace kw::test
