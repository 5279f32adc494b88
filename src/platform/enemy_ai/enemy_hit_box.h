#pragma once

#include "platform/engine/component.h"
#include "platform/engine/listener_list.h"
#include "platform/engine/math.h"

namespace kw {

class EnemyHealth;

/// One body part of an enemy of the AI package that shots can hit: it passes the damage, scaled by its
/// multiplier, to the enemy's health.
class EnemyHitBox : public Component {
  public:
    /// Raised after a hit's damage has been passed on (so a killing hit has already been counted as a
    /// kill). Not raised for hits on an enemy that was already dead.
    static inline ListenerList<EnemyHitBox&> hit;

    bool isThisHeadCollider = false;  ///< this hit box is the enemy's head
    float damageMultiplier = 1.0f;    ///< scales the damage given to the health
    /// The enemy's health; found on this object or above it when the scene leaves it empty.
    Ref<EnemyHealth> health;

    /// Metres back along a hit's direction where the enemy looks for the shooter.
    static constexpr float kAlarmDistance = 20.0f;

    Vec3 lastHitDirection{0.0f};  ///< attack direction of the last hit (for the body's push)
    float lastPushForce = 0.0f;   ///< push force of the last hit

    void awake() override;

    /// A hit of `amount` damage with a push of `pushForce` along `direction`.
    void Damage(float amount, float pushForce, const Vec3& direction);
    /// True while the enemy this box belongs to is alive.
    bool enemyAlive() const;
};

}  // namespace kw
