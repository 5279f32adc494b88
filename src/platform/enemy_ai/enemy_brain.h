#pragma once

#include "platform/engine/component.h"
#include "platform/engine/listener_list.h"

namespace kw {

/// The decision-maker of an enemy of the AI package. Its behaviours and navigation grow here; what the
/// game hooks into is its creation and the end of its AI when the enemy dies.
class EnemyBrain : public Component {
  public:
    /// Raised once per brain, when it is created, before any other step of it runs.
    static inline ListenerList<EnemyBrain&> created;

    /// Enemies placed in the level keep this set; the spawner clears it on the copies it makes. It only
    /// tells which log line the game writes when the enemy registers.
    bool isCountforTotalEnemySpawner = true;
    /// The enemy came within close range of its behaviour's target once and has not yet been far away.
    bool onceClose = false;

    void awake() override;

    /// The enemy is dead: the AI stops making decisions for good. The brain itself is switched off by
    /// the health's death handling right after the game has been told.
    void KillAI();
    bool aiKilled() const { return aiKilled_; }

  private:
    bool aiKilled_ = false;
};

}  // namespace kw
