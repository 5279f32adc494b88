/*
 * Moves the player's body once a frame from the input, the stance and the zones it stands in. Each
 * update fixes the flags for climbing, stance, sprint and water first, then moves the capsule by
 * them, and places the head, the weapon and the carried object last. Trigger callbacks count the
 * ladder and water zones that update reads. The physics step handles what concerns the weapon:
 * pending reloads and cancelling a half-drawn shot.
 */
#include "platform/kit/player_motion.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/clock.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/held_weapon.h"
#include "platform/kit/input_state.h"
#include "platform/kit/player_status.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

namespace kw {

Vec3 PlayerMotion::position() const {
    return transform().position();
}

// Cuts the input and the present speed only: update goes on running, so a player stopped in
// mid-air still falls.
void PlayerMotion::stopMoving() {
    canMove = false;
    velocity = Vec3(0.0f);
}

void PlayerMotion::resumeMoving() {
    canMove = true;
}

// ---------------------------------------------------------------- set-up

void PlayerMotion::awake() {
    if (!mover) mover = getComponent<CharacterMover>();
    if (!input) input = gameObject().getComponentInChildren<InputState>(true);
    if (!status) status = gameObject().getComponentInParent<PlayerStatus>();
    if (!status) status = gameObject().getComponentInChildren<PlayerStatus>(true);
    if (!headObj) {
        // The head is what carries the camera: the camera's parent below the player, or the camera.
        if (CameraRig* rig = gameObject().getComponentInChildren<CameraRig>(true)) {
            Transform* parent = rig->transform().parent();
            headObj = parent && parent != &transform() ? &parent->gameObject() : &rig->gameObject();
        }
    }
}

void PlayerMotion::start() {
    midPos = standingCamHeight;
    if (mover) setCapsuleHeight(standingHeight);
    wasGrounded_ = true;
    // A player that starts in the air has its first fall measured from here.
    fallStartY_ = transform().position().y;
}

HeldWeapon* PlayerMotion::weapon() const {
    const PlayerStatus* s = status.get();
    return s ? s->currentWeapon() : nullptr;
}

float PlayerMotion::targetHeight() const {
    if (prone) return proneHeight;
    if (crouched) return crouchHeight;
    return standingHeight;
}

float PlayerMotion::targetCamHeight() const {
    if (prone) return proneCamHeight;
    if (crouched) return crouchCamHeight;
    return standingCamHeight;
}

void PlayerMotion::setCapsuleHeight(float height) {
    CharacterMover* m = mover.get();
    // updateStance calls this every frame; the early return keeps the physics sync to the frames
    // in which the height changes.
    if (!m || m->height == height) return;
    // From 1.8 to 1.1 the centre moves to -0.35, so the capsule spans -0.9 to 0.2 and its bottom
    // stays at -0.9.
    m->height = height;
    // The feet stay where they are: the capsule shrinks from the top.
    m->center = Vec3(0.0f, (height - standingHeight) * 0.5f, 0.0f);
    PhysicsWorld::of(world()).syncTransforms();
}

bool PlayerMotion::roomToStand(float height) const {
    const CharacterMover* m = mover.get();
    if (!m || height <= m->height) return true;
    // Sweep the top of the capsule up to the new height; the capsule itself is passed by, since the
    // sweep starts inside it.
    const float r = m->radius * 0.95f;
    const float feet = transform().position().y - standingHeight * 0.5f;
    Vec3 origin = transform().position();
    // The sphere starts in the capsule's top cap. Rising from a crouch of 1.1 to 1.8 sweeps it 0.7
    // metres up.
    origin.y = feet + m->height - m->radius;
    RaycastHit hit;
    // Triggers are ignored, so a water or ladder zone overhead does not count as a ceiling.
    return !PhysicsWorld::of(world()).sphereCast(origin, r, axes::up, hit, height - m->height,
                                                 LayerMask::defaultRaycast(), QueryTriggers::Ignore);
}

// ---------------------------------------------------------------- per frame

void PlayerMotion::update() {
    const float dt = time().deltaTime();
    if (dt <= 0.0f) return;
    readInput();
    grounded = mover ? mover->isGrounded() : true;
    // On the ground only forward input starts a climb, so the player can stand at a ladder's foot
    // or back away from it. Off the ground the ladder holds the player without input.
    climbing = ladderZones_ > 0 && canMove && (inputY > 0.1f || !grounded);
    lowerGunForClimb = climbing;
    updateStance();
    updateSprint(dt);
    // Stance and sprint have just used last frame's swimming flag; move below uses the fresh one.
    updateWater(dt);
    move(dt);
    updateHead(dt);
    updateWeaponHiding();
    // Comes after move and updateHead, so the object follows the head's place in this frame.
    if (GameObject* carried = carriedObject.get()) {
        const Transform& head = headObj ? headObj->transform() : transform();
        carried->transform().setPosition(head.position() + head.forward() * carryDistance);
    } else if (carrying) {
        // updateWeaponHiding has already run, so the weapon can come back up from the next frame
        // on.
        carrying = false;  // the carried object is gone
    }
}

void PlayerMotion::readInput() {
    if (InputState* in = input.get()) {
        in->refresh();
        inputX = canMove ? clamp(in->moveX, -1.0f, 1.0f) : 0.0f;
        inputY = canMove ? clamp(in->moveY, -1.0f, 1.0f) : 0.0f;
    } else if (!canMove) {
        // Without an input component the two values stay as other code set them, until canMove is
        // cleared.
        inputX = inputY = 0.0f;
    }
}

void PlayerMotion::updateStance() {
    const InputState* in = input.get();
    if (in && canMove && !climbing && !swimming) {
        if (in->pronePressed && grounded) {
            if (!prone) {
                prone = true;
                crouched = false;
                proneRisen = false;
            } else if (roomToStand(standingHeight)) {
                prone = false;
                proneRisen = true;
            } else if (roomToStand(crouchHeight)) {
                // Too low to stand but high enough to crouch, say 1.5 metres of clearance: the
                // player rises to 1.1 only.
                prone = false;
                crouched = true;
                proneRisen = true;
            }
        }
        if (in->crouchPressed) {
            if (prone) {
                if (roomToStand(crouchHeight)) {
                    prone = false;
                    crouched = true;
                    proneRisen = true;
                }
            } else if (crouched) {
                // Under a low ceiling the press is dropped, not remembered: the player stays
                // crouched until a later press finds room.
                if (roomToStand(standingHeight)) crouched = false;
            } else if (grounded) {
                crouched = true;
            }
        }
        // Jumping from a low stance gets up first.
        if (in->jumpPressed && (crouched || prone) && roomToStand(standingHeight)) {
            if (prone) proneRisen = true;
            crouched = prone = false;
            // The stance flags are already clear when move runs, so its own stance test would let
            // this same press jump as well.
            jumpBlocked_ = true;
        }
    }
    if (climbing || swimming) crouched = prone = false;
    setCapsuleHeight(targetHeight());
}

void PlayerMotion::updateSprint(float dt) {
    const InputState* in = input.get();
    const bool held = in && canMove && in->sprintHeld;
    if (!held) sprintCancel = false;
    // Until the end of this method sprintActive still holds last frame's answer, which is what the
    // cancel and the breath count need.
    if (sprintActive && in && in->zoomPressed) sprintCancel = true;  // aiming ends the sprint
    if (maxSprintTime > 0.0f && sprintActive) {
        sprintTime += dt;
        if (sprintTime >= maxSprintTime) sprintCancel = true;  // out of breath
    } else {
        // Breath comes back at half the rate it is spent: after running out, 2 seconds of rest buy
        // 1 second of sprint.
        sprintTime = std::max(0.0f, sprintTime - dt * 0.5f);
    }
    const bool wantsToMove =
        sprintForwardOnly ? inputY > 0.1f : std::abs(inputX) > 0.1f || std::abs(inputY) > 0.1f;
    // Behind the sights the player walks: aiming wins over the sprint button.
    const bool aiming = status && status->zoomed;
    sprintActive = held && !sprintCancel && wantsToMove && !crouched && !prone && !climbing && !swimming &&
                   !carrying && !aiming;
}

Vec3 PlayerMotion::horizontalTarget() const {
    float speed = walkSpeed;
    // Tested first because the stance and sprint flags were settled before updateWater and may
    // still be set in the frame swimming begins.
    if (swimming)
        speed = swimSpeed;
    else if (prone)
        speed = proneSpeed;
    else if (crouched)
        speed = crouchSpeed;
    else if (sprintActive)
        speed = sprintSpeed;
    // Full forward and right gives (0.8, 1), length 1.28, cut to (0.62, 0.78), so a diagonal is no
    // faster than straight ahead. Full backward gives 0.6, or 2.4 metres per second at a walk of
    // 4. Shorter inputs keep their length and move the player slower.
    Vec2 wish(inputX * strafeSpeedPercentage, inputY < 0.0f ? inputY * backwardSpeedPercentage : inputY);
    const float length = glm::length(wish);
    if (length > 1.0f) wish /= length;
    const Transform& t = transform();
    // The axes are flattened and normalised again, so a tilted transform neither slows the walk
    // nor drives it into the ground.
    const Vec3 right = normalizedOrZero(Vec3(t.right().x, 0.0f, t.right().z));
    const Vec3 forward = normalizedOrZero(Vec3(t.forward().x, 0.0f, t.forward().z));
    return (right * wish.x + forward * wish.y) * speed;
}

void PlayerMotion::move(float dt) {
    const InputState* in = input.get();
    const bool jumpPressed = in && canMove && in->jumpPressed && !jumpBlocked_;
    jumpBlocked_ = false;
    Vec3 target = horizontalTarget();
    Vec3 horizontal(velocity.x, 0.0f, velocity.z);
    float vertical = velocity.y;

    if (climbing) {
        target *= 0.5f;  // enough to step off at the top or to the side
        horizontal = moveTowards(horizontal, target, acceleration * dt);
        // Set directly instead of accelerated: without input the player hangs still, and backward
        // input climbs down.
        vertical = inputY * climbSpeed;
        if (jumpPressed) {
            // Let go of the ladder, backwards.
            horizontal =
                -normalizedOrZero(Vec3(transform().forward().x, 0.0f, transform().forward().z)) * 2.0f;
            vertical = jumpSpeed * 0.5f;
            // The capsule may still be inside the zone, and being off the ground would catch the
            // ladder again next frame. The count rises only on a new entry, and onTriggerExit
            // clamps the late exit at 0.
            ladderZones_ = 0;
            climbing = lowerGunForClimb = false;
        }
    } else if (swimming) {
        horizontal = moveTowards(horizontal, target, acceleration * 0.5f * dt);
        float wanted = 0.0f;
        if (in && in->jumpHeld) wanted = swimSpeed * 0.7f;
        if (in && in->crouchPressed) wanted = -swimSpeed * 0.7f;
        // Eased, so a fall into water is braked and not stopped dead: from 10 metres per second it
        // takes 1.25 seconds to come to rest.
        vertical = moveTowards(vertical, wanted, 8.0f * dt);
        // The body floats: it never rises far above the surface.
        const float headY = transform().position().y + midPos;
        if (headY > waterSurface_ + 0.25f) vertical = std::min(vertical, 0.0f);
    } else {
        const float accel = acceleration * (grounded ? 1.0f : airControl);
        horizontal = moveTowards(horizontal, target, accel * dt);
        if (grounded) {
            if (jumpPressed && !crouched && !prone && !carrying) {
                // With the default speed and gravity the jump rises about 0.84 metres (5.5 * 5.5 /
                // 36).
                vertical = jumpSpeed;
                jumping = true;
            } else {
                vertical = std::min(vertical, -1.0f);  // keeps the capsule down on slopes and steps
            }
        } else {
            vertical = std::max(vertical - gravity * dt, -maxFallSpeed);
        }
    }

    const Vec3 delta = (horizontal + Vec3(0.0f, vertical, 0.0f)) * dt;
    if (CharacterMover* m = mover.get()) {
        const CollisionFlags flags = m->move(delta);
        // A bumped ceiling ends the rise at once; otherwise the body would hang there until
        // gravity had used up the jump speed.
        if (any(flags, CollisionFlags::Above) && vertical > 0.0f) vertical = 0.0f;
        // Read again because the move may have landed the body or carried it off an edge; the fall
        // tracking below needs the new answer.
        grounded = m->isGrounded();
        const Vec3 actual = m->velocity();
        // Walls take the speed away, so leaning into one does not store up speed.
        horizontal = Vec3(actual.x, 0.0f, actual.z);
        // Drops the landing speed. The grounded branch keeps the lower of vertical and -1, so
        // without this the next step off a ledge would start at the old fall speed.
        if (grounded && vertical < 0.0f) vertical = -1.0f;
    } else {
        // Without a mover nothing blocks the body, and it counts as standing wherever it is.
        transform().setPosition(transform().position() + delta);
        grounded = true;
        vertical = 0.0f;
    }
    velocity = horizontal + Vec3(0.0f, vertical, 0.0f);
    moving = (std::abs(inputX) > 0.1f || std::abs(inputY) > 0.1f) && glm::length(horizontal) > 0.1f;

    // Falls: measured from the highest point since the feet left the ground.
    const float y = transform().position().y;
    if (grounded || climbing || swimming) {
        // wasGrounded_ also covers ladders and water, so stepping from either onto the ground is
        // no landing. Reaching deep water or a ladder while still off the ground ends the fall
        // without landed.
        if (!wasGrounded_ && grounded) {
            // Adds the stretch covered in this last frame, which fallingDistance does not include
            // yet.
            fallingDistance = std::max(fallingDistance, fallStartY_ - y);
            landed();
        }
        fallingDistance = 0.0f;
        fallStartY_ = y;
        if (climbing || swimming) jumping = false;
    } else {
        // From the last place it stood, or from the top of a jump.
        fallStartY_ = std::max(fallStartY_, y);
        // Jumping from a height of 10 to a top of 10.8 and coming down to 4 counts as a fall of
        // 6.8 metres.
        fallingDistance = fallStartY_ - y;
    }
    wasGrounded_ = grounded || climbing || swimming;
}

void PlayerMotion::landed() {
    jumping = false;
    // Kept apart because move clears fallingDistance right after this call.
    lastFall = fallingDistance;
    // Only the part beyond the threshold hurts: with a multiplier of 10, a fall of 8 metres costs
    // (8 - 5.5) * 10 = 25 hit points.
    if (fallDamageMultiplier > 0.0f && fallingDistance > fallDamageThreshold)
        if (PlayerStatus* s = status.get())
            s->ApplyDamage((fallingDistance - fallDamageThreshold) * fallDamageMultiplier);
}

void PlayerMotion::updateWater(float dt) {
    if (waterZones_ <= 0) {
        swimming = holdingBreath = lowerGunForSwim = false;
        breathTime = 0.0f;
        return;
    }
    const float feet = transform().position().y - standingHeight * 0.5f;
    const float depth = waterSurface_ - feet;
    // With the default height that is 1.08 metres of water. The standing height is used in every
    // stance, so crouching does not change where swimming starts.
    swimming = depth > standingHeight * 0.6f;
    const float headY = headObj ? headObj->transform().position().y : transform().position().y + midPos;
    // Does not depend on swimming: prone in 0.8 metres of water the default head height, 0.55
    // above the feet, is under although the body is not swimming.
    holdingBreath = headY < waterSurface_;
    lowerGunForSwim = swimming && lowerGunWhileSwimming;
    if (holdingBreath) {
        breathTime += dt;
        if (breathTime > holdBreathDuration && drownDamage > 0.0f)
            if (PlayerStatus* s = status.get()) s->ApplyDamage(drownDamage * dt);
    } else {
        // One frame with the head above the surface gives the whole breath back.
        breathTime = 0.0f;
    }
}

void PlayerMotion::updateHead(float dt) {
    midPos = moveTowards(midPos, targetCamHeight(), camHeightSpeed * dt);
    // Measured against the present stance, so a rise from prone into a crouch ends at the crouched
    // head height.
    if (prone || midPos >= targetCamHeight() - 1e-4f) proneRisen = false;
    // The player's own object is left out, since setting its local height would move the whole
    // body.
    if (GameObject* head = headObj.get(); head && head != &gameObject()) {
        Vec3 p = head->transform().localPosition();
        p.y = midPos;
        head->transform().setLocalPosition(p);
    }
}

void PlayerMotion::updateWeaponHiding() {
    const bool lower = lowerGunForClimb || carrying || lowerGunForSwim;
    // Acting on changes alone leaves alone what other code writes to hideWeapon in between.
    if (lower == hiddenByMotion_) return;
    // Only the motion's own reasons: a weapon that hides itself (out of ammunition) keeps doing so.
    hideWeapon = lower;
    hiddenByMotion_ = lower;
    // Lets fixedUpdate cancel a draw once more for the new reason.
    pullCancelled_ = false;
}

// ---------------------------------------------------------------- physics step

void PlayerMotion::fixedUpdate() {
    HeldWeapon* w = weapon();
    // The request is tried again at each physics step until CheckForReload accepts it or its time
    // is up.
    if (reloadRequested) {
        if (w && w->CheckForReload())
            reloadRequested = false;
        else if (time().time() > reloadRequestTime_ + kReloadRequestSeconds)
            reloadRequested = false;  // the weapon will not: forget it rather than reload much later
    }
    // A bow or throw cannot stay drawn while the weapon goes down or the player is out of action.
    const bool mustCancel = hiddenByMotion_ || !canMove;
    // One cancel per spell is enough. With no weapon in hand the flag stays clear, so one selected
    // later is still cancelled.
    if (mustCancel && !pullCancelled_ && w) {
        w->CancelWeaponPull(false);
        pullCancelled_ = true;
    } else if (!mustCancel) {
        pullCancelled_ = false;
    }
}

void PlayerMotion::requestReload() {
    reloadRequested = true;
    reloadRequestTime_ = time().time();
}

// ---------------------------------------------------------------- zones and carrying

void PlayerMotion::onTriggerEnter(Collider& other) {
    const GameObject& o = other.gameObject();
    // Zones are counted because they can overlap: leaving one of two ladders must not end the
    // climb.
    if (o.compareTag(kLadderTag)) ++ladderZones_;
    if (o.compareTag(kWaterTag)) {
        // In overlapping water the highest top wins. This runs before the count goes up, since a
        // count of 0 means the stored surface is not valid.
        waterSurface_ =
            waterZones_ > 0 ? std::max(waterSurface_, other.bounds().max.y) : other.bounds().max.y;
        ++waterZones_;
    }
}

void PlayerMotion::onTriggerExit(Collider& other) {
    const GameObject& o = other.gameObject();
    if (o.compareTag(kLadderTag)) ladderZones_ = std::max(0, ladderZones_ - 1);
    if (o.compareTag(kWaterTag)) {
        waterZones_ = std::max(0, waterZones_ - 1);
        if (waterZones_ == 0) waterSurface_ = -1e30f;
    }
}

void PlayerMotion::carryObject(GameObject& object) {
    // Gives an object already in hand back to physics before its reference is overwritten.
    dropObject();
    carriedObject = &object;
    carrying = true;
    if (RigidBody* body = object.getComponent<RigidBody>()) body->isKinematic = true;
}

void PlayerMotion::dropObject() {
    GameObject* object = carriedObject.get();
    // Cleared before the null test, so the carrying state ends even when the object no longer
    // exists.
    carriedObject = nullptr;
    carrying = false;
    if (!object) return;
    if (RigidBody* body = object->getComponent<RigidBody>()) {
        body->isKinematic = false;
        // The object leaves with the player's own velocity, so one dropped on the run keeps going
        // forward.
        body->setVelocity(velocity);
    }
}

}  // namespace kw
