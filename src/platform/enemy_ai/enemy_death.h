#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kw {

class EnemyHealth;

/// How an enemy of the AI package falls when it dies: its root topples backwards about its feet over
/// `fallTime`, and its colliders are switched off so the body no longer stops shots or the player.
/// Put it on the enemy's root beside the health.
class EnemyDeathFall : public Component {
  public:
    float fallTime = 0.55f;   ///< seconds from standing to lying
    float fallAngle = 85.0f;  ///< degrees it tips over
    Ref<EnemyHealth> health;  ///< found on this object when empty

    void awake() override;
    void update() override;

    bool fallen() const { return progress_ >= 1.0f; }
    bool falling() const { return progress_ >= 0.0f; }

  private:
    float progress_ = -1.0f;  ///< < 0 standing; 0..1 through the fall
    Quat standing_{1, 0, 0, 0};
    Vec3 axis_{1, 0, 0};
};

}  // namespace kw
