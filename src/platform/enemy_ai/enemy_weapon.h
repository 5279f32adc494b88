#pragma once

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/listener_list.h"
#include "platform/engine/math.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/raycast_hit.h"

namespace kw {

class AudioSource;
class EnemyTarget;
class LineRenderer;

/// The gun of an enemy of the AI package: bursts of hitscan shots at the point its brain aims at, each
/// sprayed a little, each doing a random amount of damage to an `EnemyTarget` it strikes. Other enemies
/// in the way stop a shot but take no harm from it. Each shot flashes the muzzle, draws a short tracer
/// and plays the shot sound; nothing is created per shot.
class EnemyWeapon : public Component {
  public:
    /// Raised after every shot that struck something, once its damage has been dealt: the game draws
    /// the impact and, for a hit on the player, the damage-direction marker.
    static inline ListenerList<EnemyWeapon&, const RaycastHit&> shotHit;

    float fireRate = 0.12f;   ///< seconds between two shots of a burst
    int burstShots = 3;       ///< shots in every burst
    int randomShots = 3;      ///< a burst has 0 .. randomShots - 1 shots more
    float burstPause = 1.1f;  ///< seconds from the last shot of a burst to the next burst
    float minDamage = 3.0f;   ///< hit points of one shot, drawn evenly from min to max
    float maxDamage = 8.0f;
    float spread = 2.5f;  ///< degrees: the most a shot strays from the aim
    float range = 90.0f;  ///< metres
    LayerMask hitMask = LayerMask::defaultRaycast();
    Ref<GameObject> muzzle;       ///< where the shots leave; this object when empty
    Ref<GameObject> muzzleFlash;  ///< shown for `flashTime` with each shot
    float flashTime = 0.05f;      ///< seconds
    Ref<LineRenderer> tracer;     ///< drawn along each shot for `tracerTime`
    float tracerTime = 0.04f;     ///< seconds
    Ref<AudioSource> source;      ///< plays `fireSound`; found on this object when empty
    AudioClipPtr fireSound;

    // ---- state ----
    int shotsFired = 0;           ///< every shot so far
    float lastShotTime = -16.0f;  ///< game time of the last shot
    float lastDamage = 0.0f;      ///< damage of the last shot that struck a target
    bool lastShotHitTarget = false;

    void awake() override;
    void update() override;

    /// A shot at `aimPoint` if the burst rhythm allows one now; true when a shot left. The brain asks
    /// every frame it wants to fire; a burst interrupted (the target lost) goes on at the next asking.
    bool Fire(const Vec3& aimPoint);
    /// Shots left in the burst under way.
    int burstLeft() const { return burstLeft_; }
    /// The shot origin.
    Vec3 muzzlePosition() const;

  private:
    void shoot(const Vec3& aimPoint);
    static EnemyTarget* targetOf(GameObject& struck);

    int burstLeft_ = 0;
    float nextShot_ = -1e30f;
    float flashOff_ = -1.0f;
    float tracerOff_ = -1.0f;
    Transform* owner_ = nullptr;  ///< the enemy's root: its own colliders do not stop its shots
    std::vector<RaycastHit> hits_;
};

}  // namespace kw
