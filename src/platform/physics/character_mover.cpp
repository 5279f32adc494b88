#include "platform/physics/character_mover.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_internal.h"

namespace kw {

namespace {

constexpr int kSlideIterations = 4;
constexpr int kDepenetrationIterations = 4;

/// The colliders a character bumps into: solid ones it shares a colliding layer with, not its own parts
/// and not those it ignores.
bool blocks(const CharacterMover& self, const PhysicsWorld& physics, const Collider* c) {
    if (!c || c == &self || !c->inWorld() || detail::actsAsTrigger(*c)) return false;
    if (c->attachedMover() == &self) return false;
    if (!physics.layersCollide(self.gameObject().layer(), c->gameObject().layer())) return false;
    return !physics.getIgnoreCollision(self, *c);
}

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    const CharacterMover* self;
    const PhysicsWorld* physics;
    btVector3 direction;
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocks(*self, *physics,
                      detail::colliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool inWorldSpace) override {
        btVector3 n = inWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.length2() < 1e-12f) return m_closestHitFraction;
        n.normalize();
        // A surface the move leaves or runs along does not stop it.
        if (n.dot(direction) > -1e-3f) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        normal = n;
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    const CharacterMover* self;
    const PhysicsWorld* physics;
    const btCollisionObject* probe;
    btVector3 push{0, 0, 0};
    float deepest = 0.0f;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocks(*self, *physics,
                      detail::colliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const float depth = -cp.getDistance();
        if (depth <= 1e-4f) return 0.0f;
        // The normal points from the second object towards the first.
        const btVector3 out = a->getCollisionObject() == probe ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        push += out * depth;
        deepest = std::max(deepest, depth);
        return 0.0f;
    }
};

}  // namespace

struct CharacterMover::Sweep {
    bool hit = false;
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Vec3 point{0.0f};
};

CharacterMover::CharacterMover() : Collider(Shape::Mover) {}

void CharacterMover::describeShape(ShapeKey& key, const Vec3& scale) const {
    key.add(radius);
    key.add(height);
    key.add(scale);
    key.add(center);
}

std::unique_ptr<btCollisionShape> CharacterMover::buildShape(const Vec3& scale) {
    const float r = std::max(radius * std::max(scale.x, scale.z), 1e-3f);
    const float h = std::max(height * scale.y, 2.0f * r);
    if (!std::isfinite(r) || !std::isfinite(h)) {
        Log::errorOnce("mover-size/" + describeField("radius"),
                       describeField("radius") + " or its height is not a number; the mover takes no part");
        return nullptr;
    }
    return std::make_unique<btCapsuleShape>(r, h - 2.0f * r);
}

bool CharacterMover::walkable(const Vec3& normal) const {
    return normal.y >= std::cos(clamp(slopeLimit, 0.0f, 90.0f) * kDeg2Rad) - 1e-4f;
}

float CharacterMover::sweep(const Vec3& from, const Vec3& direction, float distance, Sweep& hit) {
    hit = {};
    if (distance <= 0.0f) return 0.0f;
    auto& in = *internals_;
    auto* capsule = static_cast<btConvexShape*>(in.shape.get());
    SweepCallback cb;
    cb.self = this;
    cb.physics = in.physics;
    cb.direction = toBt(direction);
    // Looking a skin further than the move keeps the gap to what is ahead at least a skin wide.
    const float reach = distance + skinWidth;
    const btTransform a(btQuaternion::getIdentity(), toBt(from));
    const btTransform b(btQuaternion::getIdentity(), toBt(from + direction * reach));
    in.physics->bullet_->world.convexSweepTest(capsule, a, b, cb);
    if (cb.m_closestHitFraction >= 1.0f) return distance;
    hit.hit = true;
    hit.normal = toKw(cb.normal);
    hit.point = toKw(cb.point);
    return clamp(cb.m_closestHitFraction * reach - skinWidth, 0.0f, distance);
}

