#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/listener_list.h"
#include "platform/kit/damage.h"

namespace kw {

class ParticleEmitter;
class PlayerStatus;

/// A prop that breaks when shot enough: at 0 hit points its object is switched off and the broken
/// version (an object of the scene, switched off until then) takes its place.
class Breakable : public Component {
  public:
    float hitPoints = 20.0f;
    Ref<GameObject> brokenObject;  ///< shown in its place when it breaks, if any
    ListenerList<> broken;         ///< raised once, when it breaks

    void ApplyDamage(float damage);
    bool isBroken() const { return broken_; }

  private:
    bool broken_ = false;
};

/// A hanging or propped-up object that falls when hit: its body (kinematic until then) starts to feel
/// gravity, and takes a push.
class DropOnHit : public Component {
  public:
    float pushForce = 2.0f;  ///< impulse given when it drops
    void ApplyDamage(float damage);
    bool dropped() const { return dropped_; }

  private:
    bool dropped_ = false;
};

/// A barrel or tank that explodes when shot enough (or caught in another explosion, a short moment
/// later so chains ripple outwards).
class ExplosiveProp : public Component {
  public:
    float hitPoints = 30.0f;
    ExplosionSettings explosion;
    float chainDelay = 0.15f;              ///< seconds between being caught in a blast and exploding
    Ref<ParticleEmitter> explosionEffect;  ///< emitted at the blast, if any
    int effectParticles = 40;
    ListenerList<> exploded;  ///< raised once

    void ApplyDamage(float damage);
    /// Explodes now (once).
    void Explode();
    bool hasExploded() const { return exploded_; }

  private:
    bool exploded_ = false;
    bool pending_ = false;
};

/// A mine: whatever on `triggerMask` walks into its trigger sets it off, and so does a hit.
class Mine : public Component {
  public:
    ExplosionSettings explosion;
    LayerMask triggerMask = LayerMask::everything();  ///< layers of the bodies that set it off
    Ref<ParticleEmitter> explosionEffect;
    int effectParticles = 40;
    ListenerList<> detonated;  ///< raised once

    void onTriggerEnter(Collider& other) override;
    /// A hit sets it off whatever its damage.
    void ApplyDamage(float damage);
    void Detonate();
    bool hasDetonated() const { return detonated_; }

  private:
    bool detonated_ = false;
};

/// On the player's lean collider: hits on it hurt the player.
class LeanHitRelay : public Component {
  public:
    Ref<PlayerStatus> player;  ///< found above this object when left empty
    void awake() override;
    void ApplyDamage(float damage);
};

}  // namespace kw
