#pragma once

#include "platform/engine/math.h"

namespace kw {

/// What the enemy package's weapons can hurt besides other enemies: the player, whose component lives
/// in the character kit. The kit implements this, so the package never needs to know the kit.
class EnemyTarget {
  public:
    virtual ~EnemyTarget() = default;
    /// `amount` hit points of damage from an enemy standing at `attackerPosition`.
    virtual void TakeEnemyDamage(float amount, const Vec3& attackerPosition) = 0;
};

}  // namespace kw
