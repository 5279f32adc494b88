// Keeping the Bullet world in line with the scene: which collider belongs to which body, shapes rebuilt
// when their parameters change, moved transforms taken in, body settings passed on.
//
// The work follows the changes. A collider or body switched on or off, a body's shape given up, a
// body or character mover coming or going (which touches the colliders on and below its object) lists
// what it touches, and the next query or step works out only those; a pooled casing costs its own
// collider and body, whatever the size of the level. Moved colliders are found by their transforms'
// versions and look up their owners again, so re-parenting is seen wherever in the hierarchy it
// happens. Only the step looks at every collider and body, because their fields are plain values.

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_internal.h"

namespace kw {

namespace {

RigidBody* bodyOn(const GameObject& o) {
    for (const auto& comp : o.components())
        if (auto* b = dynamic_cast<RigidBody*>(comp.get()); b && b->alive() && b->inWorld()) return b;
    return nullptr;
}

CharacterMover* moverOn(const GameObject& o) {
    for (const auto& comp : o.components())
        if (auto* m = dynamic_cast<CharacterMover*>(comp.get()); m && m->alive() && m->inWorld()) return m;
    return nullptr;
}

Bounds aabbOf(const btCollisionObject& o) {
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    return {toKw(lo), toKw(hi)};
}

bool ownedOnItsObject(const Collider& c, const detail::ColliderInternals& in) {
    const Component* owner = in.body ? static_cast<const Component*>(in.body.get()) : in.mover.get();
    return owner && &owner->gameObject() == &c.gameObject();
}

bool canBeMain(const Collider& c, const detail::ColliderInternals& in) {
    if (!in.shape || detail::actsAsTrigger(c) || c.shape() == Collider::Shape::Mover) return false;
    if (c.shape() == Collider::Shape::Mesh && !static_cast<const MeshCollider&>(c).convex) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- what needs a look

namespace {

/// Lists `item` once; `at` remembers where, so it can be taken off again without a search.
template <class T>
void list(std::vector<T*>& pending, T* item, int32_t& at) {
    if (at >= 0) return;
    at = int32_t(pending.size());
    pending.push_back(item);
}

template <class T, class Slot>
void unlist(std::vector<T*>& pending, int32_t& at, Slot slotOf) {
    if (at < 0) return;
    T* last = pending.back();
    pending[size_t(at)] = last;
    slotOf(*last) = at;
    pending.pop_back();
    at = -1;
}

}  // namespace

void PhysicsWorld::markPending(Collider& c) {
    if (c.internals_->inWorld) list(pendingColliders_, &c, c.internals_->pendingAt);
}

void PhysicsWorld::markPending(RigidBody& b) {
    if (b.internals().inWorld) list(pendingBodies_, &b, b.internals().pendingAt);
}

void PhysicsWorld::unmarkPending(Collider& c) {
    unlist(pendingColliders_, c.internals_->pendingAt,
           [](Collider& x) -> int32_t& { return x.internals_->pendingAt; });
}

void PhysicsWorld::unmarkPending(RigidBody& b) {
    unlist(pendingBodies_, b.internals().pendingAt,
           [](RigidBody& x) -> int32_t& { return x.internals().pendingAt; });
}

void PhysicsWorld::markColliders(GameObject& object) {
    for (const auto& comp : object.components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->inWorld()) markPending(*c);
    for (Transform* child : object.transform().children()) markColliders(child->gameObject());
}

void PhysicsWorld::addHolder(const GameObject& o) {
    holders_.insert(std::upper_bound(holders_.begin(), holders_.end(), &o, std::less<const GameObject*>()),
                    &o);
}

void PhysicsWorld::removeHolder(const GameObject& o) {
    const auto at = std::lower_bound(holders_.begin(), holders_.end(), &o, std::less<const GameObject*>());
    if (at != holders_.end() && *at == &o) holders_.erase(at);
}

bool PhysicsWorld::holds(const GameObject& o) const {
    return std::binary_search(holders_.begin(), holders_.end(), &o, std::less<const GameObject*>());
}

// ---------------------------------------------------------------- syncing

void PhysicsWorld::syncIfNeeded() {
    const bool moved = Transform::changeCount() != seenTransformChanges_;
    if (!moved && pendingColliders_.empty() && pendingBodies_.empty()) return;
    // Newcomers first: the body or character they move with decides how they are placed.
    settle();
    if (!moved) return;
    // Something moved somewhere (usually the camera or a weapon): find the colliders that did. Layers
    // and trigger flags need no look: queries read them live.
    for (size_t i = 0; i < watches_.size(); ++i) {
        if (watches_[i].transform->version() == *watches_[i].placedVersion) continue;
        Collider& c = *colliders_[i];
        syncCollider(c, false);
        if (RigidBody* b = c.internals_->mainOf) syncBody(*b, false);
    }
    seenTransformChanges_ = Transform::changeCount();
    settle();  // a collider that can no longer be its body's shape
}

void PhysicsWorld::syncTransforms() {
    syncAll();
}

void PhysicsWorld::syncAll() {
    settle();
    // Collider fields and body settings are plain values: only a look at each tells what changed.
    for (size_t i = 0; i < colliders_.size(); ++i) syncCollider(*colliders_[i], true);
    for (size_t i = 0; i < bodies_.size(); ++i) syncBody(*bodies_[i], true);
    settle();
    seenTransformChanges_ = Transform::changeCount();
}

void PhysicsWorld::settle() {
    const auto colliderOrder = [](const Collider* a, const Collider* b) {
        return a->internals_->id < b->internals_->id;
    };
    const auto bodyOrder = [](RigidBody* a, RigidBody* b) { return a->internals().id < b->internals().id; };
    const auto takeColliders = [this] {
        for (Collider* c : pendingColliders_) c->internals_->pendingAt = -1;
        workColliders_.insert(workColliders_.end(), pendingColliders_.begin(), pendingColliders_.end());
        pendingColliders_.clear();
    };
    // A body choosing its shape gives colliders new parts, which are passed on in the same round; a
    // rebuilt shape or a changed trigger flag can ask for another. A few rounds always settle; anything
    // left waits for the next sync.
    for (int round = 0; round < 4 && (!pendingColliders_.empty() || !pendingBodies_.empty()); ++round) {
        workColliders_.clear();
        workBodies_.clear();
        takeColliders();
        for (Collider* c : workColliders_) resolveOwners(*c);
        for (RigidBody* b : pendingBodies_) b->internals().pendingAt = -1;
        workBodies_.swap(pendingBodies_);
        // Registration order, as a scan of the whole scene would meet them: Bullet's order of objects
        // is part of how the simulation comes out.
        std::sort(workBodies_.begin(), workBodies_.end(), bodyOrder);
        for (RigidBody* b : workBodies_) chooseMainCollider(*b);
        takeColliders();  // shapes given and taken: they stay with the same body, so no new look up
        std::sort(workColliders_.begin(), workColliders_.end(), colliderOrder);
        workColliders_.erase(std::unique(workColliders_.begin(), workColliders_.end()), workColliders_.end());
        for (Collider* c : workColliders_) syncCollider(*c, true);
        for (RigidBody* b : workBodies_) syncBody(*b, true);
    }
    workColliders_.clear();
    workBodies_.clear();
}

void PhysicsWorld::findOwners(const Collider& c, RigidBody*& body, CharacterMover*& mover) const {
    body = nullptr;
    mover = nullptr;
    if (c.shape() == Collider::Shape::Mover) return;
    // The nearest object up the parents that carries a body (first) or a character mover. Most objects
    // carry neither, and the sorted list of those that do answers without looking at components.
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        const GameObject& o = t->gameObject();
        if (!holds(o)) continue;
        if ((body = bodyOn(o))) return;
        if ((mover = moverOn(o))) return;
    }
}

void PhysicsWorld::resolveOwners(Collider& c) {
    detail::ColliderInternals& in = *c.internals_;
    ++colliderSyncs_;
    RigidBody* body;
    CharacterMover* mover;
    findOwners(c, body, mover);
    in.body = body;
    in.mover = mover;
    syncShape(c);  // built now, so whether it can be a body's shape is known
    noteEligibility(c);
}

void PhysicsWorld::noteEligibility(Collider& c) {
    detail::ColliderInternals& in = *c.internals_;
    const bool eligible = canBeMain(c, in);
    if (eligible == in.eligibleMain) return;
    in.eligibleMain = eligible;
    // The body on its own object may take it as its shape now, or must give it up.
    if (RigidBody* b = in.body.get(); b && &b->gameObject() == &c.gameObject()) markPending(*b);
}

void PhysicsWorld::chooseMainCollider(RigidBody& b) {
    detail::BodyInternals& bin = b.internals();
    Collider* want = nullptr;
    for (const auto& comp : b.gameObject().components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || !c->alive() || !c->inWorld()) continue;
        if (syncShape(*c)) markPending(*c);  // rebuilt: it is out of Bullet until it is synced
        if (c->shape() == Collider::Shape::Mesh && !static_cast<MeshCollider*>(c)->convex && !c->isTrigger)
            Log::errorOnce("mesh-on-body/" + c->describeField("convex"),
                           c->describeField("convex") +
                               " is off: a triangle mesh cannot be a body's shape; it moves along with the "
                               "body but takes no part in its contacts");
        detail::ColliderInternals& in = *c->internals_;
        in.eligibleMain = canBeMain(*c, in);
        if (in.eligibleMain) {
            want = c;
            break;
        }
    }
    if (want == bin.main) return;
    removeFromBullet(b);
    if (Collider* old = bin.main) {
        old->internals_->mainOf = nullptr;
        old->internals_->role = detail::Role::None;
        old->internals_->layer = -1;
        markPending(*old);  // placed on its own now
    }
    if (want) {
        removeFromBullet(*want);
        want->internals_->mainOf = &b;
        want->internals_->role = detail::Role::Main;
        markPending(*want);
    }
    bin.main = want;
}

bool PhysicsWorld::syncShape(Collider& c) {
    detail::ColliderInternals& in = *c.internals_;
    const Vec3 scale = absScale(c.transform().lossyScale());
    Collider::ShapeKey key;
    c.describeShape(key, scale);
    if (in.shapeBuilt && key == in.key) return false;
    // Whoever holds the old shape lets go of it before it is freed.
    if (in.mainOf) {
        removeFromBullet(*in.mainOf);
        markPending(*in.mainOf);
    }
    removeFromBullet(c);
    in.offsetShape.reset();
    in.shape = c.buildShape(scale);
    in.key = key;
    in.shapeBuilt = true;
    in.scale = scale;
    in.offset = c.center * scale;
    in.layer = -1;
    if (in.shape && in.offset != Vec3(0.0f)) {
        in.offsetShape = std::make_unique<btCompoundShape>(false, 1);
        in.offsetShape->addChildShape(btTransform(btQuaternion::getIdentity(), toBt(in.offset)),
                                      in.shape.get());
    }
    return true;
}

void PhysicsWorld::placeCollider(Collider& c) {
    detail::ColliderInternals& in = *c.internals_;
    Transform& t = c.transform();
    const Vec3 p = t.position();
    if (c.shape() == Collider::Shape::Mover) {
        in.object.setWorldTransform(toBt(p + in.offset, kIdentity));  // a character stands upright
    } else {
        const Quat q = t.rotation();
        in.object.setWorldTransform(toBt(p + q * in.offset, q));
    }
    in.placedVersion = t.version();
}

void PhysicsWorld::syncCollider(Collider& c, bool full) {
    detail::ColliderInternals& in = *c.internals_;
    const uint64_t version = c.transform().version();
    if (!full && in.role != detail::Role::None && version == in.placedVersion &&
        in.layer == c.gameObject().layer() &&
        (in.role == detail::Role::Main || in.trigger == detail::actsAsTrigger(c)))
        return;
    ++colliderSyncs_;
    if (version != in.placedVersion && !ownedOnItsObject(c, in)) {
        // Moved, perhaps under another parent (its own or an ancestor's): it may belong to another body
        // or character now. One on its own object's body or mover stays with it wherever it goes.
        RigidBody* body;
        CharacterMover* mover;
        findOwners(c, body, mover);
        if (body != in.body.get()) in.body = body;
        if (mover != in.mover.get()) in.mover = mover;
    }
    syncShape(c);
    noteEligibility(c);
    const int layer = c.gameObject().layer();
    if (in.mainOf) {
        in.role = detail::Role::Main;
        in.layer = layer;
        in.trigger = false;
        in.placedVersion = version;  // the body places it
        return;
    }
    detail::Role want = detail::Role::None;
    if (in.shape)
        want = (in.body || in.mover || c.shape() == Collider::Shape::Mover) ? detail::Role::Follower
                                                                            : detail::Role::Static;
    const bool trigger = detail::actsAsTrigger(c);
    if (in.friction != c.friction) in.object.setFriction(in.friction = c.friction);
    if (in.bounciness != c.bounciness) in.object.setRestitution(in.bounciness = c.bounciness);
    if (in.role != want || in.layer != layer || in.trigger != trigger) {
        removeFromBullet(c);
        in.layer = layer;
        in.trigger = trigger;
        if (want != detail::Role::None)
            addToBullet(c, want);
        else
            in.placedVersion = version;  // nothing to place; do not look again until it moves
        return;
    }
    if (in.role != detail::Role::None && c.transform().version() != in.placedVersion) {
        const Bounds before = aabbOf(in.object);
        placeCollider(c);
        bullet_->world.updateSingleAabb(&in.object);
        // Whatever rested on it where it was, or is in its way where it is now, must notice.
        if (in.role == detail::Role::Static) {
            const Bounds after = aabbOf(in.object);
            wakeBodiesNear({glm::min(before.min, after.min), glm::max(before.max, after.max)});
        }
    }
}

void PhysicsWorld::addToBullet(Collider& c, detail::Role role) {
    detail::ColliderInternals& in = *c.internals_;
    btCollisionObject& o = in.object;
    o.setCollisionShape(in.shape.get());
    o.setUserPointer(&c);
    int flags = role == detail::Role::Static ? btCollisionObject::CF_STATIC_OBJECT
                                             : btCollisionObject::CF_KINEMATIC_OBJECT;
    if (in.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    placeCollider(c);
    bullet_->world.addCollisionObject(&o);
    // Static geometry sleeps: Bullet then leaves its box alone, and it is updated here when it moves.
    o.forceActivationState(role == detail::Role::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    in.role = role;
    if (in.placedOnce) wakeBodiesNear(aabbOf(o));
    in.placedOnce = true;
}

void PhysicsWorld::removeFromBullet(Collider& c) {
    detail::ColliderInternals& in = *c.internals_;
    if (in.role == detail::Role::Static || in.role == detail::Role::Follower) {
        bullet_->world.removeCollisionObject(&in.object);
        in.role = detail::Role::None;
    }
}

void PhysicsWorld::sendSettings(RigidBody& b, btCollisionShape* shape) {
    detail::BodyInternals& in = b.internals();
    btRigidBody& rb = *in.rb;
    const bool kinematic = in.kinematic;
    Collider* main = in.main;
    rb.setGravity(b.useGravity && !kinematic ? toBt(gravity_) : btVector3(0, 0, 0));
    rb.setDamping(clamp01(b.drag), clamp01(b.angularDrag));
    rb.setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
    if (main) {
        rb.setFriction(main->friction);
        rb.setRestitution(main->bounciness);
    }
    if (b.continuousCollision && shape != &in.empty) {
        btVector3 centre;
        btScalar radius;
        shape->getBoundingSphere(centre, radius);
        rb.setCcdMotionThreshold(radius * 0.5f);
        rb.setCcdSweptSphereRadius(radius * 0.4f);
    } else {
        rb.setCcdMotionThreshold(0.0f);
    }
}

void PhysicsWorld::syncBody(RigidBody& b, bool full) {
    detail::BodyInternals& in = b.internals();
    const bool badMass = !std::isfinite(b.mass) || b.mass <= 0.0f;
    const float mass = badMass ? 1e-4f : b.mass;
    if (!full && in.inBullet && b.transform().version() == in.placedVersion &&
        (!in.main || in.main->internals_->bodyShape() == in.shapeInUse) && mass == in.mass)
        return;
    btRigidBody& rb = *in.rb;
    const bool kinematic = b.isKinematic;
    Collider* main = in.main;
    btCollisionShape* shape = main && main->internals_->shape ? main->internals_->bodyShape() : &in.empty;
    const int layer = main ? main->gameObject().layer() : b.gameObject().layer();
    const bool readd =
        !in.inBullet || shape != in.shapeInUse || kinematic != in.kinematic || layer != in.layer;
    if (readd) removeFromBullet(b);
    if (readd || mass != in.mass) {
        if (badMass)
            Log::errorOnce("body-mass/" + b.describeField("mass"),
                           b.describeField("mass") + " is " + std::to_string(b.mass) + "; 0.0001 is used");
        rb.setCollisionShape(shape);
        in.shapeInUse = shape;
        if (kinematic) {
            rb.setMassProps(0.0f, btVector3(0, 0, 0));
            rb.setCollisionFlags((rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                 btCollisionObject::CF_KINEMATIC_OBJECT);
        } else {
            btVector3 inertia(0.4f * mass, 0.4f * mass,
                              0.4f * mass);  // a unit ball, for a body with no shape
            if (shape != &in.empty) shape->calculateLocalInertia(mass, inertia);
            rb.setMassProps(mass, inertia);
            rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        }
        rb.updateInertiaTensor();
        in.mass = mass;
        in.kinematic = kinematic;
    }
    rb.setUserPointer(main);
    // Queries between steps need only the pose; settings are passed on at every step.
    if (readd || full) sendSettings(b, shape);
    Transform& t = b.transform();
    if (readd || t.version() != in.placedVersion) {
        const btTransform pose = toBt(t.position(), t.rotation());
        rb.setWorldTransform(pose);
        // A kinematic body moved by its transform keeps its last pose as the step's start, so Bullet
        // gives it the speed of that move and it pushes what it meets. Anything else is a teleport.
        if (readd || !kinematic) rb.setInterpolationWorldTransform(pose);
        if (!kinematic) rb.activate(true);
        in.placedVersion = t.version();
        // Queries before the next step find it by its box: it goes where the body went.
        if (!readd) bullet_->world.updateSingleAabb(&rb);
    }
    if (readd) {
        bullet_->world.addRigidBody(&rb);
        rb.forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        rb.setDeactivationTime(0.0f);
        in.inBullet = true;
        in.layer = layer;
    }
}

void PhysicsWorld::removeFromBullet(RigidBody& b) {
    detail::BodyInternals& in = b.internals();
    if (!in.inBullet) return;
    bullet_->world.removeRigidBody(in.rb.get());
    in.inBullet = false;
}

void PhysicsWorld::wakeBodiesNear(const Bounds& box) {
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (auto* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject()) rb->activate(true);
            return true;
        }
    } waker;
    const btVector3 margin(0.05f, 0.05f, 0.05f);
    bullet_->broadphase.aabbTest(toBt(box.min) - margin, toBt(box.max) + margin, waker);
}

}  // namespace kw
