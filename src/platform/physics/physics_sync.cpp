// Keeping the Bullet world in line with the scene: which collider belongs to which body, shapes rebuilt
// when their parameters change, moved transforms taken in, body settings passed on.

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

bool canBeMain(const Collider& c, const detail::ColliderInternals& in) {
    if (!in.shape || detail::actsAsTrigger(c) || c.shape() == Collider::Shape::Mover) return false;
    if (c.shape() == Collider::Shape::Mesh && !static_cast<const MeshCollider&>(c).convex) return false;
    return true;
}

}  // namespace

void PhysicsWorld::syncIfNeeded() {
    if (!structureDirty_ && Transform::changeCount() == seenTransformChanges_) return;
    if (structureDirty_) {
        syncAll(false);
        return;
    }
    // Something moved somewhere (usually the camera or a weapon): find the colliders that did. Layers
    // and trigger flags need no look: queries read them live.
    for (size_t i = 0; i < watches_.size(); ++i)
        if (watches_[i].transform->version() != *watches_[i].placedVersion)
            syncCollider(*colliders_[i], false);
    if (structureDirty_) {
        syncAll(false);  // something changed parents: sort out who belongs to whom
        return;
    }
    for (size_t i = 0; i < bodies_.size(); ++i) syncBody(*bodies_[i], false);
    seenTransformChanges_ = Transform::changeCount();
}

void PhysicsWorld::syncTransforms() {
    syncAll();
}

void PhysicsWorld::syncAll(bool full) {
    // Resolving who belongs to whom can change a collider's part, which can change it again only once
    // (a collider that becomes a body's shape); three rounds always settle.
    for (int round = 0; round < 3; ++round) {
        if (structureDirty_) {
            structureDirty_ = false;
            resolveAttachments();
        }
        for (size_t i = 0; i < colliders_.size(); ++i) syncCollider(*colliders_[i], full || round > 0);
        if (!structureDirty_) break;
    }
    for (size_t i = 0; i < bodies_.size(); ++i) syncBody(*bodies_[i], full);
    seenTransformChanges_ = Transform::changeCount();
}

void PhysicsWorld::resolveAttachments() {
    for (Collider* c : colliders_) {
        detail::ColliderInternals& in = *c->internals_;
        RigidBody* body = nullptr;
        CharacterMover* mover = nullptr;
        if (c->shape() != Collider::Shape::Mover) {
            for (Transform* t = &c->transform(); t; t = t->parent()) {
                if ((body = bodyOn(t->gameObject()))) break;
                if ((mover = moverOn(t->gameObject()))) break;
            }
        }
        in.body = body;
        in.mover = mover;
        in.parent = c->transform().parent();
    }
    for (RigidBody* b : bodies_) {
        detail::BodyInternals& bin = b->internals();
        Collider* want = nullptr;
        for (const auto& comp : b->gameObject().components()) {
            auto* c = dynamic_cast<Collider*>(comp.get());
            if (!c || !c->alive() || !c->inWorld()) continue;
            syncShape(*c);
            if (c->shape() == Collider::Shape::Mesh && !static_cast<MeshCollider*>(c)->convex &&
                !c->isTrigger)
                Log::errorOnce(
                    "mesh-on-body/" + c->describeField("convex"),
                    c->describeField("convex") +
                        " is off: a triangle mesh cannot be a body's shape; it moves along with the "
                        "body but takes no part in its contacts");
            if (canBeMain(*c, *c->internals_)) {
                want = c;
                break;
            }
        }
        if (want == bin.main) continue;
        removeFromBullet(*b);
        if (Collider* old = bin.main) {
            old->internals_->mainOf = nullptr;
            old->internals_->role = detail::Role::None;
            old->internals_->layer = -1;
        }
        if (want) {
            removeFromBullet(*want);
            want->internals_->mainOf = b;
            want->internals_->role = detail::Role::Main;
        }
        bin.main = want;
    }
    for (Collider* c : colliders_) c->internals_->eligibleMain = canBeMain(*c, *c->internals_);
}

bool PhysicsWorld::syncShape(Collider& c) {
    detail::ColliderInternals& in = *c.internals_;
    const Vec3 scale = absScale(c.transform().lossyScale());
    Collider::ShapeKey key;
    c.describeShape(key, scale);
    if (in.shapeBuilt && key == in.key) return false;
    // Whoever holds the old shape lets go of it before it is freed.
    if (in.mainOf) removeFromBullet(*in.mainOf);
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
    if (in.eligibleMain != canBeMain(c, in)) structureDirty_ = true;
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
    // Moved under another parent: it may belong to another body or character now.
    if (c.transform().parent() != in.parent) structureDirty_ = true;
    syncShape(c);
    if (in.eligibleMain != canBeMain(c, in)) structureDirty_ = true;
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
    in.object.setFriction(c.friction);
    in.object.setRestitution(c.bounciness);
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

void PhysicsWorld::syncBody(RigidBody& b, bool full) {
    detail::BodyInternals& in = b.internals();
    if (!full && in.inBullet && b.transform().version() == in.placedVersion &&
        (!in.main || in.main->internals_->bodyShape() == in.shapeInUse))
        return;
    btRigidBody& rb = *in.rb;
    float mass = b.mass;
    if (!std::isfinite(mass) || mass <= 0.0f) {
        Log::errorOnce("body-mass/" + b.describeField("mass"),
                       b.describeField("mass") + " is " + std::to_string(b.mass) + "; 0.0001 is used");
        mass = 1e-4f;
    }
    const bool kinematic = b.isKinematic;
    Collider* main = in.main;
    btCollisionShape* shape = main && main->internals_->shape ? main->internals_->bodyShape() : &in.empty;
    const int layer = main ? main->gameObject().layer() : b.gameObject().layer();
    const bool readd =
        !in.inBullet || shape != in.shapeInUse || kinematic != in.kinematic || layer != in.layer;
    if (readd) removeFromBullet(b);
    if (readd || mass != in.mass) {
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
    Transform& t = b.transform();
    if (readd || t.version() != in.placedVersion) {
        const btTransform pose = toBt(t.position(), t.rotation());
        rb.setWorldTransform(pose);
        // A kinematic body moved by its transform keeps its last pose as the step's start, so Bullet
        // gives it the speed of that move and it pushes what it meets. Anything else is a teleport.
        if (readd || !kinematic) rb.setInterpolationWorldTransform(pose);
        if (!kinematic) rb.activate(true);
        in.placedVersion = t.version();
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
