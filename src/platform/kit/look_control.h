#pragma once

#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace kw {

class AimPivot;
class InputState;
class PlayerStatus;

/// Turns the view with the pointer or the touch drag: the player object turns about the vertical axis
/// and the head object (the camera's pivot) looks up and down. The weapons' muzzle climb arrives in the
/// two recoil accumulators, which the view works off smoothly over the next frames. In dead-zone aiming
/// the input first moves the aim inside a box around the view's centre (the weapon's dead-zone sizes)
/// and only the part beyond the box turns the view.
class LookControl : public Component {
  public:
    /// Settings key of the player's sensitivity, added to `sensitivity` when the look starts.
    static constexpr std::string_view kSensitivityKey = "sensitivity";

    float sensitivity = 1.0f;      ///< the configured factor on the input's degrees
    float sensitivityAmt = 1.0f;   ///< the factor in force: `sensitivity` + the stored setting
    float verticalAngle = 0.0f;    ///< degrees, positive looks up; held within the limits below
    float horizontalAngle = 0.0f;  ///< degrees of the player's heading, positive turns right
    float minimumVertical = -85.0f;
    float maximumVertical = 85.0f;
    /// Degrees the view still has to climb (positive up) and turn (positive right) from shots.
    float verticalRecoil = 0.0f;
    float horizontalRecoil = 0.0f;
    float recoilSpeed = 14.0f;    ///< share of the accumulated recoil the view takes per second
    bool deadzoneAiming = false;  ///< the dead-zone aiming mode is on
    bool invertY = false;
    bool canLook = true;  ///< cleared by cut scenes and death

    // ---- links (found on the player when the scene leaves them empty) ----
    Ref<InputState> input;
    Ref<PlayerStatus> status;
    Ref<GameObject> headObj;  ///< turned up and down
    Ref<AimPivot> pivot;

    void awake() override;
    void start() override;
    void update() override;

    /// Turns the view at once by degrees (x right, y up), as the input does, dead zone included.
    void turn(float degreesRight, float degreesUp);
    /// Looks along `direction` (for cut scenes and respawns).
    void lookAlong(const Vec3& direction);

  private:
    void apply();
};

}  // namespace kw
