#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kw {

class InputState;
class PlayerMotion;
class PlayerStatus;
class WeaponInventory;

/// The gun sway: the weapon lags behind the view when turning, breathes a little at rest (more while
/// swimming, less when zoomed), and rolls with each shot's roll kick. It turns the object it sits on
/// (between the sights and the weapon pivot).
class SwayRig : public Component {
  public:
    float swayAmount = 1.5f;  ///< degrees of lag per degree turned this frame, before the weapon's factor
    float maxSway = 6.0f;     ///< degrees the lag is held within
    float swaySmoothTime = 0.1f;
    float idleAmount = 0.6f;  ///< degrees of the breathing sway
    float idleSpeed = 1.3f;   ///< radians per second
    float kickRollSmoothTime = 0.08f;

    Ref<InputState> input;
    Ref<PlayerStatus> status;
    Ref<PlayerMotion> motion;
    Ref<WeaponInventory> inventory;

    void awake() override;
    void lateUpdate() override;

  private:
    Vec2 lag_{0.0f};
    Vec2 lagVelocity_{0.0f};
    float roll_ = 0.0f;
    float rollVelocity_ = 0.0f;
    float idlePhase_ = 0.0f;
};

}  // namespace kw
