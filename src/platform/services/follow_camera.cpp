#include "platform/services/follow_camera.h"

#include <cmath>

#include "platform/engine/clock.h"
#include "platform/engine/transform.h"

namespace kw {

namespace {

/// The share of the remaining gap closed in `dt` seconds at `rate` per second: frame-rate independent.
float catchUp(float rate, float dt) {
    if (!(rate > 0.0f)) return 1.0f;
    return 1.0f - std::exp(-rate * dt);
}

/// Heading of a direction on the ground plane, degrees: 0 along +z, 90 along +x.
float headingOf(const Vec3& direction) {
    return std::atan2(direction.x, direction.z) * kRad2Deg;
}

}  // namespace

void FollowCamera::onEnable() {
    // Start from where the camera stands now: taking over from another camera must not jump.
    followed_.reset();
}

void FollowCamera::takeCurrentPlacement(GameObject& followed) {
    const Vec3 from = followed.transform().position();
    const Vec3 here = transform().position();
    const Vec3 flat{from.x - here.x, 0.0f, from.z - here.z};
    distance_ = glm::length(flat);
    // Standing on the target: take the target's own heading, as if right behind it.
    yaw_ = distance_ > 1e-4f ? headingOf(flat) : followed.transform().eulerAngles().y;
    height_ = here.y;
    followed_ = &followed;
}

void FollowCamera::place(const GameObject& followed) {
    const Vec3 at = followed.transform().position();
    const Vec3 behind = euler(0.0f, yaw_, 0.0f) * axes::forward * distance_;
    transform().setPosition({at.x - behind.x, height_, at.z - behind.z});
    if (lookAtTarget) {
        const Vec3 look = at + Vec3{0.0f, lookHeight, 0.0f};
        if (glm::length(look - transform().position()) > 1e-4f) transform().lookAt(look);
    }
}

void FollowCamera::snap() {
    GameObject* followed = target.get();
    if (!followed) return;
    followed_ = followed;
    yaw_ = followed->transform().eulerAngles().y;
    height_ = followed->transform().position().y + height;
    distance_ = distance;
    place(*followed);
}

void FollowCamera::lateUpdate() {
    GameObject* followed = target.get();
    if (!followed) return;
    if (followed_.get() != followed) takeCurrentPlacement(*followed);
    const float dt = unscaledTime ? time().unscaledDeltaTime() : time().deltaTime();
    if (!(dt > 0.0f)) return;  // a frozen clock holds the shot as it is

    const float wantedYaw = followed->transform().eulerAngles().y;
    const float wantedHeight = followed->transform().position().y + height;
    // lerpAngle goes the short way round, so a target turning through north does not spin the camera.
    yaw_ = lerpAngle(yaw_, wantedYaw, catchUp(rotationDamping, dt));
    height_ = lerpUnclamped(height_, wantedHeight, catchUp(heightDamping, dt));
    distance_ = lerpUnclamped(distance_, distance, catchUp(distanceDamping, dt));
    place(*followed);
}

}  // namespace kw
