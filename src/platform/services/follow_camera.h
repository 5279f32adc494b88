#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace kw {

/// Trails a target from behind and above: it keeps `distance` metres behind the target (along the
/// target's heading, on the ground plane) and `height` metres above it, and looks at it. It does not
/// jump there: heading, height and distance each ease towards what they should be at their own rate,
/// so a turn of the target swings the camera round behind it and a change of `distance` or `height`
/// (the end camera pulling back when a bullet arrives) glides out instead of cutting.
///
/// It starts from wherever its object stands when it is switched on or given a new target, so taking
/// over from another camera is seamless. Put it on the object that carries the camera. Without a
/// target it stays where it is. Subclasses that add their own enable or disable steps call the base's.
class FollowCamera : public Component {
  public:
    Ref<GameObject> target;  ///< what is followed; absent: the camera stands still
    float distance = 10.0f;  ///< metres behind the target, on the ground plane
    float height = 5.0f;     ///< metres above the target's position
    /// How quickly each part catches up, per second: after 1 / rate seconds about two thirds of the gap
    /// is closed, whatever the frame rate. 0 or less follows rigidly.
    float rotationDamping = 3.0f;
    float heightDamping = 2.0f;
    float distanceDamping = 2.0f;
    bool lookAtTarget = true;  ///< turn to face the target every frame
    /// Metres above the target's position that the camera looks at (its chest rather than its feet).
    float lookHeight = 0.0f;
    /// Follow on real time, so the camera keeps moving smoothly while the game runs in slow motion.
    bool unscaledTime = false;

    /// Where the camera is now on its way, for the renderer's debug views and for tests.
    float currentYaw() const { return yaw_; }            ///< degrees, the heading it looks from
    float currentHeight() const { return height_; }      ///< world height of the camera, metres
    float currentDistance() const { return distance_; }  ///< metres behind the target, ground plane

    /// Moves the camera to where it should be at once (a cut).
    void snap();

    void onEnable() override;
    void lateUpdate() override;

  private:
    /// Takes heading, height and distance from where the camera stands now, relative to the target.
    void takeCurrentPlacement(GameObject& followed);
    void place(const GameObject& followed);

    Ref<GameObject> followed_;  ///< the target the eased values belong to
    float yaw_ = 0.0f, height_ = 0.0f, distance_ = 0.0f;
};

}  // namespace kw
