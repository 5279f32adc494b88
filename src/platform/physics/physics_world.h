#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/engine/world_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/raycast_hit.h"

class btDiscreteDynamicsWorld;

namespace kw {

class RigidBody;
namespace detail {
struct BulletWorld;
struct PairFilter;
enum class Role : uint8_t;
}  // namespace detail

/// The physics of the loaded scene, on Bullet. Reach it with `PhysicsWorld::of(world)`.
///
/// It steps with the world's fixed steps (0.02 s of game time each): body settings and moved
/// transforms are taken in, the simulation advances one step, bodies write their poses back to their
/// transforms, and trigger enter / stay / exit go to the components of both objects (exits first, then
/// enters, then stays; pairs in collider registration order). Loading a scene rebuilds the Bullet world
/// from scratch with what survives and what the new scene brings, so a level plays the same whatever
/// ran before it. Nothing in here is random: the same scene with the same inputs gives the same poses,
/// bit for bit.
///
/// Queries see the scene as it is when they are made: transforms moved since the last step are taken
/// in first. Casts normalise their direction (a zero direction finds nothing), go at most
/// `kMaxQueryDistance`, miss colliders they start inside, and see triggers unless told otherwise.
///
/// The layer collision matrix, gravity and `queriesHitTriggers` are game settings: they outlive scene
/// loads.
class PhysicsWorld : public WorldSystem {
  public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static constexpr float kMaxQueryDistance = 100000.0f;  ///< world units; longer casts are cut here

    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld& of(World& world) { return world.system<PhysicsWorld>(); }
    World& world() const { return world_; }

    // ---- settings ----
    Vec3 gravity() const { return gravity_; }
    void setGravity(const Vec3& g);  ///< world units per second squared; (0, -9.81, 0) to begin with
    bool queriesHitTriggers = true;  ///< what QueryTriggers::UseGlobal means

    /// The layer collision matrix: whether colliders on layers a and b touch (and report triggers).
    /// Every pair of layers collides to begin with. Queries are not affected: they have their masks.
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool getIgnoreLayerCollision(int a, int b) const;
    /// The layers that `layer` collides with.
    LayerMask layerCollisionMask(int layer) const;
    bool layersCollide(int a, int b) const;

    /// Keeps two colliders from touching (and from reporting triggers to each other) until they are
    /// destroyed or the ignore is lifted. Lasts across switching them off and on.
    void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool getIgnoreCollision(const Collider& a, const Collider& b) const;

