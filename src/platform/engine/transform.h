#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace kw {

class GameObject;

enum class Space { Self, World };

/// Position, rotation and scale of a game object, relative to its parent. World values are derived and
/// cached; changing a local value marks this transform and everything below it for recomputation.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    // ---- local ----
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    Vec3 localEulerAngles() const;
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    void setLocalEulerAngles(const Vec3& degrees);

    // ---- world ----
    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setEulerAngles(const Vec3& degrees);
    void setPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 forward() const { return rotation() * axes::forward; }
    Vec3 right() const { return rotation() * axes::right; }
    Vec3 up() const { return rotation() * axes::up; }
    /// Turns so that forward points along `direction`.
    void setForward(const Vec3& direction);

    // ---- moving and turning ----
    void translate(const Vec3& offset, Space space = Space::Self);
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void lookAt(const Vec3& target, const Vec3& worldUp = axes::up);

    // ---- conversions ----
    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 inverseTransformPoint(const Vec3& p) const;
    Vec3 transformDirection(const Vec3& d) const;  ///< rotation only
    Vec3 inverseTransformDirection(const Vec3& d) const;
    Vec3 transformVector(const Vec3& v) const;  ///< rotation and scale

    // ---- hierarchy ----
    Transform* parent() const { return parent_; }
    /// Re-parents; with `worldPositionStays` the world position, rotation and scale are kept.
    /// Making a transform its own ancestor is refused with a log line.
    bool setParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    size_t childCount() const { return children_.size(); }
    Transform* child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    const std::vector<Transform*>& children() const { return children_; }
    /// A child by name, or a path of names separated by '/'.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform& other) const;  ///< true for itself too
    size_t siblingIndex() const;

    /// Bumped on every change of this transform's world placement (for caches such as physics bodies).
    uint64_t version() const { return version_; }
    /// Bumped whenever any transform anywhere changes its world placement: lets caches (the physics
    /// world's) skip looking at every transform when nothing has moved.
    static uint64_t changeCount() { return changeCount_; }

  private:
    friend class World;

    void markDirty();
    void detachFromParent();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1.0f};

    mutable Mat4 world_{1.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable bool dirty_ = true;
    mutable uint64_t version_ = 0;
    static inline uint64_t changeCount_ = 0;
    void refresh() const;
};

}  // namespace kw
