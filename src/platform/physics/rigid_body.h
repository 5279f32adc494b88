#pragma once

#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

class btRigidBody;

namespace kw {

class Collider;
namespace detail {
struct BodyInternals;
struct ColliderInternals;
}  // namespace detail

/// How a push is applied. Force and Acceleration act over the next physics step (they add up until
/// then); Impulse and VelocityChange change the velocity at once. Force and Impulse take the mass into
/// account, Acceleration and VelocityChange do not.
enum class ForceMode : uint8_t { Force, Acceleration, Impulse, VelocityChange };

/// Makes its object a physical body: gravity, pushes and contacts move it, and after every physics step
/// its pose is written back to the transform. Its shape is the (first, solid) collider on the same
/// object; colliders on child objects move with it and count as part of it.
///
/// Setting the transform teleports the body. A kinematic body is moved by its transform only; it pushes
/// dynamic bodies out of its way and is not pushed itself. The settings below take effect at the next
/// physics step; the velocity, force and torque operations act at once.
class RigidBody : public Component {
  public:
    RigidBody();
    ~RigidBody() override;

    float mass = 1.0f;          ///< kilograms; values at or below zero are reported and held at 0.0001
    float drag = 0.0f;          ///< linear damping, fraction of velocity lost per second (0..1)
    float angularDrag = 0.05f;  ///< angular damping, fraction lost per second (0..1)
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;       ///< contacts and torques do not turn it
    bool continuousCollision = false;  ///< swept contact tests, for small fast bodies (arrows, casings)
    float maxAngularVelocity = 7.0f;   ///< radians per second; the spin is held below this

    Vec3 velocity() const;  ///< world units per second
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  ///< radians per second about the world axes
    void setAngularVelocity(const Vec3& w);

    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);  ///< force in local axes
    /// A push at a world point: it also turns the body about its centre.
    void addForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);  ///< torque in local axes

    /// A body at rest for a while stops being simulated until something touches or pushes it.
    bool isSleeping() const;
    void wakeUp();
    void sleep();

    /// The collider that gives the body its shape (null when its object has no solid collider).
    Collider* mainCollider() const;
    /// True while the body takes part in physics (enabled, on an active object).
    bool inWorld() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class PhysicsWorld;
    friend struct detail::ColliderInternals;
    detail::BodyInternals& internals() const;
    btRigidBody& bodyForPush();
    mutable std::unique_ptr<detail::BodyInternals> internals_;
};

}  // namespace kw
