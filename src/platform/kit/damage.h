#pragma once

#include <vector>

#include "platform/engine/math.h"
#include "platform/physics/layer_mask.h"

namespace kw {

class Collider;
class GameObject;
class Transform;
class World;

/// One dose of damage as the kit's own weapons (projectiles, explosions) deal it.
struct DamageInfo {
    float amount = 0.0f;
    Vec3 direction{0.0f};         ///< the attack's direction (pushes bodies and ragdolls)
    Vec3 attackerPosition{0.0f};  ///< where it came from (head-shot range, hit direction)
    Transform* attacker = nullptr;
    bool fromPlayer = true;
    bool explosion = false;
    float force = 0.0f;  ///< push on a struck body part
};

/// Hands `info` to what takes damage on `object`, by the kit's rules: the kit NPCs' health and body parts
/// (only while their brain is on), enemy hit boxes, the player (its status or its lean relay), and
/// the props (a hanging prop falls; then a breakable breaks, or else an explosive explodes, or else a
/// mine goes off). Returns true when something took the damage.
bool applyDamage(GameObject& object, const DamageInfo& info);

/// An explosion: damage that falls off with distance to nothing at `radius`, and a push on bodies.
struct ExplosionSettings {
    float radius = 6.0f;    ///< metres
    float damage = 150.0f;  ///< at the centre
    float force = 600.0f;   ///< impulse on a body at the centre, falling off like the damage
    float upwards = 1.0f;   ///< metres below the centre the push seems to come from (lifts bodies)
    LayerMask mask = LayerMask::everything();  ///< what it reaches
    /// Walls on these layers shelter what is behind them (nothing: no shelter test).
    LayerMask shelterMask = LayerMask::nothing();
};

/// Sets off an explosion at `center`. Every damage taker in reach is hurt once (an NPC once however
/// many of its parts are in reach); `ignore` (the exploding object itself) is left out. Returns how
/// many took damage.
int explode(World& world, const Vec3& center, const ExplosionSettings& settings, Transform* attacker,
            bool fromPlayer, const GameObject* ignore = nullptr);

}  // namespace kw
