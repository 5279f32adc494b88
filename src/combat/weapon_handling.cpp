// The per-frame handling loop: input and movement turned into weapon actions.

#include <cmath>

#include "combat/weapon.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/clock.h"
#include "platform/engine/log.h"
#include "platform/kit/ammo_readout.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/input_state.h"
#include "platform/kit/look_control.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"
#include "platform/kit/sight_aim.h"
#include "platform/kit/weapon_inventory.h"

namespace kw {

// Decisions come before actions: prepare and decide settle canShoot and the modes, and the draw,
// strike and fire steps below act on them in the same frame. A frame with no game time skips the
// decisions, and a full pause returns before any action.
void WeaponBehavior::update() {
    if (!setUp_) return;
    // Whatever ran first this frame, the weapon sees this frame's input (with the player's aids).
    input->refresh();
    const GameClock& c = clock();
    if (c.timeScale() > 0.0f && c.deltaTime() > 0.0f) {
        prepare();
        if (!unarmed) decide();
    }

    // Sounds and effects run every frame; while paused only the pitches follow the clock.
    updatePitch();
    if (c.timeScale() == 0.0f) return;
    chooseFlashRenderer();
    if (!unarmed) {
        if (playerStatus->hitPoints <= 0.0f) {
            if (doReleaseFire) inventory->offhandThrowActive = false;
        } else {
            fadeFlash();
            updateMuzzleLight();
            InputState& in = *input;
            const float t = now();
            if (in.reloadPressed && !reloading() && ammo > 0 && doReload && bulletsLeft < bulletsPerClip &&
                t - shootStartTime > fireRate && !in.fireHeld) {
                // While this is set, a reload that gets cut pays out no rounds in
                // interruptOrAutoReload. updateShootPermission clears it when the weapon is ready
                // and no sprint or crawl holds it back.
                sprintReloadState = true;
                startRoutine(kReloadRoutine, Reload());
            }
            // The order matters: drawAndRelease may raise doReleaseFire for fireRequests to use
            // this very frame, and a strike begun by offhandStrike holds the trigger back there.
            drawAndRelease();
            offhandStrike();
            fireRequests();
            if (now() - shootStartTime > 0.2f) shooting = false;
        }
    }
    updateGunAngles();
    updateFlashlight();
}

// ---------------------------------------------------------------- A: preparation

void WeaponBehavior::prepare() {
    PlayerMotion& m = *motion;
    horizontal = m.inputX;
    vertical = m.inputY;

    const Transform& camera = cam();
    const Transform* holder = myTransform->parent();
    weaponRay.origin = camera.position();
    weaponRay.direction = holder ? holder->forward() : myTransform->forward();
    weaponLookDirection = normalizedOrZero(weaponRay.origin + weaponRay.direction * 20.0f - weaponRay.origin);

    if (thirdPerson()) {
        if (!thirdpersonState) {
            // The first-person model stays in the hierarchy (its effects anchor on it) but vanishes.
            weaponMesh->transform().setLocalScale(Vec3(0.001f));
            thirdpersonState = true;
        }
        readyTimeAmt = readyTime * 0.2f;
    } else if (thirdpersonState) {
        weaponMesh->transform().setLocalScale(initialWeaponMeshScale);
        thirdpersonState = false;
    }

    // Empty hands have nothing to run out of.
    if (!unarmed && !doReload && !nonReloadWeapon && ammo < 1) m.hideWeapon = true;

    updateShading();

    for (AmmoReadout* readout : {ammoReadout.get(), ammoReadoutShadow.get()}) {
        if (!readout) continue;
        readout->bulletsLeft = bulletsLeft;
        readout->ammo = ammo;
        if (!isMelee() && !unarmed) readout->showMags = doReload;
    }
}

// ---------------------------------------------------------------- B: decisions

void WeaponBehavior::decide() {
    // The reload check runs first and so works with the canShoot of the frame before; the trigger
    // and fire mode steps read the value updateShootPermission has just set. Below one hit point
    // only the sprint pose is kept up.
    if (playerStatus->hitPoints >= 1.0f) {
        const float t = now();
        lastReload = t < reloadLastStartTime + reloadLastTime;
        interruptOrAutoReload();
        updateShootPermission();
        updateTrigger();
        updateFireMode();
        if (t - shootStartTime > fireRate + 0.2f) bulletsJustFired = 0;
    }
    updateSprintPose();
}

// Either cuts a reload short or starts one for an empty magazine. While a reason to cut holds, the
// method returns before the second part, so a sprinting player does not start a reload that would
// be cut again next frame.
void WeaponBehavior::interruptOrAutoReload() {
    if (!doReload || meleeActive) return;
    PlayerMotion& m = *motion;
    InputState& in = *input;
    const float t = now();
    const bool cut = (m.sprintActive && m.moving && !m.sprintReload && !m.sprintCancel && !in.fireHeld) ||
                     (in.fireHeld && shellByShell() && bulletsReloaded >= 2 * bulletsToReload &&
                      t > reloadEndTime + reloadTime) ||
                     m.hideWeapon;
    if (cut) {
        if (!reloading()) return;
        sight->reloading = false;
        stopRoutine(kReloadRoutine);
        if (shellByShell()) forgetShellProgress();
        setSpeed(CameraAnimatorComponent, 1.0f);
        setTrigger(CameraAnimatorComponent, "CamIdle");
        // With a reloadTime of 2 s, a magazine change cut after 1.2 s still counts: at 8 of 30
        // rounds, bulletsNeeded is 22. Cut at 0.8 s it brings nothing. sprintReloadState then
        // stops a second payout.
        if (!shellByShell() && t > reloadStartTime + reloadTime * 0.5f && !sprintReloadState) {
            // Most of the magazine change is done: the player keeps it rather than losing the time.
            bulletsNeeded = bulletsPerClip - bulletsLeft;
            loadFromReserve(bulletsNeeded);
            sprintReloadState = true;
        } else {
            otherfx->clearClip();
            if (!shellByShell()) setTrigger(WeaponAnimatorComponent, "Reload");
        }
        return;
    }

    // An empty magazine reloads by itself, also while the trigger is still held.
    if (bulletsLeft < 1 && t - shootStartTime > fireRate && (canShoot || m.sprintReload) && ammo > 0 &&
        !reloading() && !inventory->switching && !m.hideWeapon && t > startTime + readyTimeAmt)
        startRoutine(kReloadRoutine, Reload());
}

// canShoot goes false while the gun is down for a sprint, a crawl or a climb. sprintState is false
// for that time too, and ready stamps recoveryTime on the first frame after it, which starts the
// wait Fire imposes before the next shot in first person.
void WeaponBehavior::updateShootPermission() {
    PlayerMotion& m = *motion;
    InputState& in = *input;
    const auto ready = [&](bool clearSprintReload) {
        if (!sprintState) {
            sprintState = true;
            recoveryTime = now();
        }
        canShoot = true;
        if (clearSprintReload) sprintReloadState = false;
    };

    if (m.hideWeapon) {
        CancelWeaponPull(false);
        hideAnimState = true;
        WeaponInventory& inv = *inventory;
        inv.grenadeDrawn = false;
        inv.offhandThrowActive = false;
        inv.grenadeThrown = false;
        if (m.lowerGunForClimb) {
            sight->climbOffset = isMelee() ? -1.4f : -0.4f;
            sprintState = false;
            canShoot = false;
        } else {
            ready(false);
        }
        return;
    }

    hideAnimState = false;
    sight->climbOffset = 0.0f;
    // Reasons that keep the gun up although the sprint or prone flag is set. Holding fire is one
    // for a running player but not for a prone one.
    const bool excluded = (sight->reloading && !m.sprintReload) || m.crouched || (zoomed() && !isMelee()) ||
                          m.sprintCancel || (!m.grounded && m.jumping) || m.fallingDistance > 0.75f ||
                          (in.fireHeld && !m.prone);
    // With sprintForwardOnly, a purely sideways run does not lower the gun, but crawling sideways
    // does. A player lying still can shoot.
    const bool moves = (m.sprintForwardOnly ? vertical != 0.0f : m.moving) || (m.prone && horizontal != 0.0f);
    const bool sprintOrProne = m.sprintActive || m.prone;
    if (sprintOrProne && !excluded && moves) {
        sprintState = false;
        canShoot = false;
    } else {
        ready(!sprintOrProne || excluded);
    }
}

void WeaponBehavior::updateTrigger() {
    InputState& in = *input;
    const float t = now();
    // Letting go re-arms the empty click and lifts the underwater lock. The audio clock is sampled
    // at most once in two seconds, and Fire compares its own reading with that sample.
    if (!in.fireHeld) {
        waterFireState = false;
        cantFireState = true;
        // A sample of the audio clock, so a shot can tell whether the clock has stopped.
        if (t - oldTimeChecked > 2.0f) {
            oldTime = mixer().dspTime();
            oldTimeChecked = t;
        }
        return;
    }
    if (cantFireState && canShoot && bulletsLeft < 1 && doReload && ammo < 1 && !meleeIfNoAmmo &&
        animatorPast(AnimatorComponent, 0.65f)) {
        playOther(noammoSnd);
        cantFireState = false;
        shooting = false;
    }
}

// fireModeState is armed while both buttons are up, so one press makes one change.
void WeaponBehavior::updateFireMode() {
    InputState& in = *input;
    if (!in.fireModePressed && !in.dpadUpPressed) {
        fireModeState = true;
        return;
    }
    if (!fireModeState || !canShoot || reloading() || !animatorPast(AnimatorComponent, 0.65f)) return;
    burstShotsFired = 0;
    burstState = false;
    doReleaseFire = false;
    if (!fireModeSelectable) return;
    // With burstAndAuto the presses go from burst to automatic, to single shots, and back to
    // burst: burstFire is cleared first, then semiAuto set, then both flipped. Without it they
    // switch between single shots and the weapon's other mode.
    if (!semiAuto) {
        if (burstAndAuto && burstFire)
            burstFire = false;
        else
            semiAuto = true;
        muzzleFlashReduction = projectileCount > 1 ? 2.0f : 3.5f;
    } else {
        semiAuto = false;
        muzzleFlashReduction = projectileCount > 1 ? 2.0f : 6.5f;
        if (burstAndAuto && !burstFire) burstFire = true;
    }
    fireModeState = false;
    playOther(noammoSnd);
}

// sprintAnimState records the pose already sent to the animator, so a trigger goes out on a change
// and not on every frame. After lying prone the pose waits until midPos reaches the standing
// camera height.
void WeaponBehavior::updateSprintPose() {
    PlayerMotion& m = *motion;
    const bool risingFromProne = m.proneRisen && m.midPos < m.standingCamHeight;
    const bool pose = !canShoot && !m.hideWeapon && !m.crouched && !risingFromProne && !reloading() &&
                      !m.sprintCancel && m.moving;
    if (pose) {
        if (sprintAnimState) return;
        inventory->sprintSwitchTime = now();
        setTrigger(AnimatorComponent, "Sprinting");
        sprintAnimState = true;
    } else if (sprintAnimState) {
        inventory->sprintSwitchTime = now();
        setTrigger(AnimatorComponent, "SprintingReverse");
        sprintAnimState = false;
    }
}

// ---------------------------------------------------------------- C: draw, strike, fire

bool WeaponBehavior::isGrenadeSlot() const {
    return inventory->grenadeWeapon == weaponNumber;
}

// A shot from such a weapon takes three stages. drawStep builds up strength and sets
// fireOnReleaseState; releaseStep plays the release and clears it; once releaseTime has passed,
// doReleaseFire is raised for fireRequests to fire.
void WeaponBehavior::drawAndRelease() {
    if (!fireOnRelease || ammo < 1 || meleeActive) return;
    PlayerMotion& m = *motion;
    WeaponInventory& inv = *inventory;
    if (cameraRig->rotating || inv.displayingGrenade || m.carrying || m.hideWeapon || hideAnimState) return;

    const bool drawing =
        (input->fireHeld && !inv.offhandThrowActive) || (isGrenadeSlot() && inv.grenadeDrawn);
    if (drawing)
        drawStep();
    else
        releaseStep();

    if (!fireOnReleaseState && now() > releaseTimer + releaseTime) {
        // releaseAnimState stays set from the pull to this point, so a draw yields one shot. A
        // reload in progress swallows the shot but still ends the cycle.
        if (releaseAnimState) {
            if (!doReload || !reloading()) {
                doReleaseFire = true;
                otherfx->stop();
            }
            releaseAnimState = false;
        }
        if (inv.offhandThrowActive && isGrenadeSlot()) inv.grenadeThrown = true;
    }
}

void WeaponBehavior::drawStep() {
    const float t = now();
    if (t - shootStartTime <= fireRate || t <= releaseTimer + releaseTime) {
        releaseStep();
        return;
    }
    // With a maxHoldTime of 2 s, one second of holding gives 0.5, which scales arrow damage, pull
    // force and grenade fuse.
    if (fireHoldTimer < maxHoldTime) {
        fireHoldTimer += clock().deltaTime();
        fireHoldMult = maxHoldTime > 0.0f ? fireHoldTimer / maxHoldTime : 1.0f;
    }
    if (!pullAnimState && !releaseAnimState) {
        setTrigger(WeaponAnimatorComponent, "Pull");
        if (tpWeaponAnimType == 6 && PlayerModelAnim) {
            setTrigger(PlayerModelAnim, "BowPull");
            if (!motion->prone && animatorReady(tpBowAnim)) setTrigger(tpBowAnim, "BowPull");
        }
        if (doCamPullAnim1) {
            setSpeed(CameraAnimatorComponent, CamPullAnim1speed);
            setTrigger(CameraAnimatorComponent, "CamMeleeSwingRight");
        }
        if (doCamPullAnim2) {
            setSpeed(CameraAnimatorComponent, CamPullAnim2speed);
            setTrigger(CameraAnimatorComponent, "CamSwitch");
        }
        if (pullSnd) playOther(pullSnd);
        fireOnReleaseState = true;
        doReleaseFire = false;
        pullAnimState = true;
        releaseAnimState = true;
        pullTimer = t;
    }
    WeaponInventory& inv = *inventory;
    // This comes after the pull has started, so even a short tap of the grenade key draws before
    // it throws. The next frame then takes the release path.
    if (isGrenadeSlot() && inv.grenadeDrawn && !input->grenadeHeld) inv.grenadeDrawn = false;
}

void WeaponBehavior::releaseStep() {
    const float t = now();
    // A quick tap still plays the pull out: drawn at 5.0 with a pullTime of 0.4 s, the release
    // waits until after 5.4. Called with nothing drawn, the method returns here.
    if (!fireOnReleaseState || t <= pullTimer + pullTime || t <= startTime + readyTimeAmt) return;
    pullAnimState = false;
    releaseTimer = t;
    if (!doReload || !reloading()) {
        setTrigger(WeaponAnimatorComponent, "Fire");
        Log::info("firing");
        if (tpWeaponAnimType == 7 && PlayerModelAnim) setTrigger(PlayerModelAnim, "Throw");
        if (animatorReady(tpBowAnim)) setTrigger(tpBowAnim, "Release");
        if (doCamReleaseAnim1) {
            setSpeed(CameraAnimatorComponent, CamReleaseAnim1speed);
            setTrigger(CameraAnimatorComponent, "CamMeleeSwingRight");
        }
        if (doCamReleaseAnim2) {
            setSpeed(CameraAnimatorComponent, CamReleaseAnim2speed);
            setTrigger(CameraAnimatorComponent, "CamSwitch");
        }
    }
    fireOnReleaseState = false;
}

void WeaponBehavior::offhandStrike() {
    const float t = now();
    startOffhandStrike(t);
    // A strike ends on time whatever happens meanwhile, or fire would stay blocked behind it. It ends
    // after the start test, so the frame a strike ends in never starts the next one.
    if (meleeActive && t > lastMeleeTime + meleeAttackTime) {
        meleeActive = false;
        if (shellByShell()) meleeBlendState = false;
    }
}

void WeaponBehavior::startOffhandStrike(float t) {
    if (!offhandMeleeAttack) return;
    PlayerMotion& m = *motion;
    InputState& in = *input;
    if (m.carrying || m.hideWeapon || cameraRig->rotating) return;
    if (!(look->verticalAngle > -70.0f || allowDownwardMelee)) return;

    const bool asked =
        in.meleePressed || (meleeIfNoAmmo && !isMelee() && ammo == 0 && bulletsLeft == 0 && in.firePressed);
    if (!asked || meleeActive || t - shootStartTime <= fireRate || t <= lastMeleeTime + meleeAttackTime ||
        inventory->offhandThrowActive || fireHoldMult != 0.0f || t <= startTime + readyTimeAmt ||
        (m.prone && m.moving) || burstState)
        return;
    // meleeActive must be set before Fire is called, as Fire reads it to tell a strike from a
    // shot.
    meleeActive = true;
    lastMeleeTime = t;
    // Zero times put the last beat far in the past, so Fire's rhythm does not hold the strike
    // back.
    nextFireTime = lastFireTime = 0.0;
    meleeBlendState = true;
    stopRoutine(kReloadRoutine);
    sight->reloading = false;
    otherfx->clearClip();
    Fire();
}

// Turns trigger state into calls to Fire. Automatic fire asks again each frame and leaves the
// spacing to Fire. semiState is set whether or not Fire accepted, so a single-shot press is not
// retried.
void WeaponBehavior::fireRequests() {
    InputState& in = *input;
    bool request = false;
    if (!fireOnRelease) {
        if (in.fireHeld && !meleeActive) {
            request = true;
        } else {
            // A new press may fire (or an off-hand strike holds the trigger back).
            burstHold = false;
            semiState = false;
        }
    } else if (!doReleaseFire) {
        burstHold = false;
        semiState = false;
    } else {
        request = !waterFireState;
    }

    if (request) {
        if (semiAuto) {
            if (!semiState) {
                Fire();
                semiState = true;
            }
        } else if (burstFire) {
            // burstState carries the burst on after the trigger is let go; burstHold keeps a held
            // trigger from starting another.
            if (!burstState && !burstHold) {
                burstState = true;
                if (burstShotsFired < burstShots) burstHold = true;
            }
        } else {
            Fire();
        }
    }

    // With burstShots at 3, Fire is asked while the count is 0, 1 or 2, and the burst ends at 3.
    // FireOneShot does the counting, so refused requests are repeated. A sprint, reload or weapon
    // switch drops the rest.
    if (burstState && burstFire) {
        int n = 0;
        if (canShoot && !reloading() && !inventory->switching && now() >= startTime + readyTimeAmt) {
            n = burstShotsFired;
        } else {
            burstShotsFired = 0;
            burstState = false;
        }
        if (n < burstShots) {
            Fire();
        } else {
            burstShotsFired = 0;
            burstState = false;
        }
    }
}

}  // namespace kw