    // ---- queries ----
    /// The closest collider along the ray, within `maxDistance`.
    bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                 LayerMask mask = LayerMask::defaultRaycast(),
                 QueryTriggers triggers = QueryTriggers::UseGlobal);
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                 LayerMask mask = LayerMask::defaultRaycast(),
                 QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Every collider along the ray (each once, at its nearest hit), nearest first. `hits` is emptied
    /// first and keeps its memory, so a caller that reuses it casts without allocating. Returns the count.
    int raycastAll(const Vec3& origin, const Vec3& direction, std::vector<RaycastHit>& hits,
                   float maxDistance = kInfinity, LayerMask mask = LayerMask::defaultRaycast(),
                   QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// The first collider a sphere of `radius` meets when moved from `origin` along `direction`.
    /// `hit.distance` is how far the centre moved; `hit.point` is where the surfaces touched.
    /// Colliders the sphere overlaps at the start are passed by.
    bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                    float maxDistance = kInfinity, LayerMask mask = LayerMask::defaultRaycast(),
                    QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Whether anything lies between two points (the closest such hit in `hit`).
    bool linecast(const Vec3& start, const Vec3& end, RaycastHit& hit,
                  LayerMask mask = LayerMask::defaultRaycast(),
                  QueryTriggers triggers = QueryTriggers::UseGlobal);
    bool linecast(const Vec3& start, const Vec3& end, LayerMask mask = LayerMask::defaultRaycast(),
                  QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// The colliders touching or inside the sphere, in registration order. `out` is emptied first.
    int overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out,
                      LayerMask mask = LayerMask::everything(),
                      QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// The colliders touching or inside the turned box, in registration order. `out` is emptied first.
    int overlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation,
                   std::vector<Collider*>& out, LayerMask mask = LayerMask::everything(),
                   QueryTriggers triggers = QueryTriggers::UseGlobal);
    bool checkSphere(const Vec3& center, float radius, LayerMask mask = LayerMask::everything(),
                     QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Whether a capsule between the centres of its end spheres touches anything (standing up under a
    /// low ceiling, for instance).
    bool checkCapsule(const Vec3& start, const Vec3& end, float radius,
                      LayerMask mask = LayerMask::everything(),
                      QueryTriggers triggers = QueryTriggers::UseGlobal);

    /// Takes moved transforms and changed collider fields in now (queries and steps do it by themselves).
    void syncTransforms();

    // ---- inspection ----
    /// Poses and velocities of every body, for determinism checks.
    uint64_t stateHash() const;
    int64_t stepCount() const { return steps_; }
    /// Colliders taking part now, in registration order.
    const std::vector<Collider*>& colliders() const { return colliders_; }
    /// How many times a collider has been worked on to keep Bullet in line with the scene (its body or
    /// character looked up again, or its shape, part and pose checked), since the world began. Switching
    /// one object on or off should cost a few of these, not one per collider of the level.
    uint64_t colliderSyncs() const { return colliderSyncs_; }
    /// The Bullet world underneath, for benchmarks that compare against bare Bullet casts in the same
    /// scene (call syncTransforms() first). Game code uses the queries above. Replaced on scene loads.
    btDiscreteDynamicsWorld& bulletWorld();

    // ---- the world's loop ----
    void fixedStep(float dt) override;
    void sceneLoaded() override;

  private:
    friend class Collider;
    friend class RigidBody;
    friend class CharacterMover;
    friend struct detail::BulletWorld;
    friend struct detail::PairFilter;
    struct TriggerPair;
    struct TriggerEvent;

    // Membership (called by the components).
    void registerCollider(Collider& c);
    void unregisterCollider(Collider& c);
    void colliderEntered(Collider& c);
    void colliderLeft(Collider& c);
    void registerBody(RigidBody& b);
    void unregisterBody(RigidBody& b);
    void bodyEntered(RigidBody& b);
    void bodyLeft(RigidBody& b);

    // Keeping Bullet in line with the scene (physics_sync.cpp).
    void syncIfNeeded();
    /// Everything: pending changes, moved transforms, changed collider fields and body settings (every
    /// step). Queries use syncIfNeeded, which looks only at what changed.
    void syncAll();
    /// Works out who belongs to whom for the colliders and bodies marked since the last sync, and passes
    /// them on to Bullet.
    void settle();
    void markPending(Collider& c);
    void markPending(RigidBody& b);
    void unmarkPending(Collider& c);
    void unmarkPending(RigidBody& b);
    /// Marks every collider on `object` and below it: their body or character may have changed.
    void markColliders(GameObject& object);
    void findOwners(const Collider& c, RigidBody*& body, CharacterMover*& mover) const;
    void resolveOwners(Collider& c);
    void chooseMainCollider(RigidBody& b);
    void noteEligibility(Collider& c);
    void addHolder(const GameObject& o);
    void removeHolder(const GameObject& o);
    bool holds(const GameObject& o) const;
    bool syncShape(Collider& c);
    void placeCollider(Collider& c);
    void syncCollider(Collider& c, bool full);
    void syncBody(RigidBody& b, bool full);
    void sendSettings(RigidBody& b, btCollisionShape* shape);
    void addToBullet(Collider& c, detail::Role role);
    void removeFromBullet(Collider& c);
    void removeFromBullet(RigidBody& b);
    void rebuild();
    void writeBack();
    void wakeBodiesNear(const Bounds& box);
    bool shouldPair(const Collider& a, const Collider& b) const;
    void clampSpin();

    // Triggers (physics_triggers.cpp).
    void collectTriggerPairs();
    void deliverTriggerEvents();
    void endTriggerPairsOf(Collider& c);
    TriggerPair* findTriggerPair(const Collider& a, const Collider& b);
    void deliver(Collider& to, Collider& other, int kind);

    bool wantsTriggers(QueryTriggers t) const {
        return t == QueryTriggers::Collide || (t == QueryTriggers::UseGlobal && queriesHitTriggers);
    }
    bool queryReady(const Vec3& origin, const Vec3& direction, float maxDistance, Vec3& unit, float& length);

    World& world_;
    std::unique_ptr<detail::BulletWorld> bullet_;
    Vec3 gravity_{0.0f, -9.81f, 0.0f};
    uint32_t layerMatrix_[layers::kCount];  ///< bit b of entry a: layers a and b collide

    std::vector<Collider*> colliders_;  ///< in the world, by registration order
    /// Beside `colliders_`, index for index: where to look for a moved transform, kept compact so the
    /// check before a query touches little memory.
    struct Watch {
        const Transform* transform;
        const uint64_t* placedVersion;
    };
    std::vector<Watch> watches_;
    std::vector<RigidBody*> bodies_;  ///< in the world, by registration order
    uint32_t nextColliderId_ = 1;
    uint32_t nextBodyId_ = 1;
    /// Colliders whose body or character must be worked out again, and bodies whose shape must be
    /// chosen again, since the last sync. Each is listed once (its `pendingAt`).
    std::vector<Collider*> pendingColliders_;
    std::vector<RigidBody*> pendingBodies_;
    std::vector<Collider*> workColliders_;  ///< scratch of settle(), keeps its memory
    std::vector<RigidBody*> workBodies_;
    /// The objects carrying a body or a character mover that takes part, once per such component,
    /// sorted by address: the look up the parents of a collider asks only these.
    std::vector<const GameObject*> holders_;
    uint64_t seenTransformChanges_ = ~uint64_t(0);
    uint64_t colliderSyncs_ = 0;
    int64_t steps_ = 0;

    std::vector<TriggerPair> triggerPairs_;  ///< overlapping now, sorted by ids
    std::vector<TriggerPair> scratchPairs_;
    std::vector<TriggerEvent> triggerEvents_;
    std::vector<TriggerEvent> scratchEvents_;
};

}  // namespace kw
