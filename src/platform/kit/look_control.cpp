/*
 * Keeps the view as two angles, heading and pitch, and writes them to the player object and the
 * head. Input through `turn`, recoil in `update` and `lookAlong` all change the angles and then
 * call `apply`, which limits them and sets the rotations. `start` reads the angles from the
 * scene's pose, so the first `apply` does not snap the view.
 */
#include "platform/kit/look_control.h"

#include <cmath>

#include "platform/engine/clock.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/transform.h"
#include "platform/kit/aim_pivot.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/held_weapon.h"
#include "platform/kit/input_state.h"
#include "platform/kit/player_status.h"

namespace kw {

void LookControl::awake() {
    if (!input) input = gameObject().getComponentInChildren<InputState>(true);
    if (!status) status = gameObject().getComponentInParent<PlayerStatus>();
    if (!status) status = gameObject().getComponentInChildren<PlayerStatus>(true);
    if (!pivot) pivot = gameObject().getComponentInChildren<AimPivot>(true);
    if (!headObj) {
        if (CameraRig* rig = gameObject().getComponentInChildren<CameraRig>(true)) {
            // The camera's parent serves as the head, unless it is missing or is the player object
            // itself; then the camera rig's own object is turned.
            Transform* parent = rig->transform().parent();
            headObj = parent && parent != &transform() ? &parent->gameObject() : &rig->gameObject();
        }
    }
}

void LookControl::start() {
    sensitivityAmt = sensitivity + prefs().getFloat(kSensitivityKey, 0.0f);
    const Vec3 e = transform().eulerAngles();
    // Euler angles above 180 are brought to the signed range, so 350 becomes -10. The head's pitch
    // below is also negated, since a positive x rotation looks down: 340 becomes -20 and is stored
    // as 20 up.
    horizontalAngle = e.y > 180.0f ? e.y - 360.0f : e.y;
    if (GameObject* head = headObj.get(); head && head != &gameObject()) {
        float pitch = head->transform().localEulerAngles().x;
        if (pitch > 180.0f) pitch -= 360.0f;
        verticalAngle = -pitch;
    }
}

void LookControl::update() {
    const float dt = time().deltaTime();
    if (dt <= 0.0f) return;
    if (canLook) {
        if (InputState* in = input.get()) {
            in->refresh();
            float factor = sensitivityAmt;
            const PlayerStatus* s = status.get();
            if (s && s->zoomed)
                if (const HeldWeapon* w = s->currentWeapon()) factor *= w->zoomSensitivity;
            turn(in->lookX * factor, (invertY ? -in->lookY : in->lookY) * factor);
        }
    }
    // The muzzle climb of the shots: the view takes a share of what is owed every frame, so a string of
    // fire climbs smoothly instead of jumping shot by shot.
    const float take = 1.0f - std::exp(-recoilSpeed * dt);
    // The exponential share makes the climb independent of the frame rate: at 14 per second a 1/60
    // s frame takes about 21% of what is owed. This also runs while `canLook` is false.
    const float up = verticalRecoil * take;
    const float right = horizontalRecoil * take;
    verticalRecoil -= up;
    horizontalRecoil -= right;
    verticalAngle += up;
    horizontalAngle += right;
    apply();
}

void LookControl::turn(float degreesRight, float degreesUp) {
    AimPivot* p = pivot.get();
    const PlayerStatus* s = status.get();
    const HeldWeapon* w = s ? s->currentWeapon() : nullptr;
    if (deadzoneAiming && p && w && !p->deadzoneZooming) {
        // Inside the box the aim moves alone; what goes beyond it turns the view.
        Vec2 aim = p->deadzoneAim + Vec2(degreesRight, degreesUp);
        // With a horizontal limit of 48, an aim pushed to 50 is held at 48 and the remaining 2
        // degrees turn the view.
        const Vec2 held(clamp(aim.x, -w->horizontalDZ, w->horizontalDZ),
                        clamp(aim.y, -w->verticalDZLower, w->verticalDZUpper));
        degreesRight = aim.x - held.x;
        degreesUp = aim.y - held.y;
        p->deadzoneAim = held;
    } else if (p) {
        // Outside dead-zone aiming the aim returns to the centre, so no old offset is left when
        // the mode comes back.
        p->deadzoneAim = Vec2(0.0f);
    }
    horizontalAngle += degreesRight;
    verticalAngle += degreesUp;
    apply();
}

void LookControl::lookAlong(const Vec3& direction) {
    const Vec3 d = normalizedOrZero(direction);
    if (d == Vec3(0.0f)) return;
    horizontalAngle = std::atan2(d.x, d.z) * kRad2Deg;
    verticalAngle = std::asin(clamp(d.y, -1.0f, 1.0f)) * kRad2Deg;
    // Recoil still owed is dropped, or the view would drift off the requested direction over the
    // next frames.
    verticalRecoil = horizontalRecoil = 0.0f;
    apply();
}

void LookControl::apply() {
    // The stored angle itself is limited, so pushing past the limit builds up nothing that must be
    // undone before the view moves back.
    verticalAngle = clamp(verticalAngle, minimumVertical, maximumVertical);
    // Wraps the heading into -180 up to 180: 190 becomes -170.
    horizontalAngle = repeat(horizontalAngle + 180.0f, 360.0f) - 180.0f;
    transform().setRotation(euler(0.0f, horizontalAngle, 0.0f));
    if (GameObject* head = headObj.get(); head && head != &gameObject())
        head->transform().setLocalRotation(euler(-verticalAngle, 0.0f, 0.0f));
}

}  // namespace kw
