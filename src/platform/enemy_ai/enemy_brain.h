#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/listener_list.h"
#include "platform/engine/math.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/raycast_hit.h"

namespace kw {

class EnemyTarget;
class EnemyWeapon;

/// The decision-maker of an enemy of the AI package: a guard at its post that looks for its target
/// with a ray from its eyes, turns to face it once it has seen it (or been shot at), and after a short
/// reaction fires its weapon at it for as long as it stays in sight. When the target slips out of
/// sight the enemy keeps watching the place it was last seen for a while, then goes back on guard.
///
/// The object it sits on is the enemy's root: its origin is at the feet and it turns about the
/// vertical axis. What the game hooks into is its creation and the end of its AI when the enemy dies.
class EnemyBrain : public Component {
  public:
    enum class State : uint8_t {
        Guard,   ///< at its post, looking about within its field of view
        Alert,   ///< knows the target is about: turning to it, the reaction running
        Attack,  ///< the target in sight: aiming and firing
        Search,  ///< lost sight: watching the place it was last seen
    };

    /// Raised once per brain, when it is created, before any other step of it runs.
    static inline ListenerList<EnemyBrain&> created;

    /// Enemies placed in the level keep this set; the spawner clears it on the copies it makes. It only
    /// tells which log line the game writes when the enemy registers.
    bool isCountforTotalEnemySpawner = true;
    /// The enemy came within close range of its behaviour's target once and has not yet been far away.
    bool onceClose = false;

    // ---- who it hunts ----
    /// The object it hunts, which carries an `EnemyTarget`; when empty, the active object tagged
    /// `targetTag`.
    Ref<GameObject> target;
    std::string targetTag = "Player";
    float targetAimHeight = 0.3f;  ///< metres above the target's origin that the eyes and shots aim at
    Ref<EnemyWeapon> weapon;       ///< found on this object or below it when empty

    // ---- sight ----
    float sightRange = 45.0f;    ///< metres
    float fieldOfView = 120.0f;  ///< degrees across the view cone on guard; once alerted it looks all round
    float eyeHeight = 1.6f;      ///< metres above the feet
    LayerMask sightMask = LayerMask::defaultRaycast();  ///< what the eyes' ray meets: walls and the target
    float sightInterval = 0.1f;                         ///< seconds between two looks

    // ---- reactions ----
    float reactionTime = 0.7f;      ///< seconds from spotting the target to the first shot
    float turnSpeed = 160.0f;       ///< degrees per second
    float aimTolerance = 10.0f;     ///< degrees off the target's bearing at which it still fires
    float searchTime = 5.0f;        ///< seconds it watches the last seen place before going back on guard
    float guardSweep = 25.0f;       ///< degrees the guard looks to either side of its post's heading
    float guardSweepPeriod = 7.0f;  ///< seconds of one look left and right

    void awake() override;
    void start() override;
    void update() override;

    State state() const { return state_; }
    /// The last look found the target in sight.
    bool seesTarget() const { return sees_; }
    /// Where the target's aim point was when last seen (or where an alarm came from).
    const Vec3& lastSeenPosition() const { return lastSeen_; }
    /// Something gave the target away at `position` (a shot that hit this enemy): it turns that way.
    void alertTowards(const Vec3& position);
    /// The hunt is over (the target is dead or gone): back on guard, hunting nothing until `resume`.
    void standDown();
    void resume();
    bool stoodDown() const { return stoodDown_; }
    /// The object hunted now, or nullptr.
    GameObject* currentTarget() const;
    /// The point the eyes and the weapon aim at on `t`.
    Vec3 aimPoint(const GameObject& t) const;
    /// The eyes' position.
    Vec3 eyePosition() const;
    /// Whether `t` can be seen from here now: in range, in the view cone (on guard), and nothing else
    /// in the way of the ray from the eyes.
    bool canSee(const GameObject& t);

    /// The enemy is dead: the AI stops making decisions for good. The brain itself is switched off by
    /// the health's death handling right after the game has been told.
    void KillAI();
    bool aiKilled() const { return aiKilled_; }

  private:
    void look();
    void guard(float now, float dt);
    void setState(State s, float now);
    /// Turns towards `point` at the turning speed; true when it faces it within `aimTolerance`.
    bool turnTowards(const Vec3& point, float dt);
    void turnToYaw(float yaw, float maxDegrees);

    State state_ = State::Guard;
    bool aiKilled_ = false;
    bool stoodDown_ = false;
    bool sees_ = false;
    Vec3 lastSeen_{0.0f};
    float spottedAt_ = -1.0f;  ///< game time the target was first seen in this alert; < 0: not yet
    float lostAt_ = 0.0f;      ///< game time the target was last in sight
    float nextLook_ = 0.0f;
    float postYaw_ = 0.0f;     ///< heading of the post, degrees
    float sweepPhase_ = 0.0f;  ///< seconds, so that guards do not look about in step
    std::vector<RaycastHit> hits_;
    mutable Ref<GameObject> found_;  ///< the target found by its tag
};

}  // namespace kw
