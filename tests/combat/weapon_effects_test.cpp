// What a shot leaves behind: tracers, casings, the puff of muzzle smoke and the barrel's smoke after a
// long string, from first person, zoomed, third person and under water.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/graphics/line_renderer.h"
#include "platform/graphics/particle_emitter.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/effect_pool.h"
#include "platform/kit/impact_effects.h"
#include "platform/kit/input_state.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"
#include "platform/kit/shell_casing.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "weapon_rig.h"

namespace kw::test {
namespace {

// Fires single shots and longer strings and checks where tracers, casings and smoke appear and how
// they move. A view is put on through the kit's state and one step is run so the weapon takes it
// up before firing. Expected positions are then rebuilt from the camera, the weapon or a
// third-person marker, as they stand right after the shot, so no step may come between the shot
// and the comparison. The barrel-smoke tests instead run over many steps, because that smoke waits
// for the shooting to stop.
enum class View { Hip, Zoomed, ThirdPerson, UnderWater };

const char* nameOf(View v) {
    switch (v) {
        case View::Hip:
            return "from the hip";
        case View::Zoomed:
            return "zoomed";
        case View::ThirdPerson:
            return "third person";
        case View::UnderWater:
            return "under water";
    }
    return "";
}

// Each flag is assigned from a comparison, so choosing one view also clears the other two, and Hip
// clears all three. The closing step lets the weapon work in the new view before a shot is fired.
void take(WeaponRig& rig, View v) {
    rig.kit.status->zoomed = v == View::Zoomed;
    rig.kit.cameraRig->thirdPerson = v == View::ThirdPerson;
    rig.kit.motion->holdingBreath = v == View::UnderWater;
    rig.step(1);
}

/// The third-person model's muzzle, where its smoke and tracers leave from.
GameObject& addThirdPersonMuzzle(WeaponRig& r) {
    GameObject& muzzle = r.world.createObject("TPMuzzle", r.kit.player);
    muzzle.transform().setLocalPosition(Vec3(0.3f, 0.6f, 0.8f));
    r.weapon->thirdPersonSmokePos = &muzzle;
    return muzzle;
}

/// `offset` (right, up, along the aim) from the camera as it is now, `forward` in front of it; without
/// the right offset when `centred`.
Vec3 fromView(const WeaponRig& rig, const Vec3& offset, float forward, bool centred) {
    // Reads the camera at the time of the call, so it has to run after the shot and before another
    // step. The z part of the offset follows weaponLookDirection while `forward` follows the
    // camera, and the two need not be parallel.
    const Transform& camera = rig.kit.camera->transform();
    return camera.position() + camera.right() * (centred ? 0.0f : offset.x) + camera.up() * offset.y +
           camera.forward() * forward + rig.weapon->weaponLookDirection * offset.z;
}

TEST(WeaponEffects, EveryPelletDrawsATracerFromTheMuzzleSideOfTheView) {
    const Vec3 offset(0.1f, -0.05f, 0.2f);
    for (View v : {View::Hip, View::Zoomed, View::ThirdPerson, View::UnderWater}) {
        // Filled in by the configure callback through the reference capture, so it can be used
        // once the rig is constructed.
        GameObject* muzzle = nullptr;
        WeaponRig rig([&](WeaponRig& r) {
            WeaponBehavior& w = *r.weapon;
            w.useTracers = true;
            // Three pellets with some spread, so that the directions collected below can differ.
            w.projectileCount = 3;
            w.shotSpread = 0.05f;
            w.tracerOffset = offset;
            w.smokeForward = 0.15f;
            w.tracerDist = 3.0f;
            w.tracerSwimDist = 1.0f;
            w.tracerDistTp = 4.0f;
            muzzle = &addThirdPersonMuzzle(r);
        });
        take(rig, v);
        // Holding for one step gives one shot, however many pellets it carries.
        ASSERT_EQ(rig.holdFire(WeaponRig::kDt).size(), 1u) << nameOf(v);
        const WeaponBehavior& w = *rig.weapon;

        // Zoomed, from the sight line.
        Vec3 origin = fromView(rig, offset, 0.15f, v == View::Zoomed);
        Vec3 aim = w.weaponLookDirection;
        // The tracer starts this far along its path: tracerSwimDist under water, tracerDist
        // otherwise, and tracerDistTp in third person, set below. The three settings differ so
        // that a mix-up shows.
        float begin = v == View::UnderWater ? 1.0f : 3.0f;
        if (v == View::ThirdPerson) {
            origin = muzzle->transform().position();
            // In third person the spray is centred on lookDirection, not on the weapon's own look
            // direction.
            aim = w.lookDirection;
            begin = 4.0f;
        }
        std::vector<Vec3> directions;
        for (const ImpactEffects::Tracer& t : rig.kit.impacts->tracers()) {
            // The tracer list also holds idle slots; counting them would break the check for
            // three.
            if (!t.active) continue;
            EXPECT_NEAR(glm::distance(t.origin, origin), 0.0f, 1e-4f) << nameOf(v);
            EXPECT_FLOAT_EQ(t.begin, begin) << nameOf(v);
            EXPECT_LT(angleBetween(t.direction, aim), 5.0f) << nameOf(v) << ": along the aim, sprayed";
            // Compares the alpha alone; the other colour channels are not checked.
            EXPECT_FLOAT_EQ(t.line->startColor.w, rig.kit.impacts->tracerColor.w)
                << nameOf(v) << ": the player's";
            directions.push_back(t.direction);
        }
        ASSERT_EQ(directions.size(), 3u) << nameOf(v);
        EXPECT_GT(angleBetween(directions[0], directions[1]), 1e-3f) << nameOf(v) << ": each its own spray";
    }
}

TEST(WeaponEffects, EachShotEjectsACasingFromThePortOfTheViewInUse) {
    struct Case {
        View view;
        float scaleX;  ///< of `shellScale`
        const char* port;
        // In third person the factor depends on the size of the casing: a scaleX of 1 gives 1 *
        // 1.5 = 1.5, while a scaleX of 4 gives 4 * 0.65 = 2.6.
        float scaled;  ///< the casing's scale over `shellScale`
    };
    const Case cases[] = {
        {View::Hip, 1.0f, "Port", 1.0f},
        {View::Zoomed, 1.0f, "ZoomPort", 1.0f},
        {View::ThirdPerson, 1.0f, "TPPort", 1.5f},
        {View::ThirdPerson, 4.0f, "TPPort", 0.65f},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(nameOf(c.view)) + ", scale " + std::to_string(c.scaleX);
        WeaponRig rig([&](WeaponRig& r) {
            EffectPool& pool = r.world.createObject("Pool").addComponent<EffectPool>();
            // The sole entry, so its index is the 0 given to shellRBPoolIndex below.
            pool.entries.push_back({"casing",
                                    [](GameObject& o) {
                                        o.addComponent<BoxCollider>().size = Vec3(0.01f, 0.01f, 0.02f);
                                        // At one kilogram an impulse and the velocity it causes
                                        // have the same number, which lets the push be read
                                        // straight from the body's velocity below.
                                        o.addComponent<RigidBody>();  // 1 kg
                                        o.addComponent<ShellCasing>();
                                    },
                                    2});
            WeaponBehavior& w = *r.weapon;
            w.spawnShell = true;
            w.shellRBPoolIndex = 0;
            w.shellScale = Vec3(c.scaleX, 1.0f, 1.0f);
            // The object names must match the `port` strings in the cases, since the expected port
            // is looked up by name after the shot.
            GameObject& hip = r.world.createObject("Port", r.mesh);
            hip.transform().setLocalPosition(Vec3(0.05f, 0.02f, 0.2f));
            GameObject& zoom = r.world.createObject("ZoomPort", r.mesh);
            zoom.transform().setLocalPosition(Vec3(0.0f, 0.02f, 0.2f));
            GameObject& tp = r.world.createObject("TPPort", r.kit.player);
            tp.transform().setLocalPosition(Vec3(0.3f, 0.6f, 0.7f));
            // Turned by 30 degrees so that the port's space differs from the weapon's; a throw
            // worked out in the wrong one would miss the expected direction.
            tp.transform().setLocalEulerAngles(Vec3(0.0f, 30.0f, 0.0f));
            w.shellEjectPosition = &hip;
            w.shellEjectPositionZoom = &zoom;
            w.shellEjectPositionTP = &tp;
        });
        take(rig, c.view);
        ASSERT_EQ(rig.holdFire(WeaponRig::kDt).size(), 1u) << name;
        const WeaponBehavior& w = *rig.weapon;
        ASSERT_TRUE(w.shell) << name;
        GameObject& casing = *w.shell;
        const Transform& port = rig.world.find(c.port)->transform();
        EXPECT_EQ(w.shellEjectPos.get(), &port.gameObject()) << name;
        // Read in the same step as the shot, while the casing is still at the port.
        EXPECT_NEAR(glm::distance(casing.transform().position(), port.position()), 0.0f, 1e-4f) << name;
        EXPECT_EQ(casing.transform().parent(), &rig.mesh->transform()) << name << ": in the weapon's space";
        // World scale, because the casing hangs under the mesh and its local scale alone would not
        // show its final size.
        EXPECT_NEAR(casing.transform().lossyScale().x, c.scaleX * c.scaled, 1e-4f) << name;

        const ShellCasing& shell = *casing.getComponent<ShellCasing>();
        EXPECT_EQ(shell.weapon.get(), rig.weapon) << name;
        EXPECT_TRUE(shell.inFlight()) << name;
        const RigidBody& body = *casing.getComponent<RigidBody>();
        EXPECT_FLOAT_EQ(body.maxAngularVelocity, 1000.0f) << name << ": free to spin";

        // Thrown out to the side and up, in the space of the weapon (third person: of the port).
        const Quat space = c.view == View::ThirdPerson ? port.rotation() : w.transform().rotation();
        float push = w.shellForce;  // per kilogram
        // Small casings are thrown harder in third person: a scaleX of 1 gets 1.5 times
        // shellForce, while a scaleX of 4 stays at shellForce itself.
        if (c.view == View::ThirdPerson && c.scaleX < 3.0f) push *= 1.5f;
        // Undoes the rotation and then the strength of the push, leaving the bare direction that
        // the weapon stored in shellEjectDirection.
        const Vec3 local = glm::inverse(space) * body.velocity() / push;
        EXPECT_NEAR(glm::distance(local, w.shellEjectDirection), 0.0f, 1e-3f) << name;
        // The direction varies from shot to shot, so its parts are held to ranges: 0.7 to 1.1 of
        // shellSide, 0.6 to 1.1 of shellUp and 0.4 to 0.6 of shellForward. The 1e-3 allows for
        // rounding.
        EXPECT_GE(local.x, 0.7f * w.shellSide - 1e-3f) << name;
        EXPECT_LE(local.x, 1.1f * w.shellSide + 1e-3f) << name;
        EXPECT_GE(local.y, 0.6f * w.shellUp - 1e-3f) << name;
        EXPECT_LE(local.y, 1.1f * w.shellUp + 1e-3f) << name;
        EXPECT_GE(local.z, 0.4f * w.shellForward - 1e-3f) << name;
        EXPECT_LE(local.z, 0.6f * w.shellForward + 1e-3f) << name;
    }
}

TEST(WeaponEffects, EveryShotPuffsMuzzleSmokeExceptUnderWater) {
    const Vec3 offset(0.1f, -0.05f, 0.3f);
    for (View v : {View::Hip, View::Zoomed, View::ThirdPerson, View::UnderWater}) {
        ParticleEmitter* smoke = nullptr;
        GameObject* muzzle = nullptr;
        WeaponRig rig([&](WeaponRig& r) {
            smoke = &r.world.createObject("MuzzleSmoke").addComponent<ParticleEmitter>();
            // A fractional rate shows the rounding: 4.4 must give 4 particles.
            smoke->emissionRate = 4.4f;
            // Long enough that no particle dies before it is counted.
            smoke->startLifetime = 10.0f;
            WeaponBehavior& w = *r.weapon;
            w.useMuzzleSmoke = true;
            w.muzzleSmokeParticles = smoke;
            w.muzzleSmokeOffset = offset;
            w.smokeForward = 0.15f;
            w.muzzleSmokeAlpha = 0.3f;
            muzzle = &addThirdPersonMuzzle(r);
        });
        take(rig, v);
        ASSERT_EQ(rig.holdFire(WeaponRig::kDt).size(), 1u) << nameOf(v);
        // The shot itself still happens under water, as asserted above; the smoke alone is left
        // out, so there is no position to check.
        if (v == View::UnderWater) {
            EXPECT_EQ(smoke->particleCount(), 0) << nameOf(v);
            continue;
        }
        EXPECT_EQ(smoke->particleCount(), 4) << nameOf(v) << ": the emission rate, rounded";
        EXPECT_FLOAT_EQ(smoke->startColor.w, 0.3f) << nameOf(v);
        // Zoomed, straight ahead of the eye.
        Vec3 at = fromView(rig, v == View::Zoomed ? Vec3(0.0f, 0.0f, offset.z) : offset, 0.15f, false);
        if (v == View::ThirdPerson) at = muzzle->transform().position();
        EXPECT_NEAR(glm::distance(smoke->transform().position(), at), 0.0f, 1e-4f) << nameOf(v);
    }
}

/// A rifle whose barrel smokes after three shots in a string, for half a second.
WeaponRig::Configure smokingBarrel(ParticleEmitter*& smoke) {
    // Holds a reference to the caller's pointer and fills it in when the rig runs the callback.
    // The pointer must therefore outlive that call and is null until then.
    return [&smoke](WeaponRig& r) {
        smoke = &r.world.createObject("BarrelSmoke").addComponent<ParticleEmitter>();
        smoke->emissionRate = 3.0f;  // particles per frame of smoke
        smoke->startLifetime = 10.0f;
        // A high cap, so the particle counts in the tests reflect what was emitted, not a full
        // emitter.
        smoke->maxParticles = 1000;
        r.weapon->barrelSmokeParticles = smoke;
        r.weapon->barrelSmokeShots = 3;
        r.weapon->barrelSmokeDuration = 0.5f;
        // Needed by the off-hand strike that interrupts the smoke; the other tests make no use of
        // it.
        r.weapon->offhandMeleeAttack = true;
    };
}

TEST(WeaponEffects, TheBarrelHoldsItsSmokeWhileTheWeaponKeepsFiring) {
    ParticleEmitter* smoke = nullptr;
    WeaponRig rig(smokingBarrel(smoke));
    bool smokeRan = false;
    // Sets the input directly instead of calling holdFire, so that the smoke flag can be looked at
    // after each step.
    rig.kit.input->fireHeld = true;
    for (float t = 0.0f; t < 1.5f; t += WeaponRig::kDt) {
        rig.step(1);
        // Remembers that the flag was on at some step, since one reading at the end could miss it.
        // Without this, the zero count below could merely mean that the string was too short.
        smokeRan = smokeRan || rig.weapon->barrelSmokeActive;
    }
    ASSERT_TRUE(smokeRan) << "a long enough string";
    EXPECT_EQ(smoke->particleCount(), 0) << "no smoke while the shots go on";
    rig.releaseFire();
    // Twice the barrel smoke's duration, so the smoke has had time to start.
    rig.stepSeconds(1.0f);
    EXPECT_GT(smoke->particleCount(), 0) << "it smokes once the shooting stops";
}

TEST(WeaponEffects, AStrikeOrAThrowEndsTheBarrelSmokeAtOnce) {
    struct Case {
        const char* name;
        std::function<void(WeaponRig&)> interrupt;
    };
    const Case cases[] = {
        {"an off-hand strike", [](WeaponRig& r) { r.press(&InputState::meleePressed); }},
        {"an off-hand throw", [](WeaponRig& r) { r.kit.inventory->offhandThrowActive = true; }},
    };
    for (const Case& c : cases) {
        ParticleEmitter* smoke = nullptr;
        // The string goes on until bulletsJustFired reaches the three shots that barrelSmokeShots
        // asks for. Fire is then let go and the world stepped until the first particle shows that
        // the smoke is running.
        WeaponRig rig(smokingBarrel(smoke));
        while (rig.weapon->bulletsJustFired < 3) rig.holdFire(WeaponRig::kDt);
        rig.releaseFire();
        while (smoke->particleCount() == 0 && rig.world.time().time() < 10.0f) rig.step(1);
        // Well inside the 0.5 s of smoke, so the interruption comes while it is still going;
        // later, the smoke would have ended by itself and the test would prove nothing.
        rig.stepSeconds(0.1f);
        c.interrupt(rig);
        // Counted after the interruption is set, so that what is compared is the smoke added from
        // here on.
        const int before = smoke->particleCount();
        rig.stepSeconds(1.0f);
        // One more frame of smoke is allowed, 3 particles at the emission rate set above, as the
        // emitter may run once before the weapon reacts.
        EXPECT_LE(smoke->particleCount() - before, 3) << c.name << ": a frame's worth at most";
        EXPECT_FALSE(rig.weapon->barrelSmokeActive) << c.name;
    }
}

}  // namespace
}  // namespace kw::test
