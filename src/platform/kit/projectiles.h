#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/kit/damage.h"
#include "platform/physics/layer_mask.h"

namespace kw {

class MeshRenderer;
class ParticleEmitter;
class RigidBody;

/// An arrow (or bolt, or knife) fired from the effect pool. The weapon launches its body; the arrow
/// turns along its flight, and the first thing its path crosses takes its damage: the base damage plus
/// the extra damage of the draw. It sticks where it struck (moving with the struck object) and goes
/// back to the pool after `lifetime`.
class ArrowProjectile : public Component {
  public:
    float damage = 40.0f;         ///< damage of any hit
    float extraDamage = 60.0f;    ///< configured extra damage of a full draw
    float extraDamageAmt = 0.0f;  ///< extra damage of this flight (set by the weapon from the draw)
    float speedFactor = 1.0f;     ///< 0..1: draw strength of this flight; pushes what it strikes
    float force = 4.0f;           ///< impulse on a struck body at full draw
    int poolIndex = 0;            ///< the effect pool entry it came from
    /// Seconds it stays hidden after launch (so it is not seen inside a near camera). Read from the end
    /// of the launch frame on, so a value set right after `InitializeProjectile` holds for that flight.
    float visibleDelay = 0.0f;
    float lifetime = 20.0f;  ///< seconds before it goes back to the pool
    LayerMask hitMask = LayerMask::defaultRaycast();
    Ref<MeshRenderer> meshRenderer;  ///< hidden for `visibleDelay`; found on the object when left empty
    Ref<RigidBody> body;             ///< found on the object when left empty

    bool hasStuck() const { return stuck_; }
    /// Gets ready for a new flight (the weapon calls this right after spawning it).
    void InitializeProjectile();

    void awake() override;
    void onEnable() override;
    void fixedUpdate() override;
    /// Shows the mesh once this flight's `visibleDelay` has passed.
    void lateUpdate() override;

  private:
    void strike(const struct RaycastHit& hit, const Vec3& velocity);

    Vec3 lastPosition_{0.0f};
    float launchTime_ = 0.0f;
    bool stuck_ = false;
    bool initialized_ = false;
};

/// A grenade from the effect pool: it bounces about under physics and explodes when its fuse runs out.
class GrenadeProjectile : public Component {
  public:
    float fuseTime = 2.0f;  ///< seconds from launch to the explosion (set by the weapon from the draw)
    ExplosionSettings explosion;
    bool fromPlayer = true;
    Ref<ParticleEmitter> explosionEffect;  ///< emitted at the blast, if any
    int effectParticles = 40;

    /// Lights the fuse (the weapon calls this after setting `fuseTime`).
    void InitializeProjectile();
    bool hasExploded() const { return exploded_; }
    /// Explodes now and goes back to the pool.
    void Explode();

    void onEnable() override;
    void update() override;

  private:
    float lit_ = 0.0f;
    bool burning_ = false;
    bool exploded_ = false;
};

}  // namespace kw
