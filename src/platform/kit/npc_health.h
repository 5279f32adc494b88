#pragma once

#include "platform/engine/component.h"
#include "platform/engine/listener_list.h"
#include "platform/engine/math.h"

namespace kw {

class NpcController;
class RigidBody;
class Transform;

/// Hit points of one of the kit's NPCs. Damage comes straight from shots on the NPC's body and through
/// its body parts; when the hit points reach 0 the NPC dies, once.
class NpcHealth : public Component {
  public:
    /// Asked first when the NPC is about to die; a listener that sets `hold` keeps the NPC standing at
    /// its non-positive hit points, with no death of any kind, and further damage is ignored.
    static inline ListenerList<NpcHealth&, bool& /*hold*/> dying;
    /// Raised when the NPC dies, before its own death event and the kit's death handling.
    static inline ListenerList<NpcHealth&> killed;

    float hitPoints = 100.0f;  ///< 0 or less is dead
    /// The NPC's death event, bound in the scene (for example to the level-complete test).
    ListenerList<> onDeath;
    /// The NPC's brain; switched off at death. Found on this object when the scene leaves it empty.
    Ref<NpcController> controller;
    /// Chance (0..1) that the NPC's death starts the player's slow motion.
    float slowMotionChance = 0.0f;

    // What the last damage was, for the ragdoll and for the body parts' head-shot rules.
    Vec3 lastAttackDirection{0.0f};
    Vec3 lastAttackerPosition{0.0f};
    bool lastHitFromPlayer = false;
    bool lastHitWasExplosion = false;

    void awake() override;

    /// Takes `damage` hit points. `attackDirection` and `bodyForce` push the struck `body` (a physics
    /// body of the NPC's ragdoll; may be null). Returns false when the damage was ignored because the
    /// NPC is dead or its death is being held.
    bool ApplyDamage(float damage, const Vec3& attackDirection, const Vec3& attackerPosition,
                     Transform* attacker, bool isPlayer, bool isExplosion, RigidBody* body = nullptr,
                     float bodyForce = 0.0f);

    bool dead() const { return dead_; }
    bool deathHeld() const { return deathHeld_; }

  private:
    void Die();

    bool dead_ = false;
    bool deathHeld_ = false;
};

}  // namespace kw
