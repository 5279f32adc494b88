#pragma once

#include <cstdint>

#include "platform/physics/collider.h"

namespace kw {

/// What a character move touched.
enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return CollisionFlags(uint8_t(a) | uint8_t(b));
}
constexpr bool any(CollisionFlags flags, CollisionFlags test) {
    return (uint8_t(flags) & uint8_t(test)) != 0;
}

/// An upright capsule that walks: `move` slides along what it meets instead of passing through it,
/// steps onto ledges up to `stepOffset` high, treats ground steeper than `slopeLimit` as a wall, and
/// reports whether it stands on the ground. It is the first-person player's body; it is pushed by nothing
/// (not even dynamic bodies, which bounce off it) and moves only by `move` or by setting its transform.
///
/// It is a collider: rays strike it, trigger zones feel it, and colliders on its child objects move with
/// it. The capsule stays upright whatever its object's rotation; scale stretches it (height by y,
/// radius by the larger of x and z).
class CharacterMover : public Collider {
  public:
    CharacterMover();

    float radius = 0.5f;           ///< local units
    float height = 2.0f;           ///< end to end, local units; never less than two radii
    float slopeLimit = 45.0f;      ///< degrees: steeper ground cannot be climbed or stood on
    float stepOffset = 0.3f;       ///< world units: the highest ledge it steps onto
    float skinWidth = 0.02f;       ///< world units of gap kept between the capsule and what it touches
    float minMoveDistance = 0.0f;  ///< moves shorter than this are skipped (the ground check still runs)

    /// Moves by `motion` (world units, world axes), sliding along what it meets; returns what was touched.
    /// Gravity is the caller's: include the fall in `motion`. Standing ground is found while the move
    /// does not go up.
    CollisionFlags move(const Vec3& motion);

    bool isGrounded() const { return grounded_; }
    CollisionFlags collisionFlags() const { return flags_; }
    /// The last move's displacement over the frame time (world units per second).
    Vec3 velocity() const { return velocity_; }
    /// The normal of the ground stood on after the last move (up when not grounded).
    Vec3 groundNormal() const { return groundNormal_; }

  protected:
    void describeShape(ShapeKey& key, const Vec3& scale) const override;
    std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) override;

  private:
    friend class PhysicsWorld;
    struct Sweep;
    struct Outcome {
        Vec3 position;
        CollisionFlags flags;
        bool grounded;
        Vec3 groundNormal;
    };
    Outcome attempt(Vec3 position, const Vec3& horizontal, float vertical, float stepUp);
    float sweep(const Vec3& from, const Vec3& direction, float distance, Sweep& hit);
    Vec3 slide(Vec3 position, Vec3 motion, bool downPass, CollisionFlags& flags);
    Vec3 depenetrate(Vec3 position);
    bool walkable(const Vec3& normal) const;
    bool edgeOfGround(const Vec3& contact, const Vec3& capsuleCentre);

    bool grounded_ = false;
    CollisionFlags flags_ = CollisionFlags::None;
    Vec3 velocity_{0.0f};
    Vec3 groundNormal_{0.0f, 1.0f, 0.0f};
    Vec3 edgeDirection_{0.0f};  ///< the walk's direction during a move, for telling ledge edges from slopes
    float stepBase_ = 0.0f;     ///< height of the capsule's bottom when the move began
};

}  // namespace kw
