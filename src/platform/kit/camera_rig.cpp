#include "platform/kit/camera_rig.h"

#include <cmath>

#include "platform/engine/clock.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/kit/cam_and_weap_anims.h"
#include "platform/kit/character_model.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/physics/physics_world.h"

namespace kw {

void CameraRig::awake() {
    if (!playerObj) {
        // The player is the topmost object above the camera.
        playerObj = &transform().root().gameObject();
    }
    if (!weaponObj)
        if (WeaponInventory* inventory = gameObject().getComponentInChildren<WeaponInventory>(true))
            weaponObj = &inventory->gameObject();
    if (!camAndWeapAnims && playerObj)
        camAndWeapAnims = playerObj->getComponentInChildren<CamAndWeapAnims>(true);
    if (!characterModel) characterModel = world().findObjectOfType<CharacterModel>(true);
    swing_ = thirdPerson ? 1.0f : 0.0f;
}

void CameraRig::setThirdPerson(bool on) {
    thirdPerson = on;
    rotating = (on ? 1.0f : 0.0f) != swing_;
}

void CameraRig::lateUpdate() {
    const float dt = time().deltaTime();
    Transform& t = transform();
    const CamAndWeapAnims* anims = camAndWeapAnims.get();
    const Vec3 bobAngles = anims ? anims->camAngleAnim : Vec3(0.0f);
    const Vec3 bobPosition = anims ? anims->camPosAnim : Vec3(0.0f);

    // The shots turned the camera's local rotation this frame; what is left over beyond the bob is the
    // kick, which eases back out.
    const Quat kick = t.localRotation() * glm::inverse(euler(lastBobAngles_));
    const float back = dt > 0.0f ? 1.0f - std::exp(-kickReturnSpeed * dt) : 0.0f;
    kick_ = normalizedOrIdentity(slerp(kick, kIdentity, back));
    lastBobAngles_ = thirdPerson ? Vec3(0.0f) : bobAngles;
    t.setLocalRotation(kick_ * euler(lastBobAngles_));

    // Swinging between the views.
    const float target = thirdPerson ? 1.0f : 0.0f;
    if (dt > 0.0f) swing_ = moveTowards(swing_, target, switchTime > 0.0f ? dt / switchTime : 1.0f);
    rotating = swing_ != target;
    Vec3 place = lerp(bobPosition, Vec3(thirdPersonSide, thirdPersonHeight, -zoomDistance), swing_);
    if (swing_ > 0.0f) {
        // Keep the third-person camera out of walls: pull it in to what lies between it and the head.
        if (Transform* head = t.parent()) {
            const Vec3 from = head->position();
            const Vec3 to = head->transformPoint(place);
            const Vec3 along = to - from;
            const float length = glm::length(along);
            RaycastHit hit;
            LayerMask mask = LayerMask::defaultRaycast();
            if (playerObj) mask = mask.without(playerObj->layer());
            if (length > 1e-3f && PhysicsWorld::of(world()).sphereCast(from, 0.2f, along / length, hit,
                                                                       length, mask, QueryTriggers::Ignore))
                place *= clamp(hit.distance / length, 0.0f, 1.0f);
        }
    }
    t.setLocalPosition(place);
}

}  // namespace kw
