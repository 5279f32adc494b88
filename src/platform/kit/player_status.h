#pragma once

#include <string_view>

#include "platform/enemy_ai/enemy_target.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/listener_list.h"
#include "platform/engine/math.h"
#include "platform/physics/layer_mask.h"

namespace kw {

class AimPivot;
class CameraRig;
class Collider;
class EffectPool;
class FieldWeapon;
class HeldWeapon;
class Image;
class ImpactEffects;
class InputState;
class LookControl;
class PlayerMotion;
class SightAim;
class Transform;
class WeaponInventory;

/// The player's status: hit points, death, slow motion and the pick-up of weapons lying in the level;
/// the zoom and back-stab flags, the HUD objects, the crosshair and the hit marker; and, every frame,
/// the two aids: auto shoot (fire is held while the crosshair rests on a living enemy, when the player
/// has switched it on) and the sprint aid (the stick pushed almost fully forward sprints).
/// The game adds its own handling (health bar, level failed, pick-up button) through the events below.
/// It is the hub of the player's kit: the weapons reach the other kit components through it.
class PlayerStatus : public Component, public EnemyTarget {
  public:
    /// The player of the loaded scene (the newest one created).
    static inline Ref<PlayerStatus> player;

    /// Raised at the end of the player's start-up.
    static inline ListenerList<PlayerStatus&> afterStart;
    /// Raised after each damage the player takes (also the one that kills).
    static inline ListenerList<PlayerStatus&> damaged;
    /// Raised when the player dies, after the kit's own handling (movement stopped).
    static inline ListenerList<PlayerStatus&> died;
    /// The player's body entered or left a trigger.
    static inline ListenerList<PlayerStatus&, Collider&> triggerEntered;
    static inline ListenerList<PlayerStatus&, Collider&> triggerExited;
    /// Raised after `PickUpGun` has handed a weapon to the inventory.
    static inline ListenerList<PlayerStatus&> pickedUpGun;

    float hitPoints = 100.0f;         ///< 0 or less is dead
    float maximumHitPoints = 100.0f;  ///< full health

    /// The clock speed the slow motion eases towards; the action camera raises it step by step.
    float slowMotionSpeed = 0.3f;
    float slowMotionEaseRate = 2.0f;  ///< clock speed per real second while easing in or out
    float slowMotionLength = 1.5f;    ///< real seconds a slow motion started by chance lasts (0: until ended)

    /// The weapon lying in the level that the player stands in, remembered until the player walks out.
    Ref<FieldWeapon> usableFieldWeapon;

    /// Found on the player (and below it) when the scene leaves them empty.
    Ref<PlayerMotion> motion;
    Ref<WeaponInventory> inventory;
    Ref<SightAim> sight;
    Ref<InputState> input;
    Ref<LookControl> look;
    Ref<ImpactEffects> impacts;
    Ref<AimPivot> pivot;
    /// The main camera's rig (the camera the shots and the auto-shoot ray start from).
    Ref<CameraRig> cameraRig;
    /// The weapon holder (the inventory's object), which carries the impact effects.
    Ref<GameObject> weaponObj;
    /// The scene's pooled effects; the one registered in `EffectPool::instance` when left empty.
    Ref<EffectPool> effectPool;

    // ---- flags the weapons and sights share ----
    bool zoomed = false;           ///< aiming down the sights (or blocking, for a melee weapon)
    bool backstabAllowed = false;  ///< a melee weapon is at the back of a kit NPC
    float backstabRange = 1.5f;    ///< metres from the eye to an NPC's back for a back-stab
    bool showAmmo = true;          ///< the ammunition texts are shown for guns

    // ---- HUD ----
    Ref<GameObject> hudCanvasObj;             ///< the player's HUD; a selected weapon switches it on
    Ref<GameObject> ammoUiObj;                ///< the ammunition text (carries an AmmoReadout)
    Ref<GameObject> ammoUiObjShadow;          ///< its drop shadow (an AmmoReadout too)
    Ref<Image> crosshairImage;                ///< the aiming cross
    Color crosshairColor = colors::white;     ///< its colour when it rests on nothing alive
    Color crosshairEnemyColor = colors::red;  ///< its colour while auto shoot has an enemy in its sights
    Ref<GameObject> hitMarker;                ///< shown for `hitMarkerTime` after each landed hit
    float hitMarkerTime = 0.3f;               ///< seconds
    float lastHitTime = -16.0f;               ///< game time of the last landed hit

    // ---- auto shoot and the sprint aid ----
    /// Settings key of the auto-shoot switch (1 on).
    static constexpr std::string_view kAutoShootKey = "autoshoot";
    static constexpr int kEnemyLayer = 13;              ///< where enemies and the kit's NPCs are
    static constexpr float kSprintAidThreshold = 0.8f;  ///< touch stick forward beyond this sprints
    LayerMask rayMask = LayerMask::defaultRaycast();    ///< layers the player's aim rays see
    /// Set for this frame when the auto-shoot ray rests on a living enemy (the cross is red).
    bool autoShootOnTarget = false;

    void awake() override;
    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void onDestroy() override;

    /// `damage` hit points from `attacker` (may be null). Ignored while dead.
    void ApplyDamage(float damage, Transform* attacker = nullptr, bool isMeleeAttack = false);
    void TakeEnemyDamage(float amount, const Vec3& attackerPosition) override;
    bool dead() const { return dead_; }
    /// Brings a dead player back with `points` hit points and lets the body move again.
    void restoreLife(float points);

    /// Picks up the remembered weapon lying in the level; nothing when none is remembered.
    void PickUpGun();

    /// A shot of the player landed on something that takes damage: shows the hit marker.
    void reportHit();
    /// Ends whatever the player is doing with the weapon (a draw, zoom, sprint), for cut scenes and
    /// panels that take the controls away.
    void cancelAllActions();
    /// The selected weapon, or nullptr.
    HeldWeapon* currentWeapon() const;
    /// Finds the kit links the scene left empty (called at awake; again after the rig changes).
    void linkKit();
    /// The auto-shoot ray and the sprint aid for this frame; the input state runs this when it takes
    /// the frame's input in.
    void applyAids(InputState& frameInput);

    /// Starts easing the clock down to `slowMotionSpeed`; `realSeconds` > 0 ends it by itself.
    void startSlowMotion(float realSeconds = -1.0f);
    /// Eases the clock back to normal speed.
    void endSlowMotion();
    bool slowMotionActive() const { return slowMotion_; }

  private:
    void Die();
    void updateSlowMotion();
    void updateHitMarker();
    void updateBackstab();
    void setCrosshairColor(const Color& color);

    bool dead_ = false;
    bool slowMotion_ = false;
    bool easingOut_ = false;
    double slowMotionEnd_ = -1.0;  ///< real time; < 0: no end set
};

}  // namespace kw
