/*
 * Drives aiming each frame from input and player state: zoom flag, bob, weapon position and field
 * of view. The order in update matters, because updateZoom writes the zoomed flag on PlayerStatus
 * that the later steps read, and updateBob fills the weapon offset that updatePosition adds.
 * Values are eased with frame time instead of being set at once, so changes of stance or weapon
 * blend. Missing links mostly drop just their own share of the result.
 */
#include "platform/kit/sight_aim.h"

#include <cmath>

#include "platform/engine/clock.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/graphics/camera.h"
#include "platform/kit/aim_pivot.h"
#include "platform/kit/cam_and_weap_anims.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/held_weapon.h"
#include "platform/kit/input_state.h"
#include "platform/kit/look_control.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/ui/graphic.h"

namespace kw {

namespace {
/// The share of a gap closed in `dt` at `rate` per second, the same at any frame rate.
float ease(float rate, float dt) {
    // At rate 8 a step of 0.1 s closes 1 - e^-0.8, about 55 percent. Two steps of 0.05 s each
    // leave e^-0.4 of the gap, which multiplies to the same remainder.
    return 1.0f - std::exp(-rate * dt);
}
}  // namespace

// Links set in the scene are kept. Player-wide parts are searched from the root, the inventory and
// pivot below this object, and the rig and camera above it.
void SightAim::awake() {
    const GameObject& root = transform().root().gameObject();
    if (!status) status = root.getComponentInChildren<PlayerStatus>(true);
    if (!motion) motion = root.getComponentInChildren<PlayerMotion>(true);
    if (!input) input = root.getComponentInChildren<InputState>(true);
    if (!inventory) inventory = gameObject().getComponentInChildren<WeaponInventory>(true);
    if (!camAndWeapAnims) camAndWeapAnims = root.getComponentInChildren<CamAndWeapAnims>(true);
    if (!pivot) pivot = gameObject().getComponentInChildren<AimPivot>(true);
    if (!cameraRig) cameraRig = gameObject().getComponentInParent<CameraRig>();
    if (!camera) camera = gameObject().getComponentInParent<Camera>();
    // The camera's own setting replaces both field defaults, so unzooming returns to the view the
    // scene was built with.
    if (Camera* c = camera.get()) defaultFov = fov = c->fieldOfView;
    // Smoothing starts from the placed position, so the first frame does not jump.
    basePosition_ = transform().localPosition();
}

bool SightAim::zoomAllowed(const HeldWeapon& weapon) const {
    if (!weapon.canZoom || weapon.unarmed || reloading) return false;
    if (const PlayerMotion* m = motion.get()) {
        if (m->hideWeapon || m->climbing || m->lowerGunForSwim || m->carrying || !m->canMove) return false;
        // In the air, zoom needs a weapon with canJumpZoom, or a swimming player, who is off the
        // ground too.
        if (!m->grounded && !weapon.canJumpZoom && !m->swimming) return false;
    }
    if (const CameraRig* rig = cameraRig.get(); rig && rig->rotating) return false;
    if (const PlayerStatus* s = status.get(); s && s->dead()) return false;
    return true;
}

Vec3 SightAim::stancePosition(const HeldWeapon& w) const {
    const PlayerStatus* s = status.get();
    const PlayerMotion* m = motion.get();
    const bool zoomed = s && s->zoomed;
    const bool movingNow = m && m->moving;
    // One of three places is the base, with zoom winning over the back-stab. The movement offsets
    // below are added just when unzoomed, so the sights stay lined up while walking or crouching.
    Vec3 p(w.unzoomXPosition, w.unzoomYPosition, w.unzoomZPosition);
    if (zoomed)
        p = Vec3(w.zoomXPosition, w.zoomYPosition, w.zoomZPosition);
    else if (s && s->backstabAllowed)
        p = Vec3(w.backstabXPosition, w.backstabYPosition, w.backstabZPosition);
    if (m && !zoomed) {
        // Crouched or prone comes before sprint, and sprint before walk, so one set of offsets
        // applies at a time.
        if (m->crouched || m->prone) {
            p.x += w.crouchXPosition;
            p.y += w.crouchYPosition + (movingNow ? w.crouchWalkYPosition : 0.0f);
        } else if (m->sprintActive && movingNow) {
            p += Vec3(w.sprintXPosition, w.sprintYPosition, w.sprintZPosition);
        } else if (movingNow) {
            p.y += w.walkYPosition;
        }
    }
    p.y += climbOffset;
    // Applies zoomed as well: a pullBackAmt of 0.1 at a fireHoldMult of 0.5 moves the weapon back
    // 0.05.
    p.z -= w.pullBackAmt * w.fireHoldMult;  // a bow comes back with the draw
    return p;
}

void SightAim::update() {
    const float dt = time().deltaTime();
    // No time has passed, as in a pause: zoom, bob and position all stay as they are.
    if (dt <= 0.0f) return;
    if (InputState* in = input.get()) in->refresh();
    HeldWeapon* w = inventory ? inventory->current() : nullptr;
    updateZoom(w);
    updateBob(w, dt);
    updatePosition(w, dt);
    updateFov(w, dt);
}

void SightAim::updateZoom(HeldWeapon* w) {
    // The zoom flag lives on the status, so without one neither the pivot nor the crosshair is
    // updated.
    PlayerStatus* s = status.get();
    if (!s) return;
    const InputState* in = input.get();
    if (zoomToggle && in && in->zoomPressed) toggledZoom_ = !toggledZoom_;
    const bool wanted = in && (zoomToggle ? toggledZoom_ : in->zoomHeld);
    const bool allowed = w && zoomAllowed(*w);
    // A refused zoom also forgets the toggle, so the player must press again after a reload. In
    // hold mode the zoom returns by itself if the button is still down.
    if (!allowed) toggledZoom_ = false;
    s->zoomed = wanted && allowed;
    if (AimPivot* p = pivot.get()) {
        const LookControl* look = s->look.get();
        p->deadzoneZooming = s->zoomed && look && look->deadzoneAiming;
    }
    // The cross shows as the weapon asks for its state.
    if (Image* cross = s->crosshairImage.get()) {
        const bool show = w && !w->unarmed && (s->zoomed ? w->showZoomedCrosshair : w->showAimingCrosshair);
        if (cross->enabled() != show) cross->setEnabled(show);
    }
}

void SightAim::updateBob(HeldWeapon* w, float dt) {
    const PlayerMotion* m = motion.get();
    const PlayerStatus* s = status.get();
    // Vertical speed is left out, so falling or jumping does not strengthen the bob.
    const float speed = m ? glm::length(Vec3(m->velocity.x, 0.0f, m->velocity.z)) : 0.0f;
    // The fallback also keeps the divisions below away from zero.
    const float walk = m && m->walkSpeed > 0.0f ? m->walkSpeed : 4.0f;
    const bool stepping = m && m->moving && (m->grounded || m->climbing);
    // Speed 6 at a walk speed of 4 gives weight 1.5; the cap is 1.6. Off the ground or standing
    // still the target is 0 and the bob fades out.
    const float targetWeight = stepping ? clamp(speed / walk, 0.0f, 1.6f) : 0.0f;
    bobWeight_ = lerp(bobWeight_, targetWeight, ease(10.0f, dt));
    // The phase advances at no less than half speed while stepping, and holds still otherwise. At
    // bobSpeed 9 and a ratio of 1.5 it gains 13.5 radians per second, a cycle in about 0.47 s. The
    // wrap at 2 pi is seamless for both waves below.
    if (stepping) bobPhase_ = repeat(bobPhase_ + dt * bobSpeed * clamp(speed / walk, 0.5f, 2.0f), 2.0f * kPi);

    // The stance's bob strengths, from the weapon.
    Vec3 angles(1.0f), position(1.0f);
    // With no weapon the strengths ease back to 1.
    if (w) {
        if (s && s->zoomed) {
            angles = w->zoomBobAngles;
            position = w->zoomBobPosition;
        } else if (m && m->prone) {
            angles = w->proneBobAngles;
            position = w->proneBobPosition;
        } else if (m && m->crouched) {
            angles = w->crouchBobAngles;
            position = w->crouchBobPosition;
        } else if (m && m->sprintActive) {
            angles = w->sprintBobAngles;
            position = w->sprintBobPosition;
        } else {
            angles = w->walkBobAngles;
            position = w->walkBobPosition;
        }
    }
    // Eased before the early return below, so readers of these strengths get current values even
    // without an animation link.
    weaponAngleBob = lerp(weaponAngleBob, angles, ease(8.0f, dt));
    weaponPositionBob = lerp(weaponPositionBob, position, ease(8.0f, dt));

    CamAndWeapAnims* anims = camAndWeapAnims.get();
    if (!anims) return;
    const float step = std::sin(bobPhase_);         // one swing per two steps (side to side)
    const float rise = std::cos(2.0f * bobPhase_);  // one rise and fall per step
    const float k = bobWeight_;
    anims->camPosAnim = Vec3(0.0f, rise * bobHeight * k, 0.0f);
    anims->camAngleAnim = Vec3(rise * bobPitch * k, 0.0f, step * bobRoll * k);
    anims->weapPosAnim = Vec3(step * weaponBobHeight * 0.5f * k, rise * weaponBobHeight * k, 0.0f);
    anims->weapAngleAnim =
        Vec3(rise * weaponBobAngle * k, step * weaponBobAngle * 0.5f * k, step * weaponBobAngle * k);
}

void SightAim::updatePosition(HeldWeapon* w, float dt) {
    const PlayerStatus* s = status.get();
    const PlayerMotion* m = motion.get();
    const InputState* in = input.get();
    const bool zoomed = s && s->zoomed;
    // With no weapon the holder drifts to the local origin.
    const Vec3 target = w ? stancePosition(*w) : Vec3(0.0f);
    basePosition_ = smoothDamp(basePosition_, target, positionVelocity_, positionSmoothTime, dt);

    // Every shot knocks the model back a little; it springs forward again.
    if (w && w->shooting && w->shootStartTime != lastShot_) {
        lastShot_ = w->shootStartTime;
        kick_.z += zoomed ? w->kickBackAmtZoom : w->kickBackAmtUnzoom;
    }
    // At rate 14 about a quarter of the kick is left after 0.1 s.
    kick_ = lerp(kick_, Vec3(0.0f), ease(14.0f, dt));

    // The side value: the weapon swings against the turn and with sideways movement.
    float strafe = 0.0f;
    if (w && m)
        strafe = zoomed ? w->strafeSideZoom : m->sprintActive ? w->strafeSideSprint : w->strafeSideUnzoom;
    // Turning by 10 at sideLook 0.04 gives -0.4, against the turn. The sum with the sideways part
    // is held within -1 and 1.
    const float turnSide = in ? -in->lookX * sideLook : 0.0f;
    const float moveSide = m ? m->inputX * strafe * 0.2f : 0.0f;
    side = lerp(side, clamp(turnSide + moveSide, -1.0f, 1.0f), ease(sideSpeed, dt));

    Vec3 bob(0.0f);
    if (const CamAndWeapAnims* anims = camAndWeapAnims.get()) bob = anims->weapPosAnim * weaponPositionBob;
    if (zoomed) bob *= 0.25f;  // a steadier sight picture
    // Kick and bob are added to the result but not to basePosition_; otherwise the smoothing would
    // take them for stance error and work against them.
    transform().setLocalPosition(basePosition_ + kick_ + bob);
}

void SightAim::updateFov(HeldWeapon* w, float dt) {
    const PlayerStatus* s = status.get();
    float target = defaultFov;
    // A weapon with zoomIsBlock keeps the normal view while zoomed.
    if (w && s && s->zoomed && !w->zoomIsBlock) {
        const CameraRig* rig = cameraRig.get();
        // Third person uses its own zoomed view, or 85 percent of the normal one when the weapon
        // gives none: 70 degrees becomes 59.5.
        if (rig && rig->thirdPerson)
            target = w->zoomFOVTp > 0.0f ? w->zoomFOVTp : defaultFov * 0.85f;
        else if (pivot && pivot->deadzoneZooming)
            target = w->zoomFOVDz;
        else
            target = w->zoomFOV;
    }
    fov = lerp(fov, target, ease(fovSpeed, dt));
    if (Camera* c = camera.get()) c->fieldOfView = fov;
}

}  // namespace kw
