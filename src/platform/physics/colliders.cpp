/*
 * Gives colliders their link to the physics world and turns box, sphere and capsule settings into
 * Bullet shapes. Awake creates the internals and registers the collider; enabling, disabling and
 * destroying are then passed on to the world, and the getters read the state kept in those
 * internals. Before awake there are no internals, so the getters fall back to null, false, zero or
 * a point-sized box. Each describeShape packs the values whose change must be noticed, while the
 * matching buildShape bakes the scale into a new shape.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/physics/physics_internal.h"

namespace kw {

// ---------------------------------------------------------------- bounds

bool Bounds::contains(const Vec3& p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
}

bool Bounds::intersects(const Bounds& o) const {
    // Touching counts as intersecting: x ranges 0 to 1 and 1 to 2 overlap at 1. The boxes must
    // overlap on all three axes.
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
           max.z >= o.min.z;
}

// ---------------------------------------------------------------- shape keys

void Collider::ShapeKey::add(const void* p) {
    const auto bits = uint64_t(reinterpret_cast<uintptr_t>(p));
    // A pointer takes two words and goes in whole or not at all. With 15 of the 16 words used, 15
    // + 1 < 16 fails and the key stays as it was.
    if (count + 1 < int(words.size())) {
        words[size_t(count++)] = uint32_t(bits);
        words[size_t(count++)] = uint32_t(bits >> 32);
    }
}

// ---------------------------------------------------------------- collider

Collider::Collider(Shape shape) : shape_(shape) {}
// Defined here because the header only forward-declares ColliderInternals, and unique_ptr needs
// the complete type to delete it.
Collider::~Collider() = default;

void Collider::awake() {
    internals_ = std::make_unique<detail::ColliderInternals>();
    internals_->physics = &PhysicsWorld::of(world());
    internals_->physics->registerCollider(*this);
}

void Collider::onEnable() {
    if (internals_) internals_->physics->colliderEntered(*this);
}

void Collider::onDisable() {
    if (internals_) internals_->physics->colliderLeft(*this);
}

void Collider::onDestroy() {
    if (internals_) internals_->physics->unregisterCollider(*this);
}

RigidBody* Collider::attachedRigidbody() const {
    return internals_ ? internals_->body.get() : nullptr;
}

CharacterMover* Collider::attachedMover() const {
    // The shape tag makes this downcast valid, and a mover answers with itself even before awake.
    if (shape_ == Shape::Mover) return const_cast<CharacterMover*>(static_cast<const CharacterMover*>(this));
    return internals_ ? internals_->mover.get() : nullptr;
}

bool Collider::inWorld() const {
    return internals_ && internals_->inWorld;
}

uint32_t Collider::physicsId() const {
    return internals_ ? internals_->id : 0;
}

Bounds Collider::bounds() const {
    // Synced first: a collider switched on since the last query is not in Bullet yet.
    if (internals_ && internals_->inWorld) internals_->physics->syncIfNeeded();
    // Without a role there is no shape to measure, so the result is a zero-size box at the
    // object's position, ignoring `center`.
    if (!internals_ || internals_->role == detail::Role::None) {
        const Vec3 p = const_cast<Collider*>(this)->transform().position();
        return {p, p};
    }
    const btCollisionObject* o = internals_->current();
    btVector3 lo, hi;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
    return {toKw(lo), toKw(hi)};
}

// ---------------------------------------------------------------- primitive shapes

namespace {

/// A size that makes a sound shape: finite, at least a hair above zero. Bad values are reported once.
float usableLength(float value, const Collider& c, const char* field) {
    // Zero passes this test and is raised to 1e-4 below without a report; negative, infinite and
    // NaN values are reported.
    if (!std::isfinite(value) || value < 0.0f) {
        Log::errorOnce("collider-size/" + c.describeField(field),
                       c.describeField(field) + " is " + std::to_string(value) + "; a tiny size is used");
        return 1e-4f;
    }
    return std::max(value, 1e-4f);
}

}  // namespace

void BoxCollider::describeShape(ShapeKey& key, const Vec3& scale) const {
    key.add(size);
    key.add(scale);
    // The centre is not used by buildShape, but keeping it in the key makes a moved centre count
    // as a change.
    key.add(center);
}

std::unique_ptr<btCollisionShape> BoxCollider::buildShape(const Vec3& scale) {
    // Halving comes after the clamp, so no half-extent drops below 0.00005. An edge of 0.1 at
    // scale 1 gives a half of 0.05, which limits the margin below to 0.0125 instead of 0.04.
    const Vec3 half(usableLength(std::abs(size.x) * scale.x, *this, "size") * 0.5f,
                    usableLength(std::abs(size.y) * scale.y, *this, "size") * 0.5f,
                    usableLength(std::abs(size.z) * scale.z, *this, "size") * 0.5f);
    auto box = std::make_unique<btBoxShape>(toBt(half));
    // Bullet keeps its margin inside the box; thin boxes need a thinner one to keep their size.
    box->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
    return box;
}

void SphereCollider::describeShape(ShapeKey& key, const Vec3& scale) const {
    key.add(radius);
    key.add(scale);
    key.add(center);
}

std::unique_ptr<btCollisionShape> SphereCollider::buildShape(const Vec3& scale) {
    const float s = std::max({scale.x, scale.y, scale.z});
    return std::make_unique<btSphereShape>(usableLength(radius * s, *this, "radius"));
}

void CapsuleCollider::describeShape(ShapeKey& key, const Vec3& scale) const {
    key.add(radius);
    key.add(height);
    key.add(float(direction));
    key.add(scale);
    key.add(center);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::buildShape(const Vec3& scale) {
    int axis = direction;
    if (axis < 0 || axis > 2) {
        Log::errorOnce(
            "capsule-axis/" + describeField("direction"),
            describeField("direction") + " is " + std::to_string(direction) + "; the y axis is used");
        // Only the local copy is corrected; `direction` keeps its bad value.
        axis = 1;
    }
    const float along = axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z;
    const float across = axis == 0   ? std::max(scale.y, scale.z)
                         : axis == 1 ? std::max(scale.x, scale.z)
                                     : std::max(scale.x, scale.y);
    const float r = usableLength(radius * across, *this, "radius");
    // Bullet wants the length between the cap centres, not the full height. Radius 0.5 and height
    // 2 leave a cylinder of 1; height 0.8 gives 0, a plain sphere 1 across.
    const float cylinder = std::max(0.0f, usableLength(height * along, *this, "height") - 2.0f * r);
    if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
    if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    return std::make_unique<btCapsuleShape>(r, cylinder);
}

}  // namespace kw
