#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kw {

/// The weapon pivot: the object between the camera and the weapon holder that turns the weapon inside
/// the view. In dead-zone aiming the look control moves the aim inside a box around the view's centre
/// before it turns the view; the pivot eases the weapon towards that aim. It also carries the animated
/// angle offset the weapons add to their own angles and roll.
class AimPivot : public Component {
  public:
    /// Zoomed while in dead-zone aiming: the weapon comes to the centre and the aim offset is held.
    bool deadzoneZooming = false;
    /// Degrees the aim is off the view's centre (x: right, y: up), set by the look control.
    Vec2 deadzoneAim{0.0f};
    /// Degrees the weapon turns inside the view now (pitch, yaw, roll); the weapons add its y to their
    /// yaw and its z to their roll.
    Vec3 animOffsetTarget{0.0f};
    float smoothTime = 0.06f;  ///< seconds the pivot takes to follow the aim

    void lateUpdate() override;

  private:
    Vec3 angles_{0.0f};
    Vec3 velocity_{0.0f};
};

}  // namespace kw
