/*
 * Runs the Bullet simulation for a scene: it keeps id-ordered lists of the colliders and bodies
 * taking part, decides which of them may touch, and steps them. Coming and going only marks what
 * needs a look; the syncing code puts it into Bullet at the next query or step. The pair filter
 * reads layer, trigger flag and owner as stored by the last sync, so new rules take effect by
 * sending objects out and in again. A step takes the scene in, simulates, writes poses back and
 * then tells trigger handlers. Colliders and bodies must be registered, which gives them their
 * ids, before they enter.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <bit>

#include "platform/engine/errors.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/physics/physics_internal.h"

namespace kw {

namespace detail {

BulletWorld::BulletWorld(const PhysicsWorld& owner)
    : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
    filter.physics = &owner;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Static geometry is moved by hand (and its box updated then), so only active objects need it.
    world.setForceUpdateAllAabbs(false);
    // Pushing overlapping bodies apart without adding speed: resting props do not hop.
    world.getSolverInfo().m_splitImpulse = 1;
}

// Bullet asks this when two boxes begin to overlap, which includes the moment an object is added.
// Its user pointer, stored layer and trigger flag must therefore be set before it is added. A yes
// is kept in the pair cache and not asked again while the boxes overlap.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const Collider* a = colliderOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Collider* b = colliderOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    return a && b && physics->shouldPair(*a, *b);
}

}  // namespace detail

PhysicsWorld::PhysicsWorld(World& world)
    : world_(world), bullet_(std::make_unique<detail::BulletWorld>(*this)) {
    // Each layer starts with all 32 bits set, so every layer meets every other, itself included.
    std::fill(std::begin(layerMatrix_), std::end(layerMatrix_), 0xFFFFFFFFu);
}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave before the world goes; anything still inside is taken out so that Bullet
    // never frees or touches memory it does not own.
    for (Collider* c : colliders_) removeFromBullet(*c);
    // A collider serving as a body's shape has role Main, which the loop above passes over; it
    // comes out here with its body.
    for (RigidBody* b : bodies_) removeFromBullet(*b);
}

// ---------------------------------------------------------------- settings

void PhysicsWorld::setGravity(const Vec3& g) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) {
        Log::errorOnce("physics-gravity", "gravity must be finite; it stays as it was");
        return;
    }
    gravity_ = g;
    // No body can match -1: syncBody replaces a mass of zero or less with 0.0001, so its
    // comparison with the stored mass always fails and the mass is set again.
    for (RigidBody* b : bodies_) b->internals().mass = -1.0f;  // settings are sent again at the next step
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || b < 0 || a >= layers::kCount || b >= layers::kCount) {
        Log::errorOnce("physics-layer-matrix/" + std::to_string(a) + "/" + std::to_string(b),
                       "layer collision between " + std::to_string(a) + " and " + std::to_string(b) +
                           " cannot be set: layers are 0 to 31");
        return;
    }
    // The matrix is kept symmetric: ignoring 3 and 5 clears bit 5 in row 3 and bit 3 in row 5.
    // That is why comparing row a alone is enough to tell whether anything changed.
    const uint32_t before = layerMatrix_[a];
    if (ignore) {
        layerMatrix_[a] &= ~(1u << b);
        layerMatrix_[b] &= ~(1u << a);
    } else {
        layerMatrix_[a] |= 1u << b;
        layerMatrix_[b] |= 1u << a;
    }
    if (before == layerMatrix_[a]) return;
    // Bullet keeps the pairs it has found, and looks for new ones only when something is added or
    // moves: everything goes in again at the next step, bodies too, to be paired under the new rules.
    for (Collider* c : colliders_) c->internals_->layer = -1;
    for (RigidBody* b : bodies_) b->internals().layer = -1;
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
    return !layersCollide(a, b);
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    // Stored layers can be -1, the mark for "send it in again", and shifting by a negative count
    // is undefined, so the range test has to come first.
    if (a < 0 || b < 0 || a >= layers::kCount || b >= layers::kCount) return false;
    return (layerMatrix_[a] >> b) & 1u;
}

LayerMask PhysicsWorld::layerCollisionMask(int layer) const {
    return layer >= 0 && layer < layers::kCount ? LayerMask(layerMatrix_[layer]) : LayerMask::nothing();
}

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    if (!a.internals_ || !b.internals_) {
        Log::errorOnce(
            "physics-ignore-unwoken",
            "ignoreCollision on a collider that has not woken up yet (its object was never active)");
        return;
    }
    if (&a == &b) return;
    // Each side lists the other's id, and both lists change together. shouldPair and
    // getIgnoreCollision rely on this: they search only the first collider's list.
    auto& la = a.internals_->ignored;
    auto& lb = b.internals_->ignored;
    const uint32_t ida = a.internals_->id, idb = b.internals_->id;
    const bool already = std::find(la.begin(), la.end(), idb) != la.end();
    if (ignore == already) return;
    if (ignore) {
        la.push_back(idb);
        lb.push_back(ida);
        // Forget the pair now; the filter keeps Bullet from finding it again.
        btCollisionObject* oa = a.internals_->role != detail::Role::None ? a.internals_->current() : nullptr;
        btCollisionObject* ob = b.internals_->role != detail::Role::None ? b.internals_->current() : nullptr;
        // Having a role does not prove that the object is in Bullet: a Main collider's body may be
        // waiting outside for its next sync, and an object outside the world has no broadphase
        // handle.
        if (oa && ob && oa->getBroadphaseHandle() && ob->getBroadphaseHandle())
            bullet_->world.getPairCache()->removeOverlappingPair(
                oa->getBroadphaseHandle(), ob->getBroadphaseHandle(), &bullet_->dispatcher);
        // A trigger overlap between them ends.
        for (size_t i = 0; i < triggerPairs_.size(); ++i) {
            // A copy, because the entry is erased before any handler runs. Handlers may change
            // triggerPairs_, and an exit must not be told twice.
            const TriggerPair p = triggerPairs_[i];
            if ((p.a == &a && p.b == &b) || (p.a == &b && p.b == &a)) {
                triggerPairs_.erase(triggerPairs_.begin() + long(i));
                // The first handler may destroy either collider, so both references are tested
                // again before the second side hears.
                const Ref<Collider> ka(p.a), kb(p.b);
                // Bit 1 of told means that a heard the enter and bit 2 that b did; the kind 0 is
                // an exit. A side that never heard the enter hears no exit.
                if ((p.told & 1) && ka && kb) deliver(*p.a, *p.b, 0);
                if ((p.told & 2) && ka && kb) deliver(*p.b, *p.a, 0);
                break;
            }
        }
    } else {
        la.erase(std::remove(la.begin(), la.end(), idb), la.end());
        lb.erase(std::remove(lb.begin(), lb.end(), ida), lb.end());
        // Bullet looks for the pair again only if one of them goes in again: a body's shape goes in with
        // its body.
        a.internals_->layer = -1;
        // Sending a in again is enough: adding it tests its box against everything already there,
        // b included.
        markPending(a);
        if (RigidBody* body = a.internals_->mainOf) {
            body->internals().layer = -1;
            markPending(*body);
        }
    }
}

bool PhysicsWorld::getIgnoreCollision(const Collider& a, const Collider& b) const {
    if (!a.internals_ || !b.internals_) return false;
    const auto& la = a.internals_->ignored;
    return std::find(la.begin(), la.end(), b.internals_->id) != la.end();
}

bool PhysicsWorld::shouldPair(const Collider& a, const Collider& b) const {
    const detail::ColliderInternals& ia = *a.internals_;
    const detail::ColliderInternals& ib = *b.internals_;
    if (!layersCollide(ia.layer, ib.layer)) return false;
    // Only one list is searched, since ignoreCollision writes both.
    if (!ia.ignored.empty() && std::find(ia.ignored.begin(), ia.ignored.end(), ib.id) != ia.ignored.end())
        return false;
    // Parts of one body (or one character) do not touch each other.
    const void* ownerA = ia.body ? static_cast<const void*>(ia.body.get()) : a.attachedMover();
    const void* ownerB = ib.body ? static_cast<const void*>(ib.body.get()) : b.attachedMover();
    if (ownerA && ownerA == ownerB) return false;
    if (ia.trigger || ib.trigger) return ownerA || ownerB;  // a trigger needs something that moves
    // Without a trigger, at least one side must be the main shape of a body that is not kinematic.
    // A falling crate pairs with the floor, but a kinematic lift does not pair with a static wall.
    // A follower never counts as dynamic, even when its body is.
    const bool dynamicA = ia.mainOf && !ia.mainOf->internals().kinematic;
    const bool dynamicB = ib.mainOf && !ib.mainOf->internals().kinematic;
    return dynamicA || dynamicB;
}

// ---------------------------------------------------------------- membership

void PhysicsWorld::registerCollider(Collider& c) {
    // Ids count upwards in registration order. They order colliders_, the work in settle and the
    // trigger pairs, so an id must not change while its collider is in the world.
    c.internals_->id = nextColliderId_++;
}

void PhysicsWorld::unregisterCollider(Collider& c) {
    if (c.internals_->inWorld) colliderLeft(c);
}

namespace {

auto byColliderId() {
    return [](const Collider* x, uint32_t id) { return x->physicsId() < id; };
}

}  // namespace

void PhysicsWorld::colliderEntered(Collider& c) {
    detail::ColliderInternals& in = *c.internals_;
    if (in.inWorld) return;
    // Set before markPending, which ignores a collider that is not in the world.
    in.inWorld = true;
    auto at = std::lower_bound(colliders_.begin(), colliders_.end(), in.id, byColliderId());
    // watches_ runs parallel to colliders_, and syncIfNeeded uses one index for both. With ids 3
    // and 7 present, id 5 goes in at index 1 of each. The watch goes in first, because inserting
    // into colliders_ invalidates the iterator.
    watches_.insert(watches_.begin() + (at - colliders_.begin()), Watch{&c.transform(), &in.placedVersion});
    colliders_.insert(at, &c);
    // addToBullet wakes nearby bodies only if this is set, so a newcomer's first placing disturbs
    // nothing.
    in.placedOnce = false;
    // noteEligibility acts only on a change, so starting from false makes the first usable shape
    // mark the body on its own object.
    in.eligibleMain = false;
    markPending(c);
    if (c.shape() == Collider::Shape::Mover) {
        // What lies on and below it moves with it from now on.
        addHolder(c.gameObject());
        markColliders(c.gameObject());
    }
}

void PhysicsWorld::colliderLeft(Collider& c) {
    detail::ColliderInternals& in = *c.internals_;
    if (!in.inWorld) return;
    // A Main collider is placed through its body, so its own object has no box worth asking for.
    // The box is taken now, while the shape is still in place, and used below once the collider is
    // gone.
    const bool wasPlaced = in.role != detail::Role::None && in.role != detail::Role::Main;
    Bounds where;
    if (wasPlaced) {
        btVector3 lo, hi;
        in.object.getCollisionShape()->getAabb(in.object.getWorldTransform(), lo, hi);
        where = {toKw(lo), toKw(hi)};
    }
    if (RigidBody* b = in.mainOf) {
        // The body cannot keep a shape that is leaving: it waits outside Bullet for its next shape.
        removeFromBullet(*b);
        // Both ends of the link are cut, so the body's next choice starts from no shape and the
        // collider no longer refers to the body.
        b->internals().main = nullptr;
        in.mainOf = nullptr;
        in.role = detail::Role::None;
        markPending(*b);
    }
    removeFromBullet(c);
    // settle follows the pointers in the pending list without checking them, so a collider that
    // may soon be destroyed must not stay there.
    unmarkPending(c);
    in.inWorld = false;
    const auto at = std::lower_bound(colliders_.begin(), colliders_.end(), in.id, byColliderId());
    KW_ASSERT(at != colliders_.end() && *at == &c,
              "a collider in the physics world is missing from its list");
    watches_.erase(watches_.begin() + (at - colliders_.begin()));
    colliders_.erase(at);
    if (c.shape() == Collider::Shape::Mover) {
        removeHolder(c.gameObject());
        if (c.gameObject().activeInHierarchy()) markColliders(c.gameObject());
    }
    // Bodies are woken only after the removal, so that what rested on the collider finds it gone
    // and falls.
    if (wasPlaced) wakeBodiesNear(where);
    // Exits come last because handlers run here and may switch off more colliders; by now this one
    // is out of colliders_, watches_ and the pending list.
    endTriggerPairsOf(c);
}

void PhysicsWorld::registerBody(RigidBody& b) {
    b.internals().id = nextBodyId_++;
}

void PhysicsWorld::unregisterBody(RigidBody& b) {
    if (b.internals().inWorld) bodyLeft(b);
}

void PhysicsWorld::bodyEntered(RigidBody& b) {
    detail::BodyInternals& in = b.internals();
    if (in.inWorld) return;
    in.inWorld = true;
    auto at = std::lower_bound(bodies_.begin(), bodies_.end(), in.id,
                               [](RigidBody* x, uint32_t id) { return x->internals().id < id; });
    bodies_.insert(at, &b);
    // A version that no transform reaches in practice, so the first sync sees the body as moved.
    in.placedVersion = ~uint64_t(0);
    markPending(b);
    // The colliders on its object and below it move with it from now on.
    addHolder(b.gameObject());
    markColliders(b.gameObject());
}

void PhysicsWorld::bodyLeft(RigidBody& b) {
    detail::BodyInternals& in = b.internals();
    if (!in.inWorld) return;
    removeFromBullet(b);
    if (Collider* m = in.main) {
        m->internals_->mainOf = nullptr;
        m->internals_->role = detail::Role::None;
        in.main = nullptr;
    }
    unmarkPending(b);
    in.inWorld = false;
    const auto at = std::lower_bound(bodies_.begin(), bodies_.end(), in.id,
                                     [](RigidBody* x, uint32_t id) { return x->internals().id < id; });
    KW_ASSERT(at != bodies_.end() && *at == &b, "a body in the physics world is missing from its list");
    bodies_.erase(at);
    // Takes out one entry only: an object with both a body and a character mover is listed twice
    // and still counts as a holder through the other.
    removeHolder(b.gameObject());
    // Its colliders (its shape among them) are placed on their own or with another body now, unless
    // they are leaving with their object.
    if (b.gameObject().activeInHierarchy()) markColliders(b.gameObject());
}

// ---------------------------------------------------------------- stepping

void PhysicsWorld::fixedStep(float dt) {
    syncAll();
    // Velocities may have been set since the last step, so spin is limited before Bullet uses it,
    // and again afterwards because contacts can add some.
    clampSpin();
    // With no substeps allowed, Bullet takes a single step of exactly dt and carries no leftover
    // time into the next call.
    bullet_->world.stepSimulation(dt, 0, dt);
    ++steps_;
    clampSpin();
    // Poses are written back before triggers are delivered, so handlers read where things are
    // after this step.
    writeBack();
    collectTriggerPairs();
    deliverTriggerEvents();
}

void PhysicsWorld::sceneLoaded() {
    rebuild();
}

void PhysicsWorld::rebuild() {
    // Everything leaves the old world while it still exists, which also resets the roles and
    // inBullet flags. Otherwise the next sync would take the objects for placed, or remove them
    // from a world that never held them.
    for (Collider* c : colliders_) removeFromBullet(*c);
    for (RigidBody* b : bodies_) removeFromBullet(*b);
    bullet_ = std::make_unique<detail::BulletWorld>(*this);
    for (Collider* c : colliders_) {
        c->internals_->layer = -1;
        c->internals_->placedOnce = false;
        markPending(*c);
    }
    for (RigidBody* b : bodies_) {
        // The objects go back in through settle, in id order, whatever order they had in the old
        // world.
        b->internals().mass = -1.0f;
        markPending(*b);
    }
    syncAll();
}

void PhysicsWorld::clampSpin() {
    for (RigidBody* b : bodies_) {
        detail::BodyInternals& in = b->internals();
        if (!in.inBullet || in.kinematic) continue;
        // A negative maximum counts as zero and stops the spin altogether.
        const float limit = std::max(0.0f, b->maxAngularVelocity);
        const btVector3 w = in.rb->getAngularVelocity();
        const float speed = w.length();
        // Scales the vector and keeps its axis: a speed of 20 with a limit of 5 multiplies it by
        // 0.25.
        if (speed > limit) in.rb->setAngularVelocity(speed > 0.0f ? w * (limit / speed) : btVector3(0, 0, 0));
    }
}

void PhysicsWorld::writeBack() {
    for (RigidBody* b : bodies_) {
        detail::BodyInternals& in = b->internals();
        // Sleeping bodies are left out, so their transforms' versions stand still and nothing
        // attached to them has to be synced again.
        if (!in.inBullet || in.kinematic || !in.rb->isActive()) continue;
        const btTransform& t = in.rb->getWorldTransform();
        Transform& tr = b->transform();
        tr.setPositionAndRotation(toKw(t.getOrigin()), toKw(t.getRotation()));
        // Noting the version after the write marks the move as Bullet's own. Without it the next
        // syncBody would treat it as a teleport and activate the body, which could then never fall
        // asleep. The main collider sits on the same object, so the same version serves it below.
        in.placedVersion = tr.version();
        // Its shape is where Bullet put it, and a pose written back changes no size: nothing to look at.
        if (in.main) in.main->internals_->placedVersion = in.placedVersion;
    }
}

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() {
    return bullet_->world;
}

uint64_t PhysicsWorld::stateHash() const {
    uint64_t h = 1469598103934665603ULL;
    auto mix = [&h](const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        // Xor, then multiply, byte by byte as in FNV-1a, so order matters. Exact bits are
        // compared: 0.0 and -0.0 give different hashes.
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
    };
    mix(&steps_, sizeof steps_);
    for (const RigidBody* b : bodies_) {
        const detail::BodyInternals& in = b->internals();
        // Poses come from Bullet, not from transforms, so a move not yet synced does not show, and
        // a body outside Bullet adds nothing.
        if (!in.inBullet) continue;
        const btTransform& t = in.rb->getWorldTransform();
        const float v[13] = {t.getOrigin().x(),
                             t.getOrigin().y(),
                             t.getOrigin().z(),
                             t.getRotation().x(),
                             t.getRotation().y(),
                             t.getRotation().z(),
                             t.getRotation().w(),
                             in.rb->getLinearVelocity().x(),
                             in.rb->getLinearVelocity().y(),
                             in.rb->getLinearVelocity().z(),
                             in.rb->getAngularVelocity().x(),
                             in.rb->getAngularVelocity().y(),
                             in.rb->getAngularVelocity().z()};
        // The id ties the values to their body, so two bodies exchanging states change the hash.
        mix(&in.id, sizeof in.id);
        mix(v, sizeof v);
    }
    return h;
}

}  // namespace kw
