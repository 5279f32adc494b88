// Bows and thrown weapons: drawn while fire is held, launched from the pool after the release.

#include <gtest/gtest.h>

#include "platform/graphics/camera.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/effect_pool.h"
#include "platform/kit/input_state.h"
#include "platform/kit/look_control.h"
#include "platform/kit/projectiles.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "weapon_rig.h"

namespace kw::test {
namespace {

// Exercises a weapon that charges while fire is held and launches a pooled projectile some time
// after release. The arrow pool and the bow settings are shared by the tests, which drive the
// trigger through WeaponRig, step the world and read the result back from the weapon. A drop of
// ammo from 10 to 9 is the sign of a launch, and from then on the projectile and its body are read
// through the weapon. The hold time sets fireHoldMult, which feeds the arrow's speed factor and
// shortens a grenade's fuse.
constexpr int kArrowEntry = 1;
constexpr int kGrenadeEntry = 2;

void addArrowPool(WeaponRig& rig) {
    // The push order fixes the indices: "mark" takes 0, so the arrow lands on kArrowEntry (1) and
    // the grenade on kGrenadeEntry (2). Inserting an entry before them would make the bow launch
    // the wrong object.
    EffectPool& pool = rig.world.createObject("Pool").addComponent<EffectPool>();
    pool.entries.push_back({"mark", [](GameObject&) {}, 1});
    pool.entries.push_back({"arrow",
                            [](GameObject& o) {
                                o.addComponent<SphereCollider>().radius = 0.05f;
                                RigidBody& body = o.addComponent<RigidBody>();
                                body.mass = 0.1f;
                                body.useGravity = false;
                                o.addComponent<MeshRenderer>();
                                o.addComponent<ArrowProjectile>();
                            },
                            4});
    pool.entries.push_back({"grenade",
                            [](GameObject& o) {
                                o.addComponent<SphereCollider>().radius = 0.05f;
                                o.addComponent<RigidBody>().mass = 0.4f;
                                o.addComponent<GrenadeProjectile>();
                            },
                            2});
}

WeaponRig::Configure bow() {
    // The callback dereferences r.weapon at once, so the rig must have created its weapon before
    // running it. Tests that need other settings call bow()(r) first and then override fields.
    return [](WeaponRig& r) {
        addArrowPool(r);
        WeaponBehavior& w = *r.weapon;
        w.fireOnRelease = true;
        w.projectilePoolIndex = kArrowEntry;
        w.doReload = false;
        w.ammo = 10;
        w.pullTime = 0.5f;
        w.releaseTime = 0.5f;
        w.maxHoldTime = 3.0f;
        w.projectileForce = 2.0f;
    };
}

TEST(WeaponDraw, ABowLetGoEarlyDrawsUntilPullTimeAndLaunchesReleaseTimeLater) {
    WeaponRig rig(bow());
    WeaponBehavior& w = *rig.weapon;
    // Time of the first step of the hold, one kDt after now; the draw is measured from here.
    const float drawn = rig.world.time().time() + WeaponRig::kDt;
    EXPECT_TRUE(rig.holdFire(0.2f).empty());
    EXPECT_TRUE(w.fireOnReleaseState) << "drawing";
    EXPECT_TRUE(rig.weaponAnimator->getTrigger("Pull"));
    // The strength is the held time over maxHoldTime: 0.2 s of 3.0 s gives about 0.067.
    EXPECT_NEAR(w.fireHoldMult, 0.2f / 3.0f, 0.01f);
    rig.releaseFire();

    // Let go before `pullTime`: the draw goes on until it has lasted that long.
    float released = -1.0f, launched = -1.0f;
    // Release is due about 0.5 s after the draw began and launch 0.5 s after that, so the 2 s
    // limit leaves room and still ends the loop if nothing flies.
    while (rig.world.time().time() < drawn + 2.0f && launched < 0.0f) {
        rig.step(1);
        // Keeps the first step at which the drawing state is off; the negative start value marks
        // "not seen yet".
        if (released < 0.0f && !w.fireOnReleaseState) released = rig.world.time().time();
        if (w.ammo == 9) launched = rig.world.time().time();
    }
    ASSERT_GT(released, 0.0f);
    ASSERT_GT(launched, 0.0f);
    EXPECT_NEAR(released - drawn, w.pullTime, 2 * WeaponRig::kDt);
    EXPECT_TRUE(rig.weaponAnimator->getTrigger("Fire"));
    EXPECT_NEAR(launched - released, w.releaseTime, 2 * WeaponRig::kDt)
        << "the arrow flies after the release";

    ASSERT_TRUE(w.projectile);
    const ArrowProjectile* arrow = w.projectile->getComponent<ArrowProjectile>();
    ASSERT_NE(arrow, nullptr);
    EXPECT_NEAR(arrow->speedFactor, 0.2f / 3.0f, 0.01f) << "the strength of the draw";
    // The launch uses up the charge, so the next draw starts from zero. The arrow keeps its own
    // copy in speedFactor.
    EXPECT_FLOAT_EQ(w.fireHoldMult, 0.0f);
    EXPECT_FALSE(w.doReleaseFire);
    rig.step(2);
    EXPECT_GT(w.projBody->velocity().z, 1.0f) << "launched along the aim";
}

TEST(WeaponDraw, ALongerDrawGivesAStrongerLaunch) {
    float speeds[2] = {};
    const float holds[2] = {0.6f, 2.4f};
    for (int i = 0; i < 2; ++i) {
        WeaponRig rig([](WeaponRig& r) {
            bow()(r);
            r.weapon->pullProjectileForce = true;
        });
        rig.holdFire(holds[i]);
        rig.releaseFire();
        // Both holds exceed pullTime, so what remains is the 0.5 s releaseTime; 1.2 s covers it.
        rig.stepSeconds(1.2f);
        ASSERT_EQ(rig.weapon->ammo, 9) << holds[i];
        speeds[i] = rig.weapon->projBody->velocity().z;
    }
    // The draws are 0.6 / 3 = 0.2 and 2.4 / 3 = 0.8 of full strength. The factor 1.5 asks for a
    // clear gain without fixing the exact curve.
    EXPECT_GT(speeds[1], speeds[0] * 1.5f);
}

TEST(WeaponDraw, AnArrowLaunchedInsideANearCameraShowsOnlyAfterAMoment) {
    struct Case {
        const char* name;
        float nearClip;
        bool deadzone, thirdPerson;
        float hidden;  ///< seconds the arrow stays out of sight
    };
    const Case cases[] = {
        {"near camera", 0.05f, false, false, 0.2f},
        {"far enough camera", 0.3f, false, false, 0.0f},
        {"near camera in dead-zone aiming", 0.05f, true, false, 0.0f},
        {"third person", 0.3f, false, true, 0.2f},
    };
    for (const Case& c : cases) {
        WeaponRig rig(bow());
        rig.kit.cameraComponent->nearClip = c.nearClip;
        rig.kit.look->deadzoneAiming = c.deadzone;
        rig.kit.cameraRig->thirdPerson = c.thirdPerson;
        rig.holdFire(0.6f);
        rig.releaseFire();
        float launched = -1.0f, shown = -1.0f;
        // Ends once the arrow is seen; the 10 s limit turns an arrow that stays hidden into a
        // failed assertion below.
        while (shown < 0.0f && rig.world.time().time() < 10.0f) {
            rig.step(1);
            const float t = rig.world.time().time();
            if (launched < 0.0f && rig.weapon->ammo == 9) {
                launched = t;
                EXPECT_FLOAT_EQ(rig.weapon->projectile->getComponent<ArrowProjectile>()->visibleDelay,
                                c.hidden)
                    << c.name;
            }
            // Testing launched first keeps the projectile from being read before there is one.
            // Running after the launch check, it can set both times in the same step, which the
            // cases with no delay need.
            if (launched >= 0.0f && rig.weapon->projectile->getComponent<MeshRenderer>()->enabled())
                shown = t;
        }
        ASSERT_GE(launched, 0.0f) << c.name;
        ASSERT_GE(shown, 0.0f) << c.name;
        // Both times are sampled once per step, so the difference may be off by a step.
        EXPECT_NEAR(shown - launched, c.hidden, 1.5f * WeaponRig::kDt) << c.name;
    }
}

TEST(WeaponDraw, AGrenadeHeldLongerGoesOffSooner) {
    for (float hold : {0.6f, 2.4f}) {
        WeaponRig rig([](WeaponRig& r) {
            bow()(r);
            r.weapon->projectilePoolIndex = kGrenadeEntry;
            r.weapon->fuseTime = 2.0f;
        });
        WeaponBehavior& w = *rig.weapon;
        rig.holdFire(hold);
        rig.releaseFire();
        float strength = -1.0f;
        while (w.ammo == 10 && rig.world.time().time() < 10.0f) {
            rig.step(1);
            // Captured at the release, because fireHoldMult is back at zero by the time the ammo
            // drops.
            if (strength < 0.0f && !w.fireOnReleaseState) strength = w.fireHoldMult;
        }
        ASSERT_EQ(w.ammo, 9) << hold;
        EXPECT_NEAR(strength, hold / 3.0f, 0.02f) << hold;
        const GrenadeProjectile* grenade = w.projectile->getComponent<GrenadeProjectile>();
        ASSERT_NE(grenade, nullptr);
        // With fuseTime 2.0, a strength of 0.2 gives 2 * 0.8 + 0.2 = 1.8 s and a strength of 0.8
        // gives 0.6 s. The added 0.2 s keeps a full draw from yielding a zero fuse.
        EXPECT_FLOAT_EQ(grenade->fuseTime, 2.0f * (1.0f - strength) + 0.2f) << hold;
        EXPECT_FALSE(grenade->hasExploded());
    }
}

}  // namespace
}  // namespace kw::test
