// Pellets, hits and what they hand on: flesh impacts, water, the action camera, the off-hand strike.

#include <gtest/gtest.h>

#include <cmath>

#include "combat/action_camera.h"
#include "platform/audio/audio_source.h"
#include "platform/enemy_ai/enemy_health.h"
#include "platform/graphics/particle_emitter.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/impact_effects.h"
#include "platform/kit/input_state.h"
#include "platform/kit/look_control.h"
#include "platform/kit/player_status.h"
#include "platform/services/haptics.h"
#include "weapon_rig.h"

namespace kw::test {
namespace {

// Fires the rig's weapon at boxes and enemies placed in front of it and checks what a hit leads
// to: health lost, particles per surface, the hand-over to the action camera, haptic pulses. Each
// test builds its own WeaponRig; where the weapon needs other settings, a callback given to the
// constructor makes them, and targets are added afterwards. The returned list of shots is checked
// with ASSERT, so a shot that did not happen ends the test before its effects are judged. Particle
// counts are read from the emitter of one surface, so effects on different surfaces can be told
// apart.
int particles(const WeaponRig& rig, ImpactEffects::Surface surface) {
    return rig.kit.impacts->emitter(surface)->particleCount();
}

TEST(WeaponHits, ShotgunCastsEveryPelletButDrawsOnlyThreeFleshImpacts) {
    WeaponRig rig([](WeaponRig& r) {
        // Eight pellets of 10 damage take 80 from the enemy's 1000 health and leave 920, so a lost
        // or doubled pellet shows up in the sum.
        r.weapon->projectileCount = 8;
        r.weapon->shotSpread = 0.04f;
        r.weapon->damage = 10;
    });
    // The target is 4 units wide and high so that the spread does not carry a pellet past its
    // edge; the count of eight hits below depends on that.
    EnemyHealth& enemy = rig.addEnemy(Vec3(0.0f, 1.6f, 6.0f), Vec3(4.0f, 4.0f, 0.5f), 1000.0f, "Flesh");
    EXPECT_FLOAT_EQ(rig.weapon->muzzleFlashReduction, 2.0f) << "a shotgun's flash fades slowly";

    ASSERT_EQ(rig.holdFire(WeaponRig::kDt).size(), 1u);
    EXPECT_FLOAT_EQ(enemy.health, 1000.0f - 8 * 10) << "every pellet is a ray of its own";
    EXPECT_EQ(rig.weapon->hitCount, 8);
    // Damage and drawing are counted apart: eight pellets hurt, but the particles add up to three
    // impacts' worth.
    EXPECT_EQ(particles(rig, ImpactEffects::Surface::Flesh), 3 * rig.kit.impacts->impactParticles);
    EXPECT_EQ(rig.weapon->bulletsLeft, 29) << "one shell for all pellets";
}

TEST(WeaponHits, AShotIntoWaterGoesOnBelowTheSurfaceAndHurtsWithoutAnImpact) {
    WeaponRig rig;
    // The water is a thin slab from z 3.9 to 4.1 across the line of fire, well in front of the
    // enemy, whose face is at z 7.75. The ray must meet the surface first and then go on to do its
    // damage.
    GameObject& water = rig.addBox("Water", Vec3(0.0f, 1.6f, 4.0f), Vec3(6.0f, 6.0f, 0.2f),
                                   WeaponBehavior::kWaterRayLayer, "Water");
    EnemyHealth& below = rig.addEnemy(Vec3(0.0f, 1.6f, 8.0f), Vec3(2.0f, 2.0f, 0.5f), 100.0f, "Flesh");
    (void)water;

    ASSERT_EQ(rig.holdFire(WeaponRig::kDt).size(), 1u);
    EXPECT_FLOAT_EQ(below.health, 100.0f - float(rig.weapon->damage));
    EXPECT_EQ(particles(rig, ImpactEffects::Surface::Water), rig.kit.impacts->impactParticles)
        << "the surface shows the hit";
    EXPECT_EQ(particles(rig, ImpactEffects::Surface::Flesh), 0) << "the second hit draws nothing";

    // Without the water the same ray stops at nothing on its layer and is not continued.
    water.setActive(false);
    // Releasing fire and waiting 0.2 s lets the weapon become ready again, so that the next step
    // yields exactly one shot.
    rig.releaseFire();
    rig.stepSeconds(0.2f);
    ASSERT_EQ(rig.holdFire(WeaponRig::kDt).size(), 1u);
    // Health was not reset, so the loss is that of both shots: one through the water and one
    // direct.
    EXPECT_FLOAT_EQ(below.health, 100.0f - 2.0f * float(rig.weapon->damage));
    EXPECT_GT(particles(rig, ImpactEffects::Surface::Flesh), 0) << "a direct hit draws its impact";
}

TEST(WeaponHits, ACharacterHitIsHandedToTheActionCameraWithoutDamage) {
    // The pointer is declared outside because the callback fills it in while the rig is being
    // built, and the checks below still need it.
    ActionCameraScript* script = nullptr;
    WeaponRig rig([&](WeaponRig& r) {
        GameObject& cam = r.world.createObject("ActionCam");
        script = &cam.addComponent<ActionCameraScript>();
        r.weapon->ActionCam = &cam;
        // This child object is the one difference in setup from the next test; without it the
        // action camera is left out and the enemy is hurt directly.
        r.weapon->bulletStartPosition = &r.world.createObject("BulletStart", &cam);
    });
    ASSERT_FALSE(script->gameObject().activeSelf()) << "the rig waits switched off";
    // Centred at x 0.5 and 2 wide, the box spans x from -0.5 to 1.5, so the line of fire at x 0
    // hits it off centre.
    EnemyHealth& enemy = rig.addEnemy(Vec3(0.5f, 1.6f, 10.0f), Vec3(2.0f, 2.0f, 1.0f), 100.0f, "Flesh");

    ASSERT_EQ(rig.holdFire(WeaponRig::kDt).size(), 1u);
    EXPECT_FLOAT_EQ(enemy.health, 100.0f) << "the weapon itself does no damage";
    EXPECT_TRUE(script->gameObject().activeSelf());
    ASSERT_TRUE(script->_target.valid());
    EXPECT_EQ(script->_target.gameObject(), &enemy.gameObject());
    // The target point is where the ray met the box, not the box's centre: centre z 10 less half
    // the depth of 1 gives 9.5.
    EXPECT_NEAR(script->_target.point.z, 9.5f, 1e-3f);
    EXPECT_TRUE(Log::contains("print this is action cam"));
    EXPECT_GT(particles(rig, ImpactEffects::Surface::Flesh), 0) << "the impact is drawn at once";
    // The instance is checked after a further frame, since the script registers itself on starting
    // and not on being switched on.
    rig.step(1);
    EXPECT_EQ(ActionCameraScript::Instance.get(), script) << "the rig registers when it starts";
}

TEST(WeaponHits, WithoutABulletStartTheActionCameraIsLeftOutAndTheCharacterTakesTheShot) {
    ActionCameraScript* script = nullptr;
    WeaponRig rig([&](WeaponRig& r) {
        GameObject& cam = r.world.createObject("ActionCam");
        script = &cam.addComponent<ActionCameraScript>();
        r.weapon->ActionCam = &cam;
    });
    EnemyHealth& enemy = rig.addEnemy(Vec3(0.5f, 1.6f, 10.0f), Vec3(2.0f, 2.0f, 1.0f), 100.0f, "Flesh");
    ASSERT_EQ(rig.holdFire(WeaponRig::kDt).size(), 1u);
    // Same enemy and same shot as in the test before, but here the weapon's own damage is taken
    // off at once.
    EXPECT_FLOAT_EQ(enemy.health, 100.0f - float(rig.weapon->damage));
    EXPECT_FALSE(script->gameObject().activeSelf());
    EXPECT_FALSE(script->_target.valid());
}

TEST(WeaponHits, InThirdPersonWhatIsWithinArmsLengthOfTheChestIsHitElseWhatTheViewCentreSees) {
    // A small target just above the view line, in the chest's line of fire; a wall behind it on the
    // view line.
    struct Case {
        float distance;
        bool nearOneHit;
    };
    for (const Case c : {Case{1.0f, true}, Case{3.0f, false}}) {
        WeaponRig rig;
        // A 0.2 cube centred at y 1.75 reaches down to 1.65, so a view line at 1.6 passes just
        // under it. What can hit it is the line from the chest.
        EnemyHealth& near = rig.addEnemy(Vec3(0.0f, 1.75f, c.distance), Vec3(0.2f), 100.0f);
        // The wall is 0.4 high, from y 1.4 to 1.8, so the view line does meet it. Exactly one of
        // the two enemies must lose health in each case.
        EnemyHealth& wall = rig.addEnemy(Vec3(0.0f, 1.6f, 10.0f), Vec3(4.0f, 0.4f, 0.5f), 100.0f);
        rig.kit.cameraRig->thirdPerson = true;
        // One frame runs with the third-person flag set before the shot is fired.
        rig.step(1);
        ASSERT_EQ(rig.holdFire(WeaponRig::kDt).size(), 1u) << c.distance;
        EXPECT_EQ(near.health < 100.0f, c.nearOneHit) << c.distance;
        EXPECT_EQ(wall.health < 100.0f, !c.nearOneHit) << c.distance;
    }
}

TEST(WeaponHits, DeadZoneAimingShootsBetweenTheWeaponAndTheView) {
    // The weapon points 20 degrees right of the view: in dead-zone aiming the shot goes halfway.
    for (bool deadzone : {false, true}) {
        WeaponRig rig([](WeaponRig& r) { r.weapon->gunAnglesTarget = Vec3(0.0f, 20.0f, 0.0f); });
        const float z = 10.0f;
        // At z 10 the two targets sit at x 1.76 (10 degrees) and x 3.64 (20 degrees). Each is 1
        // wide, so they span about 1.26 to 2.26 and 3.14 to 4.14; they do not overlap, and one ray
        // cannot hit both.
        EnemyHealth& halfway =
            rig.addEnemy(Vec3(z * std::tan(10.0f * kDeg2Rad), 1.6f, z), Vec3(1.0f, 1.0f, 0.5f), 100.0f);
        EnemyHealth& alongWeapon =
            rig.addEnemy(Vec3(z * std::tan(20.0f * kDeg2Rad), 1.6f, z), Vec3(1.0f, 1.0f, 0.5f), 100.0f);
        rig.kit.look->deadzoneAiming = deadzone;
        rig.step(1);
        ASSERT_EQ(rig.holdFire(WeaponRig::kDt).size(), 1u) << deadzone;
        EXPECT_EQ(halfway.health < 100.0f, deadzone) << deadzone;
        EXPECT_EQ(alongWeapon.health < 100.0f, !deadzone) << deadzone;
    }
}

TEST(WeaponHits, OffhandStrikeHitsWithItsOwnDamageAndReachAndUsesNoBullet) {
    struct Case {
        float distance;  ///< from the camera to the enemy's face
        bool reached;
    };
    // The reach is set to 1.5, so one distance lies inside it and the other outside.
    for (const Case c : {Case{1.2f, true}, Case{2.0f, false}}) {
        WeaponRig rig([](WeaponRig& r) {
            r.weapon->offhandMeleeAttack = true;
            r.weapon->offhandMeleeDamage = 100.0f;
            r.weapon->offhandMeleeRange = 1.5f;
            // Shots are set to be heard, so silence during the strike must come from the strike,
            // and the last check can see the setting return.
            r.weapon->initialSilentShots = false;
        });
        // The box is 0.5 deep, so adding half of that to its centre puts the near face at the
        // case's distance.
        EnemyHealth& enemy =
            rig.addEnemy(Vec3(0.0f, 1.6f, c.distance + 0.25f), Vec3(1.0f, 1.0f, 0.5f), 1000.0f, "Flesh");
        rig.press(&InputState::meleePressed);
        EXPECT_TRUE(rig.weapon->meleeActive);
        EXPECT_TRUE(rig.weapon->silentShots) << "a strike makes no noise the NPCs hear";
        EXPECT_EQ(rig.source(0).oneShotsPlaying(), 1) << "the melee sound";
        // Damage comes after a wind-up, so the health is read 0.3 s later and not right after the
        // press.
        rig.stepSeconds(0.3f);
        EXPECT_FLOAT_EQ(enemy.health, c.reached ? 900.0f : 1000.0f) << "distance " << c.distance;
        EXPECT_EQ(rig.weapon->bulletsLeft, 30);
        rig.stepSeconds(0.2f);
        EXPECT_FALSE(rig.weapon->meleeActive) << "the strike ends after its time";
        // Shots are the weapon's own again: damage, bullet and the configured noise.
        ASSERT_EQ(rig.holdFire(WeaponRig::kDt).size(), 1u);
        EXPECT_EQ(rig.weapon->bulletsLeft, 29);
        EXPECT_FALSE(rig.weapon->silentShots);
    }
}

TEST(WeaponHits, EveryShotPulsesUnlessVibrationIsOff) {
    struct Case {
        const char* name;
        int stored;  ///< -1: no key
        uint64_t pulses;
    };
    for (const Case c : {Case{"absent", -1, 3}, Case{"on", 1, 3}, Case{"off", 0, 0}}) {
        WeaponRig rig([&](WeaponRig& r) {
            r.weapon->PlayerModelAnim = &r.kit.player->addComponent<Animator>();
            // With -1 nothing is written, which tests the default: a missing key must behave like
            // a stored 1.
            if (c.stored >= 0) r.world.settings().setInt("vibration", c.stored);
        });
        Haptics& haptics = rig.world.system<Haptics>();
        // Clearing after the rig is built keeps pulses from its setup out of the count.
        haptics.clearRecords();
        // Three shots in a quarter second make the expected count three, one pulse per shot.
        ASSERT_EQ(rig.holdFire(0.25f).size(), 3u);
        EXPECT_EQ(uint64_t(haptics.count(HapticPattern::MediumImpact)), c.pulses) << c.name;
    }
}

}  // namespace
}  // namespace kw::test
