/*
 * Turns its object each frame by the sum of three motions: lag behind the look input, a slow idle
 * wave and the roll of shots. Lag and roll are spring-smoothed and carry their velocities between
 * frames, while the idle wave comes straight from a running phase. The selected weapon scales the
 * parts, and the zoomed flag is read from the shared PlayerStatus.
 */
#include "platform/kit/sway_rig.h"

#include <cmath>

#include "platform/engine/clock.h"
#include "platform/engine/transform.h"
#include "platform/kit/held_weapon.h"
#include "platform/kit/input_state.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"
#include "platform/kit/weapon_inventory.h"

namespace kw {

void SwayRig::awake() {
    const GameObject& root = transform().root().gameObject();
    if (!input) input = root.getComponentInChildren<InputState>(true);
    if (!status) status = root.getComponentInChildren<PlayerStatus>(true);
    if (!motion) motion = root.getComponentInChildren<PlayerMotion>(true);
    if (!inventory) inventory = gameObject().getComponentInChildren<WeaponInventory>(true);
}

void SwayRig::lateUpdate() {
    const float dt = time().smoothDeltaTime() > 0.0f ? time().smoothDeltaTime() : time().deltaTime();
    // The smoothed step can still be positive when the raw one is zero, so both are tested to hold
    // the sway in a pause.
    if (dt <= 0.0f || time().deltaTime() <= 0.0f) return;
    const HeldWeapon* w = inventory ? inventory->current() : nullptr;
    const bool zoomed = status && status->zoomed;
    const bool swimming = motion && motion->swimming;

    // Lag behind the turn.
    const float amount = swayAmount * (w ? (zoomed ? w->swayAmountZoomed : w->swayAmountUnzoomed) : 1.0f);
    Vec2 turn(0.0f);
    if (const InputState* in = input.get()) turn = Vec2(in->lookX, in->lookY);
    // With an amount of 1.5, a turn of 2 gives a lag of -3; a turn of 10 would give -15 and is
    // held at -6.
    const Vec2 target(clamp(-turn.x * amount, -maxSway, maxSway), clamp(turn.y * amount, -maxSway, maxSway));
    lag_.x = smoothDamp(lag_.x, target.x, lagVelocity_.x, swaySmoothTime, dt);
    lag_.y = smoothDamp(lag_.y, target.y, lagVelocity_.y, swaySmoothTime, dt);

    // Breathing at rest: more while treading water, little behind the sights.
    idlePhase_ = repeat(idlePhase_ + dt * idleSpeed, 4.0f * kPi);
    float idle = idleAmount;
    // Swimming picks the factor ahead of zoom, but a zoomed swimmer still gets the 0.3 cut below.
    if (w) idle *= swimming ? w->swimIdleSwayAmt : zoomed ? w->zoomIdleSwayAmt : w->idleSwayAmt;
    if (zoomed) idle *= 0.3f;
    const float idlePitch = std::sin(idlePhase_) * idle * 0.5f;
    // Yaw runs at half the pitch's rate and needs 4 pi for a cycle, hence the phase wrap there. A
    // wrap at 2 pi would jump from -1 to 1.
    const float idleYaw = std::cos(idlePhase_ * 0.5f) * idle;

    // The roll kick of the shots, while they last.
    const float rollTarget = w && w->shooting ? w->randZkick : 0.0f;
    roll_ = smoothDamp(roll_, rollTarget, rollVelocity_, kickRollSmoothTime, dt);

    // Replaces the local rotation outright, so another script's turn on this object would be lost.
    transform().setLocalRotation(euler(lag_.y + idlePitch, lag_.x + idleYaw, roll_));
}

}  // namespace kw
