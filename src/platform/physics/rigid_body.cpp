#include "platform/physics/rigid_body.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_internal.h"

namespace kw {

namespace detail {

BodyInternals::BodyInternals() {
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &empty, btVector3(0.4f, 0.4f, 0.4f));
    rb = std::make_unique<btRigidBody>(info);
    // Gravity is set per body (it may be off); Bullet must not put the world's back on.
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // Bodies come to rest sooner than Bullet's defaults would let them, but not while visibly drifting.
    rb->setSleepingThresholds(0.1f, 0.1f);
    shapeInUse = &empty;
}

}  // namespace detail

RigidBody::RigidBody() = default;
RigidBody::~RigidBody() = default;

detail::BodyInternals& RigidBody::internals() const {
    // Velocities and pushes may be given before the body wakes (inside a scene build): they wait here.
    if (!internals_) internals_ = std::make_unique<detail::BodyInternals>();
    return *internals_;
}

void RigidBody::awake() {
    detail::BodyInternals& in = internals();
    in.physics = &PhysicsWorld::of(world());
    in.physics->registerBody(*this);
}

void RigidBody::onEnable() {
    detail::BodyInternals& in = internals();
    // Pushes given while switched off belong to a past life (pooled projectiles come back this way).
    in.rb->clearForces();
    if (in.physics) in.physics->bodyEntered(*this);
}

void RigidBody::onDisable() {
    if (internals_ && internals_->physics) internals_->physics->bodyLeft(*this);
}

void RigidBody::onDestroy() {
    if (internals_ && internals_->physics) internals_->physics->unregisterBody(*this);
}

Vec3 RigidBody::velocity() const {
    return toKw(internals().rb->getLinearVelocity());
}

void RigidBody::setVelocity(const Vec3& v) {
    btRigidBody& rb = *internals().rb;
    rb.setLinearVelocity(toBt(v));
    if (v != Vec3(0.0f)) rb.activate(true);
}

Vec3 RigidBody::angularVelocity() const {
    return toKw(internals().rb->getAngularVelocity());
}

void RigidBody::setAngularVelocity(const Vec3& w) {
    btRigidBody& rb = *internals().rb;
    Vec3 held = w;
    const float limit = std::max(0.0f, maxAngularVelocity);
    const float speed = glm::length(w);
    if (speed > limit) held = speed > 0.0f ? w * (limit / speed) : Vec3(0.0f);
    rb.setAngularVelocity(toBt(held));
    if (held != Vec3(0.0f)) rb.activate(true);
}

btRigidBody& RigidBody::bodyForPush() {
    detail::BodyInternals& in = internals();
    // A body taken from a pool is pushed in the frame it comes back, before any step has given Bullet
    // its mass: bring it in line first, or the push would act on Bullet's default mass of 1.
    if (in.physics && in.inWorld) {
        in.physics->syncIfNeeded();
        in.physics->syncBody(*this, false);
    }
    return *in.rb;
}

void RigidBody::addForce(const Vec3& force, ForceMode mode) {
    btRigidBody& rb = bodyForPush();
    if (isKinematic || force == Vec3(0.0f)) return;
    const float m = rb.getInvMass() > 0.0f ? 1.0f / rb.getInvMass() : 0.0f;
    switch (mode) {
        case ForceMode::Force:
            rb.applyCentralForce(toBt(force));
            break;
        case ForceMode::Acceleration:
            rb.applyCentralForce(toBt(force * m));
            break;
        case ForceMode::Impulse:
            rb.applyCentralImpulse(toBt(force));
            break;
        case ForceMode::VelocityChange:
            rb.setLinearVelocity(rb.getLinearVelocity() + toBt(force));
            break;
    }
    rb.activate(true);
}

void RigidBody::addRelativeForce(const Vec3& force, ForceMode mode) {
    addForce(transform().rotation() * force, mode);
}

void RigidBody::addForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode) {
    btRigidBody& rb = bodyForPush();
    if (isKinematic || force == Vec3(0.0f)) return;
    // The body's pose is its object's: the push acts about the object's origin.
    const btVector3 arm = toBt(position) - rb.getWorldTransform().getOrigin();
    const float m = rb.getInvMass() > 0.0f ? 1.0f / rb.getInvMass() : 0.0f;
    switch (mode) {
        case ForceMode::Force:
            rb.applyForce(toBt(force), arm);
            break;
        case ForceMode::Acceleration:
            rb.applyForce(toBt(force * m), arm);
            break;
        case ForceMode::Impulse:
            rb.applyImpulse(toBt(force), arm);
            break;
        case ForceMode::VelocityChange:
            rb.applyImpulse(toBt(force * m), arm);
            break;
    }
    rb.activate(true);
}

void RigidBody::addTorque(const Vec3& torque, ForceMode mode) {
    btRigidBody& rb = bodyForPush();
    if (isKinematic || torque == Vec3(0.0f)) return;
    switch (mode) {
        case ForceMode::Force:
            rb.applyTorque(toBt(torque));
            break;
        case ForceMode::Impulse:
            rb.applyTorqueImpulse(toBt(torque));
            break;
        // Turning speed without regard to the body's inertia: over one step for Acceleration, at once
        // for VelocityChange.
        case ForceMode::Acceleration:
            rb.setAngularVelocity(rb.getAngularVelocity() + toBt(torque * GameClock::kFixedDeltaTime));
            break;
        case ForceMode::VelocityChange:
            rb.setAngularVelocity(rb.getAngularVelocity() + toBt(torque));
            break;
    }
    rb.activate(true);
}

void RigidBody::addRelativeTorque(const Vec3& torque, ForceMode mode) {
    addTorque(transform().rotation() * torque, mode);
}

bool RigidBody::isSleeping() const {
    const detail::BodyInternals& in = internals();
    return in.inBullet && !in.kinematic && in.rb->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::wakeUp() {
    internals().rb->activate(true);
}

void RigidBody::sleep() {
    btRigidBody& rb = *internals().rb;
    if (isKinematic) return;
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.forceActivationState(ISLAND_SLEEPING);
}

Collider* RigidBody::mainCollider() const {
    return internals().main;
}

bool RigidBody::inWorld() const {
    return internals_ && internals_->inWorld;
}

}  // namespace kw
