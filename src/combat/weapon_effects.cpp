// Recoil, reload and the short-lived effects of a shot: flash, light, smoke, tracers and casings.

#include <algorithm>
#include <cmath>

#include "combat/weapon.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/clock.h"
#include "platform/engine/random.h"
#include "platform/graphics/light.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/particle_emitter.h"
#include "platform/kit/aim_pivot.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/effect_pool.h"
#include "platform/kit/impact_effects.h"
#include "platform/kit/input_state.h"
#include "platform/kit/look_control.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"
#include "platform/kit/shell_casing.h"
#include "platform/kit/sight_aim.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/physics/rigid_body.h"

namespace kw {

// ---------------------------------------------------------------- recoil

void WeaponBehavior::WeaponKick() {
    // Third person leaves before anything is set, so the kick amounts keep the values of the last
    // first-person shot.
    if (thirdPerson()) return;
    PlayerMotion& m = *motion;
    // Melee takes the other branch even while zoomed or prone, so a swing gets the hip factors.
    if ((zoomed() || m.prone) && !isMelee()) {
        kickUpAmt = kickUp;
        kickSideAmt = kickSide;
        kickRollAmt = kickRoll;
    } else {
        // Firing from the hip kicks harder, and hardest crouched on the move.
        kickRollAmt = kickRoll * 0.5f;
        // With the default kickUp of 7 and kickSide of 2, standing gives 12.25 and 3.5, and
        // crouched with movement input gives 19.25 and 5.5.
        const float f = m.crouched && (horizontal != 0.0f || vertical != 0.0f) ? 2.75f : 1.75f;
        kickUpAmt = kickUp * f;
        kickSideAmt = kickSide * f;
    }

    Random& rng = random();
    const float side = rng.range(-2.0f * kickSideAmt, 2.0f * kickSideAmt);
    // The upward share is at least 1.5 times the amount, so a shot cannot kick downwards while
    // kickUp is positive. Aimed with kickUp 7, `up` is 10.5 to 14, and the slerp below turns that
    // into roughly 1 to 1.4 degrees.
    const float up = rng.range(1.5f * kickUpAmt, 2.0f * kickUpAmt);
    LookControl& view = *look;
    if (!view.deadzoneAiming) {
        // Picks a side at random, then at least half the roll, so the roll is never close to zero.
        // With kickRollAmt 15, r is 7.5 to 15 either way; times 1.5 and clamped, randZkick ends
        // between 11.25 and 15 in size.
        const float r = rng.value() > 0.5f ? rng.range(0.5f * kickRollAmt, kickRollAmt)
                                           : rng.range(-kickRollAmt, -0.5f * kickRollAmt);
        // The absolute value keeps the clamp's limits in order if a weapon is configured with a
        // negative roll.
        const float bound = std::fabs(kickRollAmt);
        randZkick = clamp(1.5f * r, -bound, bound);
    }

    // The view moves a tenth of the way towards a point `up` degrees higher and `side` to the side.
    Transform& camera = cam();
    const Vec3 angles = camera.localEulerAngles();
    kickRotation = euler(angles.x - up, angles.y - side, angles.z);
    camera.setLocalRotation(slerp(camera.localRotation(), kickRotation, 0.1f));

    // The camera rotation above has already been kicked; this skips just the lasting push on the
    // view.
    if (!useViewClimb || view.deadzoneAiming) return;
    if (useRecoilIncrease) {
        float g;
        // Past the threshold the base is at least 2, so the power is well defined and grows from
        // there. With shotsBeforeRecoil 4 and viewKickIncrease 1.75, bulletsJustFired 5 gives
        // 2^0.686, about 1.6, and 6 gives about 2.1. Prone stays at 0.5 however long the string
        // is.
        if (bulletsJustFired > shotsBeforeRecoil && !m.prone)
            g = std::pow(float(bulletsJustFired + 1 - shotsBeforeRecoil),
                         1.2f / growthDivisor(viewKickIncrease, "viewKickIncrease"));
        else
            g = m.prone ? 0.5f : 1.2f;
        // At g = 1.2 the climb is a fifth of what the plain branch below adds, and the sideways
        // push 0.6 of it. Both branches reuse the `up` and `side` drawn for the kick, so view and
        // camera move the same way.
        if (viewClimbUp > 0.0f) view.verticalRecoil += (g / 6.0f) * (up * 0.125f * viewClimbUp);
        if (viewClimbSide > 0.0f || viewClimbRight > 0.0f)
            view.horizontalRecoil += (g * 0.5f) * (viewClimbRight + side * 0.25f * viewClimbSide);
    } else {
        if (viewClimbUp > 0.0f) view.verticalRecoil += up * 0.125f * viewClimbUp;
        if (viewClimbSide > 0.0f || viewClimbRight > 0.0f)
            view.horizontalRecoil += viewClimbRight + side * 0.25f * viewClimbSide;
    }
}

// ---------------------------------------------------------------- reload

bool WeaponBehavior::CheckForReload() {
    // Comes first because the checks below go through links that a weapon with failed set-up may
    // not have.
    if (!setUp_) return false;
    if (reloading() || ammo <= 0 || !doReload || bulletsLeft >= bulletsPerClip ||
        now() - shootStartTime <= fireRate || input->fireHeld)
        return false;
    sprintReloadState = true;
    // A true result means the routine was started. Reload() makes its own checks and may still end
    // at once, for instance during an off-hand strike.
    startRoutine(kReloadRoutine, Reload());
    return true;
}

// A whole magazine is one run of this routine. Shell by shell, a run loads one step and starts the
// next run, with `bulletsReloaded` carrying the progress between them; zero there marks the first
// step.
Routine WeaponBehavior::Reload() {
    PlayerMotion& m = *motion;
    if (meleeActive || m.hideWeapon || clock().timeSinceLevelLoad() <= 2.0f) co_return;
    // Movement input past 0.75 on either axis while sprinting blocks the reload, unless the sprint
    // is being cancelled or sprintReload allows reloading on the run.
    if (m.sprintActive && (std::fabs(m.inputX) > 0.75f || std::fabs(m.inputY) > 0.75f) && !m.sprintCancel &&
        !m.sprintReload)
        co_return;
    if (ammo <= 0) co_return;

    playerStatus->zoomed = false;
    if (!shellByShell()) {
        AudioSource& other = *otherfx;
        other.clip = reloadSnd;
        other.volume = 1.0f;
        if (reloadSnd) other.play();
        setSpeed(CameraAnimatorComponent, 1.0f);
        const char* move = PistolSprintAnim                         ? "CamReloadPistol"
                           : weaponNumber >= 5 && weaponNumber <= 7 ? "CamReloadAK47"
                                                                    : "CamReloadMP5";
        setTrigger(CameraAnimatorComponent, move);
        setTrigger(WeaponAnimatorComponent, "Reload");
    }
    // Raised before the wait, so the sight shows a reload for its whole length. It also releases
    // third-person effect routines held in effectsWait().
    sight->reloading = true;
    reloadStartTime = now();
    burstState = false;
    burstShotsFired = 0;

    // The first shell goes in at once; each later one, and a magazine, takes the reload time.
    if (!shellByShell() || bulletsReloaded > 0) co_await Seconds(reloadTime);

    // Counted after the wait, so it reflects the magazine as it is when the rounds go in.
    bulletsNeeded = bulletsPerClip - bulletsLeft;
    if (!shellByShell()) {
        sight->reloading = false;
        loadFromReserve(bulletsNeeded);
        co_return;
    }

    // One step loads a shell (or the last few the magazine needs).
    if (loadFromReserve(std::min(bulletsNeeded, bulletsToReload))) bulletsReloaded += bulletsToReload;
    // `bulletsNeeded` was counted before this step loaded, so the run after the last shell is the
    // one that ends here. With a magazine of 8 holding 6 and one shell a step, successive runs see
    // 2, 1 and then 0.
    if (bulletsNeeded <= 0) {
        sight->reloading = false;
        bulletsReloaded = 0;
        co_return;
    }

    // The next step waits out its reload time in a routine of its own, so a shot can still stop it.
    startRoutine(kReloadRoutine, Reload());
    setTrigger(WeaponAnimatorComponent, "Reload");
    setTrigger(CameraAnimatorComponent, "CamReloadSingle");
    AudioSource& other = *otherfx;
    const bool playerModel = PlayerModelAnim && !motion->prone;
    // True when this step leaves room and the reserve can still fill it. Needing 2 at one a step,
    // more follows; needing 1, or with the reserve now empty, this was the last shell and the
    // closing sound and animations play.
    if (bulletsToReload < bulletsNeeded && ammo > 0) {
        other.clip = reloadSnd;
        if (playerModel) setTrigger(PlayerModelAnim, "ReloadSingle");
    } else {
        other.clip = reloadLastSnd;
        setTrigger(WeaponAnimatorComponent, "Neutral");
        if (playerModel) setTrigger(PlayerModelAnim, "ReloadLast");
        if (tpUseShotgunAnims && animatorReady(tpShotgunAnim)) setTrigger(tpShotgunAnim, "Pump");
        reloadLastStartTime = now();
        sight->reloading = false;
    }
    // The pitch follows the time scale, so slow motion deepens the sound: at half speed it is
    // drawn from 0.475 to 0.5.
    const float scale = clock().timeScale();
    other.volume = 1.0f;
    other.pitch = random().range(0.95f * scale, scale);
    if (other.clip) other.play();
    reloadEndTime = now();
}

// ---------------------------------------------------------------- effects

bool WeaponBehavior::effectsWait() const {
    // First person never waits. In third person a reload ends the wait even if `muzzActive` is
    // still false.
    return !muzzActive && thirdPerson() && !reloading();
}

Vec3 WeaponBehavior::viewOffsetPoint(const Vec3& offset, bool centred) const {
    const Transform& camera = cam();
    // The two distances run along different axes: smokeForward along the camera's forward,
    // offset.z along the weapon's aim. Centring drops the right and up parts but keeps both of
    // these.
    const Vec3 along = camera.forward() * smokeForward + weaponLookDirection * offset.z;
    if (centred) return camera.position() + along;
    return camera.position() + camera.right() * offset.x + camera.up() * offset.y + along;
}

Routine WeaponBehavior::MuzzFlash() {
    // A weapon without a flash object also gets no muzzle light, muzzle smoke or barrel smoke from
    // here.
    if (!muzzleFlash) co_return;
    while (effectsWait()) co_await NextFrame{};

    const bool underWater = motion->holdingBreath;
    Random& rng = random();
    if (!underWater) {
        if (Light* light = muzzleLightComponent.get(); light && !thirdPerson()) {
            light->setEnabled(true);
            light->intensity = 8.0f;
        }
        if (ParticleEmitter* smoke = muzzleSmokeParticles.get(); smoke && useMuzzleSmoke) {
            muzzleSmokeColor.w = muzzleSmokeAlpha;
            if (ParticleEmitter* tint = muzzleSmokeComponent.get()) {
                tint->startColor = muzzleSmokeColor;
                // Same colour at zero alpha, so the puff fades out without shifting in hue.
                tint->endColor = Color(muzzleSmokeColor.x, muzzleSmokeColor.y, muzzleSmokeColor.z, 0.0f);
            }
            Vec3 at;
            if (thirdPerson())
                at = thirdPersonSmokePos ? thirdPersonSmokePos->transform().position() : cam().position();
            else
                at = viewOffsetPoint(muzzleSmokeOffset, zoomed());
            smoke->transform().setPosition(at);
            // The emission rate is used as a count here: the puff is released in one burst.
            smoke->emit(roundToInt(smoke->emissionRate));
        }
    }

    if (barrelSmokeParticles && bulletsJustFired >= barrelSmokeShots && !barrelSmokeActive) {
        // Set before the start so that further shots in the string do not launch a second run;
        // BarrelSmoke() clears it when its loop ends.
        barrelSmokeActive = true;
        startRoutine(kBarrelSmokeRoutine, BarrelSmoke());
    }

    Color flash = colors::white;
    if (underWater) {
        const Color& water = inventory->waterMuzzleFlashColor;
        flash = Color(water.x, water.y, water.z, 1.0f);
    }
    // Alpha is the brightness that fades. At the default reduction of 6.5 per second, the flash
    // lasts about 0.06 to 0.08 seconds.
    flash.w = rng.range(0.4f, 0.5f);
    muzzleFlashColor = flash;
    if (MeshRenderer* renderer =
            muzzleRendererComponent ? muzzleRendererComponent.get() : FPmuzzleRenderer.get()) {
        renderer->material.setColor("_TintColor", muzzleFlashColor);
        renderer->setEnabled(true);
    }

    if (thirdPerson()) {
        if (MeshRenderer* tp = TPmuzzleRenderer.get()) {
            Transform& t = tp->transform();
            // Turns on from the current rotation, which keeps the model's mounting angle; the
            // first-person flash below has its local rotation replaced outright.
            t.setLocalRotation(t.localRotation() * angleAxis(rng.range(0.0f, 360.0f), axes::forward));
        }
    } else {
        muzzleFlash->transform().setLocalRotation(angleAxis(rng.range(0.0f, 360.0f), axes::forward));
    }
}

Routine WeaponBehavior::BarrelSmoke() {
    while (!muzzActive && thirdPerson()) co_await NextFrame{};
    co_await Seconds(0.45f);
    // The run is counted from here, so the barrel smokes for its whole duration after the pause.
    barrelSmokeTime = now();
    while (now() < barrelSmokeTime + barrelSmokeDuration) {
        const float t = now();
        if (t - lastMeleeTime < meleeAttackTime || motion->sprintActive || inventory->offhandThrowActive)
            break;
        ParticleEmitter* smoke = barrelSmokeParticles.get();
        if (!smoke) break;
        // Smoke is held back while shots keep coming, but the time still counts, so a long string
        // can use up the whole duration unseen.
        const bool stillFiring = input->fireHeld && !reloading() && t - shootStartTime <= 0.1f;
        if (!stillFiring) {
            Vec3 at;
            if (thirdPerson())
                at = thirdPersonSmokePos ? thirdPersonSmokePos->transform().position() : cam().position();
            else
                at = viewOffsetPoint(barrelSmokeOffset, zoomed() && !pivot->deadzoneZooming);
            smoke->transform().setPosition(at);
            // Frames go on while game time stands still, so without this test a paused game would
            // keep piling up particles.
            if (clock().timeScale() > 0.0f) smoke->emit(roundToInt(smoke->emissionRate));
        }
        co_await NextFrame{};
    }
    // Reached from the breaks as well as from the normal end, so a cut-short run does not block
    // the next one.
    barrelSmokeActive = false;
}

// The spray is taken by value because the routine may be suspended for several frames, and a
// reference to the caller's vector could be dangling by then.
Routine WeaponBehavior::Tracer(Vec3 sprayDirection) {
    while (effectsWait()) co_await NextFrame{};
    ImpactEffects& effects = *impacts;
    if (thirdPerson()) {
        const Vec3 start =
            thirdPersonSmokePos ? thirdPersonSmokePos->transform().position() : cam().position();
        effects.spawnTracer(lookDirection + sprayDirection, start, tracerDistTp, 0.0f, true);
        co_return;
    }
    // Zoomed, the tracer leaves from the sight line rather than from the hip.
    const Transform& camera = cam();
    tracerOrigin = camera.position() + camera.up() * tracerOffset.y + camera.forward() * smokeForward +
                   weaponLookDirection * tracerOffset.z;
    // Only the sideways offset is dropped when zoomed; the vertical one stays, unlike in
    // viewOffsetPoint().
    if (!zoomed()) tracerOrigin += camera.right() * tracerOffset.x;
    effects.spawnTracer(weaponLookDirection + sprayDirection, tracerOrigin, tracerDist, tracerSwimDist, true);
}

Routine WeaponBehavior::SpawnShell() {
    while (effectsWait()) co_await NextFrame{};
    if (shellEjectDelay > 0.0f) co_await Seconds(shellEjectDelay);

    // Read after the waits, so a change of view during the eject delay picks the anchor of the
    // view now in use.
    const bool tp = thirdPerson();
    GameObject* anchor;
    if (tp)
        anchor = shellEjectPositionTP.get();
    else if (shellEjectPositionZoom && zoomed() && !pivot->deadzoneZooming)
        anchor = shellEjectPositionZoom.get();
    else
        anchor = shellEjectPosition.get();
    if (!anchor) co_return;
    shellEjectPos = anchor;
    const Transform& port = anchor->transform();

    GameObject& casingObject =
        effectPool().spawn(shellRBPoolIndex, port.position(), port.rotation(), *this, "shellRBPoolIndex");
    shell = &casingObject;
    Vec3 scale = shellScale;
    // Third person rescales around a limit of 3: a scale of 4 shrinks to 2.6, while 1 grows to
    // 1.5.
    if (tp) scale = shellScale.x > 3.0f ? shellScale * 0.65f : shellScale * 1.5f;
    casingObject.transform().setLocalScale(scale);

    RigidBody* body = casingObject.getComponent<RigidBody>();
    ShellCasing* casing = casingObject.getComponent<ShellCasing>();
    if (casing) {
        // A pooled casing may still be running routines from its previous flight.
        casing->stopAllRoutines();
        casing->playerObj = playerObj;
        casing->deadzoneAiming = look->deadzoneAiming;
        casing->playerBody = playerObj ? playerObj->getComponent<RigidBody>() : nullptr;
        casing->weapon = this;
        casing->body = body;
        casing->status = playerStatus.get();
        casing->weaponObj = &gameObject();
        casing->poolIndex = shellRBPoolIndex;
    }

    // It leaves from the weapon's space, so a casing flies off with the view it was fired from.
    casingObject.setActive(false);
    casingObject.transform().setParent(nullptr);
    // The parent is that of the first-person port in both views. Without one the casing stays at
    // the top level.
    if (GameObject* port0 = shellEjectPosition.get())
        if (Transform* parent = port0->transform().parent()) casingObject.transform().setParent(parent);
    casingObject.setActive(true);

    Random& rng = random();
    // Random factors spread the casings. With the default settings, side is 0.7 to 1.1, up 0.45 to
    // 0.825 and forward 0.04 to 0.06, before the force is applied.
    shellEjectDirection = Vec3(shellSide * (0.7f + 0.4f * rng.value()), shellUp * (0.6f + 0.5f * rng.value()),
                               shellForward * (0.4f + 0.2f * rng.value()));
    if (body) {
        // A reused body can carry speed and spin from its last flight, which the impulse would add
        // to.
        body->setVelocity(Vec3(0.0f));
        body->setAngularVelocity(Vec3(0.0f));
        body->maxAngularVelocity = 1000.0f;
        Vec3 impulse;
        if (tp)
            impulse =
                port.rotation() * shellEjectDirection * shellForce * (shellScale.x < 3.0f ? 1.5f : 1.0f);
        else
            impulse = myTransform->rotation() * shellEjectDirection * shellForce;
        body->addForce(impulse, ForceMode::Impulse);
    }
    // Runs last, once the casing's fields, parent, scale and impulse are all in place.
    if (casing) casing->InitializeShell();
}

}  // namespace kw
