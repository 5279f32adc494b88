#pragma once

#include "platform/engine/component.h"
#include "platform/engine/listener_list.h"

namespace kw {

class EnemyBrain;

/// Hit points of an enemy of the AI package, with its death check. Damage arrives through the enemy's
/// hit boxes.
class EnemyHealth : public Component {
  public:
    /// Raised once when the death check finds the enemy dead: after its AI has been killed and before its
    /// brain and this component are switched off.
    static inline ListenerList<EnemyHealth&> died;

    float health = 100.0f;  ///< hit points; 0 or less is dead
    /// The enemy's brain; found on this object or above it when the scene leaves it empty.
    Ref<EnemyBrain> brain;

    void awake() override;

    /// Takes `amount` hit points and runs the death check. Ignored once the enemy is dead.
    void ApplyDamage(float amount);
    /// The death check: an enemy at 0 hit points or fewer dies, once.
    void CheckDeath();
    bool dead() const { return dead_; }

  private:
    bool dead_ = false;
};

}  // namespace kw
