#pragma once

// Bullet lives behind this header: the public headers of the physics role only forward-declare it.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/engine/object.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

namespace kw {

inline btVector3 toBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 toKw(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion toBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat toKw(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform toBt(const Vec3& p, const Quat& q) {
    return btTransform(toBt(q), toBt(p));
}
inline Vec3 absScale(const Vec3& s) {
    return Vec3(std::abs(s.x), std::abs(s.y), std::abs(s.z));
}

namespace detail {

/// How a collider takes part in the Bullet world.
enum class Role : uint8_t {
    None,      ///< not in Bullet (switched off, or no usable shape)
    Static,    ///< its own static object: level geometry
    Follower,  ///< its own kinematic object, moving with a body or a character mover
    Main,      ///< the shape of a body: the body's object stands for it
};

struct ColliderInternals {
    // Read for every collider at every step, so kept together ahead of the large Bullet object.
    uint64_t placedVersion = ~uint64_t(0);
    Collider::ShapeKey key;
    std::unique_ptr<btCollisionShape> shape;  ///< scaled; centred on the collider's centre
    RigidBody* mainOf = nullptr;              ///< the body whose shape it is
    Ref<RigidBody> body;                      ///< the body it moves with
    Ref<CharacterMover> mover;                ///< the mover it moves with
    uint32_t id = 0;
    int layer = -1;             ///< the layer Bullet knows it by
    float friction = -1.0f;     ///< what Bullet was told
    float bounciness = -1.0f;   ///< what Bullet was told
    bool trigger = false;       ///< the trigger flag Bullet knows
    bool eligibleMain = false;  ///< could be a body's shape, when its body last chose
    bool shapeBuilt = false;
    Role role = Role::None;
    bool inWorld = false;  ///< enabled on an active object
    bool placedOnce = false;
    int32_t pendingAt = -1;  ///< its place in PhysicsWorld::pendingColliders_, if listed

    PhysicsWorld* physics = nullptr;
    btCollisionObject object;                      ///< used unless the collider is a body's main shape
    std::unique_ptr<btCompoundShape> offsetShape;  ///< `shape` moved by the centre, for a body's use
    Vec3 scale{1.0f};                              ///< absolute world scale the shape was built for
    Vec3 offset{0.0f};                             ///< scaled centre, in the object's axes
    std::vector<uint32_t> ignored;                 ///< ids of colliders it does not touch

    /// The Bullet object standing for the collider now.
    btCollisionObject* current() const;
    /// The shape a body uses: the centre offset folded in.
    btCollisionShape* bodyShape() const {
        return offsetShape ? static_cast<btCollisionShape*>(offsetShape.get()) : shape.get();
    }
};

struct BodyInternals {
    BodyInternals();
    PhysicsWorld* physics = nullptr;
    uint32_t id = 0;
    btEmptyShape empty;
    std::unique_ptr<btRigidBody> rb;
    Collider* main = nullptr;
    btCollisionShape* shapeInUse = nullptr;
    bool inWorld = false;
    bool inBullet = false;
    int32_t pendingAt = -1;  ///< its place in PhysicsWorld::pendingBodies_, if listed
    uint64_t placedVersion = ~uint64_t(0);
    // What Bullet has been told.
    float mass = -1.0f;
    bool kinematic = false;
    int layer = -1;
};

inline btCollisionObject* ColliderInternals::current() const {
    if (mainOf) return mainOf->internals().rb.get();
    return const_cast<btCollisionObject*>(&object);
}

inline Collider* colliderOf(const btCollisionObject* o) {
    return o ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}

/// Decides which pairs of Bullet objects are looked at: the layer matrix, ignored pairs, and whether the
/// pair can matter at all (see PhysicsWorld::shouldPair).
struct PairFilter : btOverlapFilterCallback {
    const PhysicsWorld* physics = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct BulletWorld {
    explicit BulletWorld(const PhysicsWorld& owner);
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    PairFilter filter;
};

/// Reads a collider's trigger flag as physics treats it: a character mover is never a trigger.
inline bool actsAsTrigger(const Collider& c) {
    return c.isTrigger && c.shape() != Collider::Shape::Mover;
}

}  // namespace detail

struct PhysicsWorld::TriggerPair {
    uint32_t lo, hi;  ///< collider ids, lo < hi
    Collider* a;      ///< the collider with id lo
    Collider* b;
    uint8_t told = 0;  ///< 1: a's side has heard the enter, 2: b's side has
    bool operator<(const TriggerPair& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
    bool operator==(const TriggerPair& o) const { return lo == o.lo && hi == o.hi; }
};

struct PhysicsWorld::TriggerEvent {
    Ref<Collider> a, b;
    int kind;  ///< 0 exit, 1 enter, 2 stay
};

}  // namespace kw