bool CharacterMover::edgeOfGround(const Vec3& contact, const Vec3& capsuleCentre) {
    // Coming down onto the edge of a ledge, the rounded bottom touches its corner and meets a slanted
    // normal. If flat ground lies just past the corner, the way the character walks, it stands on it.
    if (edgeDirection_ == Vec3(0.0f) || contact.y > capsuleCentre.y) return false;
    // Only an edge it could have stepped onto: no higher than a step above where the move began.
    if (contact.y > stepBase_ + std::max(0.0f, stepOffset) + 1e-3f) return false;
    struct Down : btCollisionWorld::ClosestRayResultCallback {
        const CharacterMover* self;
        const PhysicsWorld* physics;
        Down(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return blocks(*self, *physics,
                          detail::colliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
        }
    };
    const Vec3 from = contact + edgeDirection_ * 0.02f + axes::up * 0.05f;
    const Vec3 to = from - axes::up * 0.1f;
    Down ray(toBt(from), toBt(to));
    ray.self = this;
    ray.physics = internals_->physics;
    internals_->physics->bullet_->world.rayTest(toBt(from), toBt(to), ray);
    return ray.hasHit() && walkable(normalizedOrZero(toKw(ray.m_hitNormalWorld)));
}

Vec3 CharacterMover::depenetrate(Vec3 position) {
    auto& in = *internals_;
    btCollisionObject probe;
    probe.setCollisionShape(in.shape.get());
    for (int i = 0; i < kDepenetrationIterations; ++i) {
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(position)));
        PenetrationCallback cb;
        cb.self = this;
        cb.physics = in.physics;
        cb.probe = &probe;
        in.physics->bullet_->world.contactTest(&probe, cb);
        if (cb.deepest <= 1e-4f) break;
        // Several contacts often push the same way: never move further than the deepest of them.
        Vec3 push = toKw(cb.push);
        const float len = glm::length(push);
        if (len > cb.deepest) push *= cb.deepest / len;
        position += push;
    }
    return position;
}

Vec3 CharacterMover::slide(Vec3 position, Vec3 motion, bool downPass, CollisionFlags& flags) {
    const Vec3 wanted = motion;
    for (int i = 0; i < kSlideIterations; ++i) {
        const float distance = glm::length(motion);
        if (distance < 1e-6f) break;
        const Vec3 dir = motion / distance;
        Sweep hit;
        const float travel = sweep(position, dir, distance, hit);
        position += dir * travel;
        if (!hit.hit) break;
        Vec3 n = hit.normal;
        if (downPass) {
            if (walkable(n) || edgeOfGround(hit.point, position)) {
                flags = flags | CollisionFlags::Below;
                grounded_ = true;
                groundNormal_ = n;
                break;
            }
            flags = flags | CollisionFlags::Sides;  // too steep to stand on: slide down it
        } else {
            if (n.y < -0.1f)
                flags = flags | CollisionFlags::Above;
            else if (!walkable(n))
                flags = flags | CollisionFlags::Sides;
            // Ground too steep to climb acts as an upright wall: walking into it never lifts the character.
            if (!walkable(n) && n.y > 0.0f) {
                n.y = 0.0f;
                n = normalizedOrZero(n);
                if (n == Vec3(0.0f)) break;
            }
        }
        motion = dir * (distance - travel);
        motion -= n * glm::dot(motion, n);
        if (glm::dot(motion, wanted) <= 0.0f) break;  // a corner: going on would turn back
    }
    return position;
}

