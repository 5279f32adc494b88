/*
 * Copies the control rig's state into plain fields once per frame, then lets the player status
 * change them through its aids. Whoever calls `refresh` first in a frame does the work, and
 * `update` makes sure it happens even when nobody else asks.
 */
#include "platform/kit/input_state.h"

#include "platform/engine/clock.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/input/control_rig.h"
#include "platform/kit/player_status.h"

namespace kw {

void InputState::awake() {
    if (!player) player = gameObject().getComponentInParent<PlayerStatus>();
    if (!player) player = gameObject().getComponentInChildren<PlayerStatus>(true);
}

void InputState::update() {
    refresh();
}

void InputState::refresh() {
    const int64_t frame = time().frameCount();
    // The frame is stamped before the aids run, so a `refresh` called from inside them returns at
    // once instead of recursing.
    if (refreshedFrame_ == frame) return;
    refreshedFrame_ = frame;
    if (readRig) {
        const ControlRig& rig = world().system<ControlRig>();
        fireHeld = rig.held(Control::Fire);
        firePressed = rig.pressed(Control::Fire);
        fireReleased = rig.released(Control::Fire);
        zoomHeld = rig.held(Control::Aim);
        zoomPressed = rig.pressed(Control::Aim);
        reloadPressed = rig.pressed(Control::Reload);
        fireModePressed = rig.pressed(Control::FireMode);
        // The pad's d-pad up is bound to the fire-mode control, so the rig reports it there.
        dpadUpPressed = false;
        meleePressed = rig.pressed(Control::Melee);
        grenadeHeld = rig.held(Control::Grenade);
        grenadePressed = rig.pressed(Control::Grenade);
        flashlightPressed = rig.pressed(Control::Flashlight);
        sprintHeld = rig.held(Control::Sprint);
        jumpPressed = rig.pressed(Control::Jump);
        jumpHeld = rig.held(Control::Jump);
        crouchPressed = rig.pressed(Control::Crouch);
        pronePressed = rig.pressed(Control::Prone);
        switchWeaponPressed = rig.pressed(Control::WeaponSwitch);
        const Vec2 move = rig.move();
        moveX = clamp(move.x, -1.0f, 1.0f);
        moveY = clamp(move.y, -1.0f, 1.0f);
        touchMoveY = clamp(rig.move(InputSource::Touch).y, -1.0f, 1.0f);
        const Vec2 look = rig.look();
        lookX = look.x;
        lookY = look.y;
    }
    // Runs last so the aids work on this frame's values, and also when the rig is not read; the
    // fields then hold whatever code last set.
    if (PlayerStatus* p = player.get(); p && p->isActiveAndEnabled()) p->applyAids(*this);
}

// Leaves the frame stamp alone: a later `refresh` in the same frame does not bring the input back,
// but the next frame's reads the rig again, and a button still down counts as held once more.
void InputState::clear() {
    fireHeld = firePressed = fireReleased = false;
    zoomHeld = zoomPressed = reloadPressed = fireModePressed = dpadUpPressed = false;
    meleePressed = grenadeHeld = grenadePressed = flashlightPressed = false;
    sprintHeld = jumpPressed = jumpHeld = crouchPressed = pronePressed = switchWeaponPressed = false;
    moveX = moveY = touchMoveY = lookX = lookY = 0.0f;
}

}  // namespace kw
