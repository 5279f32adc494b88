#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/physics/layer_mask.h"

class btCollisionShape;

namespace kw {

class CharacterMover;
class PhysicsWorld;
class RigidBody;
namespace detail {
struct ColliderInternals;
}

/// An axis-aligned box in world space.
struct Bounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    bool contains(const Vec3& p) const;
    bool intersects(const Bounds& other) const;
};

/// The shape an object has for physics: what rays strike, what bodies rest on and what trigger zones
/// feel. A collider takes part while it is enabled on an active object, follows its object's transform
/// (position, rotation and scale) and sits on its object's layer.
///
/// A collider on the same object as a RigidBody is that body's shape and moves with it. Every other
/// collider is placed where its transform says; one below a body or a character mover moves with
/// them (for contacts and triggers it counts as part of them). A collider without either is static
/// level geometry: it may still be moved by its transform.
///
/// A trigger collider blocks nothing; instead the components of both objects get onTriggerEnter, then
/// onTriggerStay on every physics step while they overlap, then onTriggerExit. A pair reports only
/// when at least one side moves with a body or a character mover (two pieces of static level geometry
/// never report), and only when their layers collide. When a collider leaves physics (switched off or
/// destroyed) the other side of each of its overlaps gets onTriggerExit at once.
///
/// Field changes (size, centre, trigger flag) take effect at the next physics step, or at once with
/// PhysicsWorld::syncTransforms().
class Collider : public Component {
  public:
    enum class Shape : uint8_t { Box, Sphere, Capsule, Mesh, Mover };

    ~Collider() override;

    bool isTrigger = false;   ///< reports overlaps instead of blocking
    Vec3 center{0.0f};        ///< centre of the shape in the object's local space
    float friction = 0.6f;    ///< 0 slides freely, 1 and more grips
    float bounciness = 0.0f;  ///< 0 does not bounce, 1 bounces back at full speed

    Shape shape() const { return shape_; }
    /// The body this collider moves with: on its own object or the nearest parent that has one.
    RigidBody* attachedRigidbody() const;
    /// The character mover this collider moves with (a mover returns itself).
    CharacterMover* attachedMover() const;
    /// True while the collider takes part in physics (enabled, on an active object).
    bool inWorld() const;
    /// The world-space box around the shape as physics sees it now.
    Bounds bounds() const;
    /// Registration order in the physics world: stable while the collider lives.
    uint32_t physicsId() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    /// The shape's parameters packed for change detection (internal to the physics world).
    /// Every collider is checked at every step, so these stay small enough to be inlined. The count is
    /// a type the words cannot alias, so filling the key need not read it back after every word.
    struct ShapeKey {
        std::array<uint32_t, 16> words{};
        int16_t count = 0;
        void add(float v) {
            if (count < int(words.size())) words[size_t(count++)] = std::bit_cast<uint32_t>(v);
        }
        void add(const Vec3& v) {
            add(v.x);
            add(v.y);
            add(v.z);
        }
        void add(const void* p);
        bool operator==(const ShapeKey& other) const {
            if (count != other.count) return false;
            for (int i = 0; i < count; ++i)
                if (words[size_t(i)] != other.words[size_t(i)]) return false;
            return true;
        }
    };

  protected:
    explicit Collider(Shape shape);
    /// Every parameter that changes the shape, the world scale included.
    virtual void describeShape(ShapeKey& key, const Vec3& scale) const = 0;
    /// The shape at this world scale, centred on the collider's centre. Null when the data cannot make a
    /// shape (reported once); the collider then takes no part.
    virtual std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) = 0;
    const detail::ColliderInternals* internals() const { return internals_.get(); }

  private:
    friend class PhysicsWorld;
    friend class RigidBody;
    friend class CharacterMover;
    Shape shape_;
    std::unique_ptr<detail::ColliderInternals> internals_;
};

/// A box of `size`, centred on `center`, turned with its object.
class BoxCollider : public Collider {
  public:
    BoxCollider() : Collider(Shape::Box) {}
    Vec3 size{1.0f};  ///< edge lengths in local units

  protected:
    void describeShape(ShapeKey& key, const Vec3& scale) const override;
    std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) override;
};

/// A sphere; a non-uniform scale takes its largest axis.
class SphereCollider : public Collider {
  public:
    SphereCollider() : Collider(Shape::Sphere) {}
    float radius = 0.5f;  ///< local units

  protected:
    void describeShape(ShapeKey& key, const Vec3& scale) const override;
    std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) override;
};

/// A capsule along one local axis: a cylinder with half-sphere ends, `height` long in all.
class CapsuleCollider : public Collider {
  public:
    CapsuleCollider() : Collider(Shape::Capsule) {}
    float radius = 0.5f;  ///< local units
    float height = 2.0f;  ///< end to end, local units; never less than two radii
    int direction = 1;    ///< the long axis: 0 = x, 1 = y, 2 = z

  protected:
    void describeShape(ShapeKey& key, const Vec3& scale) const override;
    std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) override;
};

}  // namespace kw
