// The weapon's look: flash fades, the muzzle light, shading in the sun's shadow, the flashlight.

#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "platform/graphics/light.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/particle_emitter.h"
#include "platform/kit/input_state.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"
#include "platform/kit/weapon_inventory.h"
#include "weapon_rig.h"

namespace kw::test {
namespace {

// Steps a rig frame by frame and checks what the weapon shows over time: flash alpha, muzzle
// light, shade tint, flashlight, block roll, barrel smoke and sound pitch. Parts that a test needs
// besides the rig's own, such as a sun, a roof or a smoke emitter, are attached in the setup
// callback, and their pointers are kept outside it for the checks. Most timing checks compare
// elapsed game time with a delay or a fade rate and allow a frame or so of error, which is why
// some tests choose a finer step than the rig's default.
TEST(WeaponPresentation, TheFlashFadesAtTheRateOfItsFireMode) {
    struct Case {
        const char* name;
        bool semiAuto;
        int pellets;
        float reduction;
    };
    // The shotgun row is semi-automatic as well, so its slower rate shows that the pellet count
    // decides before the fire mode does.
    const Case cases[] = {
        {"single shot", true, 1, 3.5f}, {"automatic", false, 1, 6.5f}, {"shotgun", true, 8, 2.0f}};
    constexpr float dt = 1.0f / 240.0f;
    for (const Case& c : cases) {
        WeaponRig rig([&](WeaponRig& r) {
            r.weapon->semiAuto = c.semiAuto;
            r.weapon->projectileCount = c.pellets;
        });
        EXPECT_FLOAT_EQ(rig.weapon->muzzleFlashReduction, c.reduction) << c.name;
        EXPECT_FALSE(rig.flashRenderer->enabled()) << "hidden until the first shot";
        // The first argument is how long fire is held and the second the step, so this runs one
        // short frame and gives one shot.
        ASSERT_EQ(rig.holdFire(dt, dt).size(), 1u);
        rig.releaseFire();
        // The starting alpha may lie anywhere from 0.4 to 0.5, so the expected duration is worked
        // out from the value read here. At 3.5 per second, 0.4 lasts about 0.11 s and 0.5 about
        // 0.14 s.
        const float start = rig.flashRenderer->material.tintColor.w;
        EXPECT_GE(start, 0.4f);
        EXPECT_LE(start, 0.5f);
        ASSERT_TRUE(rig.flashRenderer->enabled());
        float shown = 0.0f;
        // The limit of two seconds ends the loop even if the flash stays on; the duration check
        // then fails.
        while (rig.flashRenderer->enabled() && shown < 2.0f) {
            rig.step(1, dt);
            shown += dt;
        }
        // Alpha 0.5 lasts 0.14 s at 3.5 per second and 0.08 s at 6.5: the flash is gone a frame after.
        EXPECT_NEAR(shown, start / c.reduction + dt, 1.5f * dt) << c.name;
        // The fade must stop at exactly 0 and not run on into negative alpha.
        EXPECT_FLOAT_EQ(rig.flashRenderer->material.tintColor.w, 0.0f) << c.name;
    }
}

TEST(WeaponPresentation, TheMuzzleLightHoldsThenFadesOut) {
    // A step of 5 ms makes the delay of 0.1 s twenty frames long, which the step counts below rely
    // on.
    constexpr float dt = 1.0f / 200.0f;
    WeaponRig rig([](WeaponRig& r) {
        r.weapon->muzzleLightDelay = 0.1f;
        r.weapon->muzzleLightReduction = 100.0f;
    });
    EXPECT_FALSE(rig.muzzleLight->enabled());
    ASSERT_EQ(rig.holdFire(dt, dt).size(), 1u);
    rig.releaseFire();
    ASSERT_TRUE(rig.muzzleLight->enabled());
    // Nineteen frames are 0.095 s, just short of the delay, so the light is still at its full 8.
    rig.step(19, dt);
    EXPECT_FLOAT_EQ(rig.muzzleLight->intensity, 8.0f) << "full for the delay";
    // Nine more frames bring the time to 0.14 s, which is 0.04 s into the fade: 8 - 100 * 0.04 =
    // 4. The tolerance of 0.6 is a little more than the 0.5 lost in one frame.
    rig.step(9, dt);
    EXPECT_NEAR(rig.muzzleLight->intensity, 8.0f - 100.0f * 0.04f, 0.6f) << "100 per second after it";
    EXPECT_TRUE(rig.muzzleLight->enabled());
    // From 8 the fade takes 0.08 s and so ends at 0.18 s; after forty frames, 0.2 s, the light
    // must be off.
    rig.step(12, dt);
    EXPECT_FALSE(rig.muzzleLight->enabled()) << "off once it reaches 0";

    // Under water there is no light at all.
    rig.kit.motion->holdingBreath = true;
    // Needed so that the weapon fires at all while the breath is held; the check for one shot
    // would fail otherwise.
    rig.weapon->fireableUnderwater = true;
    ASSERT_EQ(rig.holdFire(dt, dt).size(), 1u);
    EXPECT_FALSE(rig.muzzleLight->enabled());
    EXPECT_FLOAT_EQ(rig.flashRenderer->material.tintColor.x, rig.kit.inventory->waterMuzzleFlashColor.x)
        << "the flash takes the water's colour";
}

TEST(WeaponPresentation, ShadeTintsTheWeaponAndTheSunBringsItBack) {
    GameObject* blocker = nullptr;
    WeaponRig rig([&](WeaponRig& r) {
        GameObject& sun = r.world.createObject("Sun");
        // The sun stands straight overhead at y 60, so the roof at y 10 lies between it and the
        // weapon.
        sun.transform().setPosition(Vec3(0.0f, 60.0f, 0.0f));
        r.kit.inventory->sunLightObj = &sun;
        r.kit.inventory->shadeColor = Color(0.4f, 0.4f, 0.45f, 1.0f);
        r.weapon->shadeWeapon = true;
        blocker = &r.addBox("Roof", Vec3(0.0f, 10.0f, 0.0f), Vec3(20.0f, 0.5f, 20.0f), 0);
    });
    MeshRenderer& model = *rig.meshRenderer;
    rig.stepSeconds(0.5f);
    const float half = model.material.color.x;
    EXPECT_TRUE(rig.weapon->shaded);
    EXPECT_LT(half, 1.0f);
    rig.stepSeconds(3.0f);
    // It eases down until its red is no longer above the shade's, and stays there.
    const float settled = model.material.color.x;
    EXPECT_NEAR(settled, 0.4f, 0.005f);
    // The tint may stop slightly above the shade's red but not below it; the small margin is for
    // rounding.
    EXPECT_GE(settled, 0.4f - 1e-6f);
    // Another half second without a change shows that the colour has come to rest and is not still
    // creeping down.
    rig.stepSeconds(0.5f);
    EXPECT_FLOAT_EQ(model.material.color.x, settled);
    EXPECT_FLOAT_EQ(rig.flashRenderer->material.color.x, settled) << "every part of the model";

    // Switching the roof off clears the line to the sun without moving either the sun or the
    // weapon.
    blocker->setActive(false);
    rig.stepSeconds(3.0f);
    EXPECT_FALSE(rig.weapon->shaded);
    EXPECT_GT(model.material.color.x, 0.99f) << "back to white in the sun";
}

TEST(WeaponPresentation, TheFlashlightButtonSwitchesTheLightOnAndOffWithAClickEachTime) {
    Light* spot = nullptr;
    Light* point = nullptr;
    MeshRenderer* cone = nullptr;
    WeaponRig rig([&](WeaponRig& r) {
        // The flashlight hangs from the weapon, with the glow and the cone as its children, yet
        // each of the three is switched through its own component and is checked by itself.
        GameObject& light = r.world.createObject("Flashlight", r.weaponObject);
        spot = &light.addComponent<Light>();
        spot->type = LightType::Spot;
        point = &r.world.createObject("Glow", &light).addComponent<Light>();
        cone = &r.world.createObject("Cone", &light).addComponent<MeshRenderer>();
        r.weapon->useLight = true;
        r.weapon->lightOn = false;
        r.weapon->spot = spot;
        r.weapon->point = point;
        r.weapon->lightConeMesh = cone;
    });
    EXPECT_FALSE(spot->enabled()) << "the selection puts the light as it was";
    EXPECT_FALSE(point->enabled());
    EXPECT_FALSE(cone->enabled());

    rig.press(&InputState::flashlightPressed);
    EXPECT_TRUE(rig.weapon->lightOn);
    EXPECT_TRUE(spot->enabled() && point->enabled() && cone->enabled());
    EXPECT_EQ(rig.source(1).oneShotsPlaying(), 1);
    rig.step(2);
    rig.press(&InputState::flashlightPressed);
    EXPECT_FALSE(rig.weapon->lightOn);
    EXPECT_FALSE(spot->enabled() || point->enabled() || cone->enabled());
    // The first click is still playing, so the second one raises the count to 2.
    EXPECT_EQ(rig.source(1).oneShotsPlaying(), 2);

    // The beam follows the view from the camera.
    rig.press(&InputState::flashlightPressed);
    EXPECT_NEAR(glm::distance(spot->transform().position(), rig.kit.camera->transform().position()), 0.0f,
                1e-4f);
}

TEST(WeaponPresentation, TheModelRollsIntoTheBlockOnlyOnceFiringStops) {
    WeaponRig rig([](WeaponRig& r) {
        r.weapon->zoomIsBlock = true;
        r.weapon->blockRoll = 30.0f;
    });
    rig.kit.status->zoomed = true;
    // The block is already asked for while fire is held for a full second, so it is the firing
    // that keeps the roll at 0.
    rig.holdFire(1.0f);
    EXPECT_FLOAT_EQ(rig.weapon->weapRollAmt, 0.0f) << "steady while firing";
    EXPECT_NEAR(rig.weapon->weapRollAmtSmoothed, 0.0f, 1e-3f);
    rig.releaseFire();
    rig.stepSeconds(1.0f);
    // The target value is exactly 30 once firing has stopped, while the smoothed one eases towards
    // it and is close after a second. That is why the two checks differ in strictness.
    EXPECT_FLOAT_EQ(rig.weapon->weapRollAmt, 30.0f);
    EXPECT_NEAR(rig.weapon->weapRollAmtSmoothed, 30.0f, 0.1f);
    // The model itself turns about its muzzle to the roll.
    EXPECT_NEAR(deltaAngle(rig.mesh->transform().localEulerAngles().z, rig.weapon->rollRot), 0.0f, 0.5f);
}

TEST(WeaponPresentation, TheBarrelSmokesAfterAStringOfShotsUntilTheDurationOrASprint) {
    struct Case {
        const char* name;
        int shots;
        bool sprintDuringSmoke;
        bool smokes;
    };
    // The smoke needs three shots, so a string of two falls just short. The third row fires as
    // many as the second and differs in the sprint alone.
    const Case cases[] = {{"too short a string", 2, false, false},
                          {"a long enough string", 3, false, true},
                          {"a sprint ends it", 3, true, true}};
    for (const Case& c : cases) {
        ParticleEmitter* smoke = nullptr;
        WeaponRig rig([&](WeaponRig& r) {
            smoke = &r.world.createObject("BarrelSmoke").addComponent<ParticleEmitter>();
            smoke->emissionRate = 3.0f;  // particles per frame of smoke
            // Particles outlive the test's watch and the limit is high, so the count does not fall
            // or stick while smoke is coming out; a rise in a frame then means that the barrel
            // smoked in it.
            smoke->startLifetime = 10.0f;
            smoke->maxParticles = 1000;
            r.weapon->barrelSmokeParticles = smoke;
            r.weapon->barrelSmokeShots = 3;
            r.weapon->barrelSmokeDuration = 0.5f;
        });
        std::vector<WeaponRig::Shot> shots;
        // Fire is held one step at a time and the shots are added up, so the string stops as soon
        // as it has the wanted length.
        while (int(shots.size()) < c.shots) {
            auto more = rig.holdFire(WeaponRig::kDt);
            shots.insert(shots.end(), more.begin(), more.end());
        }
        rig.releaseFire();
        const float last = shots.back().gameTime;
        float first = -1.0f, end = -1.0f;
        // Two seconds cover the pause of 0.45 s and the smoke of 0.5 s, with about a second left
        // over in which smoke that failed to stop would be seen.
        while (rig.world.time().time() < last + 2.0f) {
            const int before = smoke->particleCount();
            rig.step(1);
            const float t = rig.world.time().time();
            if (smoke->particleCount() > before) {
                if (first < 0.0f) first = t;
                end = t;
            }
            // The sprint begins a little over 0.1 s after the first smoke, well before the 0.5 s
            // are up, so an early end can be put down to it.
            if (c.sprintDuringSmoke && first > 0.0f && t > first + 0.1f) rig.kit.motion->sprintActive = true;
        }
        EXPECT_EQ(first > 0.0f, c.smokes) << c.name;
        EXPECT_FALSE(rig.weapon->barrelSmokeActive) << c.name;
        // Without smoke the first time is still -1, and the differences below would mean nothing.
        if (!c.smokes) continue;
        EXPECT_NEAR(first - last, 0.45f, 2 * WeaponRig::kDt) << c.name << ": it starts after a pause";
        EXPECT_NEAR(end - first, c.sprintDuringSmoke ? 0.1f : 0.5f, 2 * WeaponRig::kDt) << c.name;
    }
}

TEST(WeaponPresentation, WhilePausedOnlyTheShotPitchesFollowTheClock) {
    WeaponRig rig;
    ASSERT_EQ(rig.holdFire(WeaponRig::kDt).size(), 1u);
    rig.world.clock().setTimeScale(0.0f);
    // The alpha is read after the shot and before the paused frames, so the flash is known to be
    // part way through its fade.
    const float alpha = rig.flashRenderer->material.tintColor.w;
    // Fire has not been released since the shot, so these ten frames also show that a held trigger
    // does nothing while time stands still.
    rig.step(10);
    EXPECT_FLOAT_EQ(rig.source(0).pitch, 0.0f);
    EXPECT_FLOAT_EQ(rig.source(1).pitch, 0.0f);
    EXPECT_FLOAT_EQ(rig.flashRenderer->material.tintColor.w, alpha) << "the flash holds still";
    EXPECT_EQ(rig.weapon->bulletsLeft, 29) << "no shots while paused";
    rig.world.clock().setTimeScale(0.5f);
    rig.step(1);
    EXPECT_FLOAT_EQ(rig.source(1).pitch, 0.5f);
    // Source 1 follows the time scale directly, while source 0 multiplies it by the weapon's own
    // fire pitch; at a scale of 0 both come to 0.
    EXPECT_FLOAT_EQ(rig.source(0).pitch, rig.weapon->firePitch * 0.5f);
}

}  // namespace
}  // namespace kw::test
