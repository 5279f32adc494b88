// Firing: the fire request, the firing rhythm, the shot sound, spray, pellets, projectiles and hits.

#include <cmath>

#include "combat/action_camera.h"
#include "combat/weapon.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/enemy_ai/enemy_hit_box.h"
#include "platform/engine/clock.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/world.h"
#include "platform/graphics/camera.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/effect_pool.h"
#include "platform/kit/impact_effects.h"
#include "platform/kit/look_control.h"
#include "platform/kit/npc_body_part.h"
#include "platform/kit/npc_controller.h"
#include "platform/kit/npc_health.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"
#include "platform/kit/projectiles.h"
#include "platform/kit/props.h"
#include "platform/kit/sight_aim.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/services/haptics.h"
#include "progression/saved_state.h"

namespace kw {

// A request passes a chain of early returns, then a timing test, and what survives starts the
// sound and FireOneShot, where the round is spent and the hit worked out. While the trigger of an
// automatic weapon is held, fireRequests calls this frame after frame, so a refused request is
// simply tried again. An off-hand strike comes through here too, marked by meleeActive.
void WeaponBehavior::Fire() {
    if (!setUp_) return;
    const float t = now();
    const bool offhand = meleeActive;
    PlayerMotion& m = *motion;

    if (!offhand) {
        if (doReload && bulletsLeft <= 0) return;
        if (!doReload && ammo < 1) return;
        // fireRequests sets semiState after its call and clears it once the trigger is up, so one
        // press gives one shot.
        if (semiAuto && semiState) return;
    }
    if (cameraRig->rotating) return;
    if (disableFiring && thirdPerson()) return;
    // An off-hand strike passes, and so does a weapon that may fire under water while it is not
    // lowered for swimming. cantFireState limits the empty click to one per trigger press;
    // updateTrigger arms it again.
    if (m.holdingBreath && !(offhand || (fireableUnderwater && !m.lowerGunForSwim))) {
        if (cantFireState) {
            playOther(noammoSnd);
            waterFireState = true;
            cantFireState = false;
        }
        return;
    }
    if (!offhand && (shellByShell() || reloading()) && (doReload || ammo <= 0)) {
        // A shell-by-shell weapon may cut into its own reload; a magazine change cannot be fired through.
        const bool idleWithShells = !reloading() && shellByShell() && bulletsLeft > 0;
        const bool interruptible = reloading() && shellByShell() && bulletsLeft >= 2 * bulletsToReload &&
                                   t > reloadEndTime + reloadTime;
        if (!idleWithShells && !interruptible) return;
    }
    // doReleaseFire overrides canShoot and a weapon switch, because the draw behind it has already
    // run its course.
    if (!((canShoot && !inventory->switching) || doReleaseFire || offhand)) return;
    // updateShootPermission stamps recoveryTime when the gun comes back up from a sprint or crawl,
    // so first person waits recoveryTimeAmt before it shoots.
    if (!(recoveryTime + recoveryTimeAmt < t || thirdPerson() || doReleaseFire || offhand)) return;
    if (!(t > startTime + readyTimeAmt)) return;

    // The rhythm runs on the audio clock, so automatic fire sounds even whatever the frame rate; when
    // that clock stands still (no audio) or the weapon is slow, the game clock keeps it instead.
    const double audioNow = mixer().dspTime();
    // oldTime is a sample updateTrigger took while the trigger was up; an equal reading means the
    // audio clock has not moved since.
    if (audioNow != oldTime && fireRate < 0.3f) {
        time = audioNow;
        audioDisabled = false;
    } else {
        time = t;
        // Times taken on one clock mean nothing on the other, so the change to the game clock
        // clears both. audioDisabled limits this to the first request after the change; clearing
        // on later ones would wipe out the rhythm.
        if (!audioDisabled) {
            lastFireTime = nextFireTime = 0.0;
            audioDisabled = true;
        }
    }
    // lastFireTime is the beat the last shot was given, not the moment it was asked for. At a
    // fireRate of 0.1 s, a last beat at 10.0 turns requests away until 10.08.
    if (time < lastFireTime + fireRate * 0.8) return;
    // After a long enough pause the beat restarts now. Otherwise nextFireTime stands, so a late
    // frame does not stretch the rhythm: at 0.1 s per shot, a request at 10.11 still gets the beat
    // at 10.10, and the next falls at 10.20.
    if (time > lastFireTime + firingPauseMinimumTime) nextFireTime = time;
    // The audio clock does not slow down with the game, so in slow motion fireRate must also have
    // passed on the game clock.
    if (clock().timeScale() < 1.0f && t < shootStartTime + fireRate) return;
    if (!(time > nextFireTime - schedulingTime)) return;

    firePitch = random().range(0.96f, 1.0f);
    AudioSource& fire = *firefx;
    fire.pitch = firePitch * clock().timeScale();
    if (offhand) {
        if (meleeSnd) fire.playOneShot(meleeSnd, fireVol);
        silentShots = true;
    } else {
        if (clock().timeScale() != 1.0f) {
            // Slowed down, the sound plays now at the lowered pitch; a schedule would run ahead.
            if (fireSnd) fire.playOneShot(fireSnd, fireVol);
        } else {
            PlayerAltAutoFireSources(nextFireTime);
        }
        silentShots = initialSilentShots;
    }
    lastFireTime = nextFireTime;
    nextFireTime += fireRate;
    if (shellByShell()) forgetShellProgress();

    // Kept for the whole shot, because offhandStrike may clear meleeActive while FireOneShot is
    // still waiting; HitObject reads this copy to choose the damage.
    offhandShot_ = offhand;
    stopRoutine(kFireRoutine);
    startRoutine(kFireRoutine, FireOneShot());
    // A shot ends a reload in progress. The stopped routine cannot tidy up after itself, so its
    // flag and its sound are cleared here.
    stopRoutine(kReloadRoutine);
    sight->reloading = false;
    otherfx->clearClip();

    if (!isMelee() && !offhand) {
        ++bulletsJustFired;
        startRoutine(kFlashRoutine, MuzzFlash());
        if (spawnShell) startRoutine(kShellRoutine, SpawnShell());
    }
    if (m.carrying) return;
    shootStartTime = t;
    shooting = true;
    doReleaseFire = false;
}

// Shots take turns between two sources, so scheduling one does not cut off the tail of the shot
// before it.
void WeaponBehavior::PlayerAltAutoFireSources(double playTime) {
    firefx->clip = fireSnd;
    autoFireAsource2->clip = fireSnd;
    AudioSource* source = curAutofireAsource ? autoFireAsource1.get() : autoFireAsource2.get();
    if (!source) source = firefx.get();
    source->volume = fireVol;
    if (fireSnd) source->playScheduled(playTime);
    curAutofireAsource = !curAutofireAsource;
}

// The result is not a unit vector: forward is 1 and the spread sits in x and y, so an offset of
// 0.02 lands 0.2 off the centre line at a distance of 10.
Vec3 WeaponBehavior::SprayDirection() {
    const bool selectSingle = fireModeSelectable && semiAuto;
    // With shotSpread at 0.03, a selectable weapon set to single shots gets 0.006 zoomed and 0.015
    // unzoomed; otherwise it is 0.01 and 0.03. Crouching takes a further quarter off.
    float s;
    if (zoomed() && !isMelee())
        s = selectSingle ? shotSpread / 5.0f : shotSpread / 3.0f;
    else
        s = selectSingle ? shotSpread * 0.5f : shotSpread;
    shotSpreadAmt = motion->crouched ? s * 0.75f : s;

    float k = 1.0f;
    // The factor is 1.2 up to shotsBeforeRecoil and then grows by a power. With shotsBeforeRecoil
    // at 4 and a divisor of 4, a count of 5 gives 2 to the 0.3, about 1.23, and a count of 10
    // gives about 1.79.
    if (useRecoilIncrease) {
        k = bulletsJustFired > shotsBeforeRecoil
                ? std::pow(float(bulletsJustFired + 1 - shotsBeforeRecoil),
                           1.2f / growthDivisor(aimDirRecoilIncrease, "aimDirRecoilIncrease"))
                : 1.2f;
    }
    Random& rng = random();
    const float x = k * shotSpreadAmt * (1.0f - 2.0f * rng.value());
    const float y = k * shotSpreadAmt * (1.0f - 2.0f * rng.value());
    const Quat rotation = thirdPerson() ? cam().rotation() : myTransform->rotation();
    return rotation * Vec3(x, y, 1.0f);
}

// Swings wait before they strike, so the blow falls in step with the animation; a gun's shot
// reaches no wait and runs through in one go. A new shot replaces a swing that has not landed yet.
Routine WeaponBehavior::FireOneShot() {
    const bool offhand = offhandShot_;
    if (offhand && motion->sprintActive) co_await Seconds(0.15f);
    // Reset per shot, so the flesh effect limit in HitObject covers the pellets of one shot
    // together.
    hitCount = 0;

    const bool swing = isMelee() || offhand;
    if (swing) {
        // A melee weapon swings left, then right, with swingSide true in between. backstabAllowed
        // forces the right swing, while an off-hand strike takes the left one and leaves swingSide
        // as it was.
        const bool left = (!swingSide && !playerStatus->backstabAllowed) || offhand;
        if (left) {
            setSpeed(CameraAnimatorComponent, 1.6f);
            setTrigger(CameraAnimatorComponent, "CamMeleeSwingLeft");
            if (offhand) {
                setTrigger(WeaponAnimatorComponent, "Melee");
                setTrigger(PlayerModelAnim, "OffhandMelee");
            } else {
                setTrigger(WeaponAnimatorComponent, "MeleeSwingLeft");
                setTrigger(PlayerModelAnim, "SwingLeft");
                swingSide = true;
            }
        } else {
            setSpeed(CameraAnimatorComponent, 1.7f);
            setTrigger(CameraAnimatorComponent, "CamMeleeSwingRight");
            setTrigger(WeaponAnimatorComponent, "MeleeSwingRight");
            setTrigger(PlayerModelAnim, "SwingRight");
            swingSide = false;
        }
        co_await Seconds(offhand ? offhandMeleeDelay : thirdPerson() ? tpMeleeSwingDelay : meleeSwingDelay);
    } else {
        if (useWeaponKick) {
            WeaponKick();
            setTrigger(WeaponAnimatorComponent, "Fire");
        }
        if (doReload)
            --bulletsLeft;
        else
            --ammo;
        // Counted when a shot really happens, not when it is asked for, so requests refused by
        // Fire do not shorten the burst.
        if (burstFire) ++burstShotsFired;
        if (PlayerModelAnim) {
            setTrigger(PlayerModelAnim, "Fire");
            if (prefs().getInt(keys::kVibration, 1) == 1)
                world().system<Haptics>().play(HapticPattern::MediumImpact);
        }
        if (tpUseShotgunAnims && animatorReady(tpShotgunAnim)) setTrigger(tpShotgunAnim, "Pump");
        if (animatorReady(tpPistolAnim)) setTrigger(tpPistolAnim, "Fire");
    }

    for (int pellet = 0; pellet < projectileCount; ++pellet) {
        firePellet(offhand, swing);
        // One strike of the off hand, however many pellets the weapon's own shots have.
        if (offhand) break;
    }
}

// Sends one pellet down one of three paths: a launched projectile, an instant ray, or a melee
// sweep. direction is rolled anew on each call and kept in a member because launchProjectile,
// resolveShot and meleeCast read it.
void WeaponBehavior::firePellet(bool offhand, bool swing) {
    direction = SprayDirection();
    const Transform& camera = cam();
    const Vec3 camPos = camera.position();
    const Vec3 camForward = camera.forward();

    // Third person aims from the character's chest at what the view's centre sees.
    Vec3 chest{0.0f};
    float d3 = 0.0f;
    if (thirdPerson()) {
        const Transform& player = playerStatus->transform();
        chest = player.position() + player.up() * 0.8f;
        const float d2 = glm::distance(camPos, chest);
        d3 = glm::distance(player.position(), camPos);
        RaycastHit aim;
        const Vec3 aimDirection = camForward + direction;
        // The ray starts level with the chest, so objects between the camera and the character are
        // not taken as the target.
        const Vec3 target = castRay(camPos + camForward * d2, aimDirection, aim, range, bulletMask)
                                ? aim.point
                                : camPos + aimDirection * 20.0f;
        lookDirection = normalizedOrZero(target - chest);
        // A camera 4 units from the player gives 3.6, so the view ray below and a launched
        // projectile start just short of the character.
        d3 *= 0.9f;
    }

    if (projectilePoolIndex != 0 && !offhand) {
        launchProjectile(d3);
        return;
    }

    if (!swing) {
        RaycastHit hit;
        if (!thirdPerson()) {
            const Vec3 cast = look->deadzoneAiming ? weaponLookDirection + direction : direction;
            if (castRay(camPos, cast, hit, range, bulletMask))
                resolveShot(hit, weaponLookDirection + direction);
        } else if (castRay(chest, lookDirection, hit, range, bulletMask)) {
            if (hit.distance < 1.5f) {
                resolveShot(hit, lookDirection);
            } else {
                // Past arm's length the view's own line decides, so the shot lands under the crosshair.
                const Vec3 viewLine = camForward + direction;
                RaycastHit viewHit;
                if (castRay(camPos + camForward * d3, viewLine, viewHit, range, bulletMask))
                    resolveShot(viewHit, viewLine);
            }
        }
        if (useTracers) startRoutine(kTracerRoutine, Tracer(direction));
        return;
    }

    meleeCast(offhand);
}

void WeaponBehavior::resolveShot(const RaycastHit& hit, const Vec3& attackDirection) {
    HitObject(hit, attackDirection, false);
    if (!hit.compareTag("Water")) return;
    // The bullet goes on below the surface; what it meets there is hurt but shows no mark.
    RaycastHit below;
    if (castRay(hit.point, direction, below, range, liquidMask)) HitObject(below, attackDirection, true);
}

// A sphere is swept first to forgive a near miss, and a thin ray is tried if it finds nothing. At
// most one object is struck per call.
void WeaponBehavior::meleeCast(bool offhand) {
    rangeAmt = offhand ? offhandMeleeRange : range;
    const Transform& camera = cam();
    const Vec3 camPos = camera.position();
    const float radius = 0.3f * (capsule ? capsule->radius : 0.5f);
    const float heightMod = motion->playerHeightMod;
    PhysicsWorld& world = physics();
    RaycastHit hit;
    if (!thirdPerson()) {
        const Vec3 along = weaponLookDirection + direction;
        const bool struck = world.sphereCast(camPos, radius, along, hit,
                                             rangeAmt + rangeAmt * heightMod * 0.5f, bulletMask) ||
                            castRay(camPos, along, hit, rangeAmt, bulletMask);
        if (struck) HitObject(hit, direction, false);
    } else {
        const Vec3 forward = camera.forward();
        const float zoom = cameraRig->zoomDistance;
        const bool struck = world.sphereCast(camPos, radius, forward, hit,
                                             rangeAmt + zoom + rangeAmt * heightMod * 0.5f, bulletMask) ||
                            castRay(camPos, forward, hit, rangeAmt + zoom, bulletMask);
        if (struck) HitObject(hit, forward, false);
    }
}

bool WeaponBehavior::castRay(const Vec3& origin, const Vec3& dir, RaycastHit& hit, float length,
                             LayerMask mask) {
    return physics().raycast(origin, dir, hit, length, mask);
}

void WeaponBehavior::launchProjectile(float spawnDistanceThirdPerson) {
    const Transform& camera = cam();
    const bool tp = thirdPerson();
    const float spawnDistance = tp                     ? spawnDistanceThirdPerson
                                : look->deadzoneAiming ? 0.5f
                                                       : projSpawnForward;
    GameObject& launched =
        effectPool().spawn(projectilePoolIndex, camera.position() + camera.forward() * spawnDistance,
                           camera.rotation(), *this, "projectilePoolIndex");
    projectile = &launched;
    // The projectile appears close to the player, and without this it could strike the shooter's
    // own capsule.
    if (Collider* own = launched.getComponent<Collider>(); own && capsule)
        physics().ignoreCollision(*own, *capsule);

    if (ArrowProjectile* arrow = launched.getComponent<ArrowProjectile>()) {
        arrow->InitializeProjectile();
        arrow->extraDamageAmt = arrow->extraDamage * fireHoldMult;
        arrow->speedFactor = fireHoldMult;
        arrow->poolIndex = projectilePoolIndex;
        // An arrow spawned inside a near camera would flash across the view for a frame.
        const Camera* view = cameraRig->getComponent<Camera>();
        const bool hideAtLaunch = (view && view->nearClip < 0.1f) || tp;
        arrow->visibleDelay = hideAtLaunch ? (look->deadzoneAiming ? 0.0f : 0.2f) : 0.0f;
    }

    projBody = launched.getComponent<RigidBody>();
    if (RigidBody* body = projBody.get()) {
        // A pooled body may still carry the motion of its last flight, which would add to the new
        // impulse.
        body->setVelocity(Vec3(0.0f));
        body->setAngularVelocity(Vec3(0.0f));
        // With projectileForce 30 and minimumProjForce 5, half a draw gives 20 and no draw still
        // gives 5.
        projectileForceAmt =
            pullProjectileForce ? projectileForce * fireHoldMult + minimumProjForce : projectileForce;
        body->addForce((tp ? camera.forward() : direction) * projectileForceAmt, ForceMode::Impulse);
        if (projRotUp > 0.0f || projRotSide > 0.0f) {
            Random& rng = random();
            body->maxAngularVelocity = 10.0f;
            body->addRelativeTorque(Vec3(0.0f, rng.range(projRotSide, 1.5f * projRotSide), 0.0f));
            body->addRelativeTorque(Vec3(rng.range(projRotUp, 1.5f * projRotUp), 0.0f, 0.0f));
        }
    }

    if (GrenadeProjectile* grenade = launched.getComponent<GrenadeProjectile>()) {
        // Holding a grenade burns its fuse: a fuseTime of 4 s leaves 2.2 s after half a hold and
        // 0.2 s after a full one.
        grenade->fuseTime = fuseTime * (1.0f - fireHoldMult) + 0.2f;
        grenade->InitializeProjectile();
    }
    fireHoldTimer = 0.0f;
    // startOffhandStrike refuses while this is not zero, so leaving it set would block off-hand
    // strikes.
    fireHoldMult = 0.0f;
}

// Pushes the body, deals damage according to the layer, then shows the impact. directionArg need
// not be a unit vector, and its length scales the push.
void WeaponBehavior::HitObject(const RaycastHit& hit, const Vec3& directionArg, bool isSecondCast) {
    Collider* collider = hit.collider.get();
    if (!collider) return;
    GameObject& struck = collider->gameObject();

    if (RigidBody* body = hit.rigidbody(); body && body->useGravity) {
        // The push grows as the frame gets shorter: 0.02 s multiplies the force by 10, 0.04 s by
        // 5. Unscaled time keeps slow motion from inflating it, and the test avoids a division by
        // zero.
        const float frame = clock().unscaledDeltaTime();
        if (frame > 0.0f) body->addForceAtPosition(float(force) * directionArg / (frame * 5.0f), hit.point);
    }
    damageAmt = offhandShot_ ? offhandMeleeDamage : float(damage);
    PlayerStatus& status = *playerStatus;

    switch (struck.layer()) {
        case kCharacterLayer:
            // With an action camera in place no damage is dealt here. The break leaves the switch
            // and not the method, so the impact effect still plays.
            if (GameObject* rig = ActionCam.get(); rig && bulletStartPosition) {
                // The rig flies the bullet to this point and finishes the job there.
                if (ActionCameraScript* script = rig->getComponent<ActionCameraScript>())
                    script->_target = hit;
                else
                    Log::errorOnce("ActionCam/" + gameObject().name,
                                   describeField("ActionCam") + " has no ActionCameraScript to take the hit");
                rig->setActive(true);
                Log::info("print this is action cam");
                break;
            }
            if (NpcHealth* health = struck.getComponent<NpcHealth>()) {
                const NpcController* brain =
                    health->controller ? health->controller.get() : struck.getComponent<NpcController>();
                if (brain && brain->enabled()) {
                    health->ApplyDamage(damageAmt, directionArg, cam().position(), myTransform, true, false,
                                        nullptr, 0.0f);
                    status.reportHit();
                }
            }
            if (NpcBodyPart* part = struck.getComponent<NpcBodyPart>()) {
                const NpcHealth* health = part->health.get();
                const NpcController* brain = health ? health->controller.get() : nullptr;
                if (brain && brain->enabled()) {
                    part->ApplyDamage(damageAmt, directionArg, cam().position(), myTransform, true, false);
                    status.reportHit();
                }
            }
            if (EnemyHitBox* box = struck.getComponent<EnemyHitBox>()) {
                // A body that is already down takes no damage, so the hit marker stays dark.
                const bool alive = box->enemyAlive();
                // alive was read before this call, so the hit that kills still lights the marker.
                box->Damage(damageAmt, 10.0f, directionArg);
                if (alive) status.reportHit();
            }
            break;
        case kPropLayer:
            if (Breakable* breakable = struck.getComponent<Breakable>()) {
                breakable->ApplyDamage(damageAmt);
                status.reportHit();
            }
            break;
        case kDefaultLayer:
            if (DropOnHit* drop = struck.getComponent<DropOnHit>()) {
                drop->ApplyDamage(damageAmt);
                status.reportHit();
            }
            if (Breakable* breakable = struck.getComponent<Breakable>()) {
                breakable->ApplyDamage(damageAmt);
                status.reportHit();
            } else if (ExplosiveProp* explosive = struck.getComponent<ExplosiveProp>()) {
                explosive->ApplyDamage(damageAmt);
                status.reportHit();
            } else if (Mine* mine = struck.getComponent<Mine>()) {
                mine->ApplyDamage(damageAmt);
                status.reportHit();
            }
            break;
        default:
            break;
    }
    if (isSecondCast) return;

    const bool melee = isMelee() || offhandShot_;
    ImpactEffects& effects = *impacts;
    // The first three flesh hits of a shot show an effect, set 0.2 towards the camera; later
    // pellets have already done their damage above. Flesh gets no bullet mark.
    if (struck.compareTag("Flesh")) {
        // A close shotgun blast into a body would otherwise bury the view in blood.
        if (++hitCount > 3) return;
        effects.spawnImpact(*collider, hit.point - cam().forward() * 0.2f, false, melee, hit.normal);
        return;
    }
    effects.spawnImpact(*collider, hit.point, false, melee, hit.normal);
    if (!collider->isTrigger) effects.spawnBulletMark(hit, melee);
}

}  // namespace kw
