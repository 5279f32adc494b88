#pragma once

#include "platform/enemy_ai/enemy_target.h"
#include "platform/engine/component.h"
#include "platform/engine/listener_list.h"

namespace kw {

class Collider;
class FieldWeapon;
class PlayerMotion;
class Transform;
class WeaponInventory;

/// The player's status: hit points, death, slow motion and the pick-up of
/// weapons lying in the level. The game adds its own handling (health bar,
/// level failed, pick-up button) through the events below.
class PlayerStatus : public Component, public EnemyTarget {
public:
  /// The player of the loaded scene (the newest one created).
  static inline Ref<PlayerStatus> player;

  /// Raised at the end of the player's start-up.
  static inline ListenerList<PlayerStatus &> afterStart;
  /// Raised after each damage the player takes (also the one that kills).
  static inline ListenerList<PlayerStatus &> damaged;
  /// Raised when the player dies, after the kit's own handling (movement
  /// stopped).
  static inline ListenerList<PlayerStatus &> died;
  /// The player's body entered or left a trigger.
  static inline ListenerList<PlayerStatus &, Collider &> triggerEntered;
  static inline ListenerList<PlayerStatus &, Collider &> triggerExited;
  /// Raised after `PickUpGun` has handed a weapon to the inventory.
  static inline ListenerList<PlayerStatus &> pickedUpGun;

  float hitPoints = 100.0f;        ///< 0 or less is dead
  float maximumHitPoints = 100.0f; ///< full health

  /// The clock speed the slow motion eases towards; the action camera raises it
  /// step by step.
  float slowMotionSpeed = 0.3f;
  float slowMotionEaseRate =
      2.0f; ///< clock speed per real second while easing in or out
  float slowMotionLength = 1.5f; ///< real seconds a slow motion started by
                                 ///< chance lasts (0: until ended)

  /// The weapon lying in the level that the player stands in, remembered until
  /// the player walks out.
  Ref<FieldWeapon> usableFieldWeapon;

  /// Found on the player (and below it) when the scene leaves them empty.
  Ref<PlayerMotion> motion;
  Ref<WeaponInventory> inventory;

  void awake() override;
  void start() override;
  void update() override;
  void onTriggerEnter(Collider &other) override;
  void onTriggerExit(Collider &other) override;
  void onDestroy() override;

  /// `damage` hit points from `attacker` (may be null). Ignored while dead.
  void ApplyDamage(float damage, Transform *attacker = nullptr,
                   bool isMeleeAttack = false);
  void TakeEnemyDamage(float amount, const Vec3 &attackerPosition) override;
  bool dead() const { return dead_; }
  /// Brings a dead player back with `points` hit points and lets the body move
  /// again.
  void restoreLife(float points);

  /// Picks up the remembered weapon lying in the level; nothing when none is
  /// remembered.
  void PickUpGun();

  /// Starts easing the clock down to `slowMotionSpeed`; `realSeconds` > 0 ends
  /// it by itself.
  void startSlowMotion(float realSeconds = -1.0f);
  /// Eases the clock back to normal speed.
  void endSlowMotion();
  bool slowMotionActive() const { return slowMotion_; }

private:
  void Die();

  bool dead_ = false;
  bool slowMotion_ = false;
  bool easingOut_ = false;
  double slowMotionEnd_ = -1.0; ///< real time; < 0: no end set
};

} // namespace kw
