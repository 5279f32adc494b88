#include "platform/kit/aim_pivot.h"

#include "platform/engine/clock.h"
#include "platform/engine/transform.h"

namespace kw {

void AimPivot::lateUpdate() {
    const float dt = time().smoothDeltaTime() > 0.0f ? time().smoothDeltaTime() : time().deltaTime();
    if (dt <= 0.0f) return;
    // Zoomed, the weapon comes to the centre of the view whatever the aim offset.
    const Vec2 aim = deadzoneZooming ? Vec2(0.0f) : deadzoneAim;
    const Vec3 target(-aim.y, aim.x, 0.0f);  // pitch is positive looking down
    angles_ = smoothDamp(angles_, target, velocity_, smoothTime, dt);
    transform().setLocalEulerAngles(Vec3(angles_.x, angles_.y, 0.0f));
    // The weapon leans into a sideways swing a little; it adds this to its own roll.
    animOffsetTarget = Vec3(0.0f, 0.0f, -angles_.y * 0.15f);
}

}  // namespace kw