CharacterMover::Outcome CharacterMover::attempt(Vec3 pos, const Vec3& horizontal, float vertical,
                                                float stepUp) {
    CollisionFlags flags = CollisionFlags::None;
    grounded_ = false;
    groundNormal_ = axes::up;
    // Up: the rise of the move, plus the step height when stepping.
    const float rise = std::max(vertical, 0.0f) + stepUp;
    float climbed = 0.0f;
    if (rise > 0.0f) {
        Sweep hit;
        climbed = sweep(pos, axes::up, rise, hit);
        pos.y += climbed;
        if (hit.hit && vertical > 0.0f && climbed < rise) flags = flags | CollisionFlags::Above;
    }
    // Along: slide around what is in the way.
    pos = slide(pos, horizontal, false, flags);
    // Down: the fall of the move, and back down whatever the step lifted.
    if (vertical <= 0.0f) {
        const float drop = std::max(-vertical, 0.0f) + std::min(climbed, stepUp);
        pos = slide(pos, Vec3(0.0f, -drop, 0.0f), true, flags);
        if (!grounded_) {
            // Standing still (or stopped just short) still counts as standing when the ground is a skin away.
            Sweep probe;
            sweep(pos, -axes::up, skinWidth * 2.0f + 1e-3f, probe);
            if (probe.hit && (walkable(probe.normal) || edgeOfGround(probe.point, pos))) {
                grounded_ = true;
                groundNormal_ = probe.normal;
                flags = flags | CollisionFlags::Below;
            }
        }
    }
    return {pos, flags, grounded_, groundNormal_};
}

CollisionFlags CharacterMover::move(const Vec3& motion) {
    Transform& t = transform();
    const float dt = time().deltaTime();
    if (!inWorld() || !internals_) {
        // Switched off: nothing to collide with, the object just goes where it is told.
        t.setPosition(t.position() + motion);
        flags_ = CollisionFlags::None;
        grounded_ = false;
        velocity_ = dt > 0.0f ? motion / dt : Vec3(0.0f);
        return flags_;
    }
    auto& in = *internals_;
    PhysicsWorld& physics = *in.physics;
    physics.syncIfNeeded();
    if (!in.shape || in.role == detail::Role::None) {
        t.setPosition(t.position() + motion);
        velocity_ = dt > 0.0f ? motion / dt : Vec3(0.0f);
        return flags_ = CollisionFlags::None;
    }
    const Vec3 offset = in.offset;
    const Vec3 start = t.position() + offset;
    Vec3 pos = depenetrate(start);

    Vec3 wish = motion;
    if (!std::isfinite(wish.x) || !std::isfinite(wish.y) || !std::isfinite(wish.z)) {
        Log::errorOnce(
            "mover-motion/" + describeField("move"),
            describeField("move") + " was asked to move by a value that is not a number; it stays");
        wish = Vec3(0.0f);
    }
    if (glm::length(wish) < minMoveDistance) wish = Vec3(0.0f);
    const Vec3 horizontal(wish.x, 0.0f, wish.z);
    const float vertical = wish.y;

    const bool wasGrounded = grounded_;
    edgeDirection_ = normalizedOrZero(horizontal);
    {
        const auto* capsule = static_cast<const btCapsuleShape*>(in.shape.get());
        stepBase_ = pos.y - capsule->getHalfHeight() - capsule->getRadius();
    }
    Outcome chosen = attempt(pos, horizontal, vertical, 0.0f);
    // Stopped by something while walking on the ground: perhaps it is a step. The stepped move counts
    // only if it lands on ground higher up and gets further; otherwise the character stays put against
    // it instead of bobbing up and down.
    if (wasGrounded && vertical <= 0.0f && stepOffset > 0.0f && edgeDirection_ != Vec3(0.0f) &&
        any(chosen.flags, CollisionFlags::Sides)) {
        const Outcome stepped = attempt(pos, horizontal, vertical, stepOffset);
        auto gain = [&](const Outcome& o) {
            return glm::length(Vec3(o.position.x - pos.x, 0.0f, o.position.z - pos.z));
        };
        if (stepped.grounded && stepped.position.y > chosen.position.y + skinWidth &&
            gain(stepped) > gain(chosen) + 1e-4f)
            chosen = stepped;
    }
    pos = chosen.position;
    const CollisionFlags flags = chosen.flags;
    grounded_ = chosen.grounded;
    groundNormal_ = chosen.groundNormal;

    t.setPosition(pos - offset);
    physics.placeCollider(*this);
    physics.bullet_->world.updateSingleAabb(&in.object);
    flags_ = flags;
    velocity_ = dt > 0.0f ? (pos - start) / dt : Vec3(0.0f);
    return flags;
}

}  // namespace kw
