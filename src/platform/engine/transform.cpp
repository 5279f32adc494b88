/*
 * Stores each object's position, rotation and scale relative to its parent and derives the world
 * values on demand. Changes travel down the tree: the local setters call `markDirty`, which flags
 * the whole subtree. Reads travel up: `refresh` first brings the parent up to date, then rebuilds
 * its own cached matrix and rotation. The world-space setters convert into the parent's space and
 * end in the local setters, so code that writes a local field directly must see to `markDirty`
 * itself.
 */
#include "platform/engine/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"

namespace kw {

Vec3 Transform::localEulerAngles() const {
    return kw::eulerAngles(localRotation_);
}

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    markDirty();
}
void Transform::setLocalRotation(const Quat& q) {
    localRotation_ = normalizedOrIdentity(q);
    markDirty();
}
void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    markDirty();
}
void Transform::setLocalEulerAngles(const Vec3& degrees) {
    setLocalRotation(euler(degrees));
}

// Both paths visit the whole subtree, so one change costs time in proportion to the number of
// descendants.
void Transform::markDirty() {
    ++version_;
    ++changeCount_;
    if (dirty_) {
        // Children of a dirty transform are dirty already, but their versions still move on.
        for (Transform* c : children_) c->markDirty();
        return;
    }
    dirty_ = true;
    for (Transform* c : children_) c->markDirty();
}

// A clean transform has clean ancestors, since refreshing it refreshes them first; that is why one
// flag is enough here.
void Transform::refresh() const {
    if (!dirty_) return;
    // Read from right to left: scale, then rotate, then move. Under an unrotated parent at the
    // origin with scale 2, a local x of 3 ends up at world x 6.
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.0f), localScale_);
    if (parent_) {
        world_ = parent_->localToWorldMatrix() * local;
        // The rotation is chained separately, because the matrix also contains scale and cannot be
        // read back as a pure rotation.
        worldRotation_ = normalizedOrIdentity(parent_->rotation() * localRotation_);
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

const Mat4& Transform::localToWorldMatrix() const {
    refresh();
    return world_;
}
// The inverse is computed on each call and not cached; keep the result when converting many
// points.
Mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

Vec3 Transform::position() const {
    return Vec3(localToWorldMatrix()[3]);
}
Quat Transform::rotation() const {
    refresh();
    return worldRotation_;
}
Vec3 Transform::eulerAngles() const {
    return kw::eulerAngles(rotation());
}

// Multiplies the local scales up the chain and ignores rotations, so the skew of a rotated child
// under an unevenly scaled parent is not reflected.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

// With an unrotated parent at x 10 and scale 2, world x 16 is stored as local x 3.
void Transform::setPosition(const Vec3& p) {
    if (parent_)
        setLocalPosition(Vec3(parent_->worldToLocalMatrix() * Vec4(p, 1.0f)));
    else
        setLocalPosition(p);
}

void Transform::setRotation(const Quat& q) {
    if (parent_)
        setLocalRotation(glm::inverse(parent_->rotation()) * normalizedOrIdentity(q));
    else
        setLocalRotation(q);
}

void Transform::setEulerAngles(const Vec3& degrees) {
    setRotation(euler(degrees));
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    setPosition(p);
    setRotation(q);
}

void Transform::setForward(const Vec3& direction) {
    setRotation(lookRotation(direction, axes::up));
}

// In `Self` space the offset is rotated but not scaled, so its length stays in world units.
void Transform::translate(const Vec3& offset, Space space) {
    if (space == Space::Self)
        setPosition(position() + transformDirection(offset));
    else
        setPosition(position() + offset);
}

// Multiplying on the right turns about the object's own axes, on the left about the world's.
void Transform::rotate(const Vec3& eulerDegrees, Space space) {
    const Quat q = euler(eulerDegrees);
    if (space == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
    if (space == Space::Self)
        setLocalRotation(localRotation_ * angleAxis(degrees, axis));
    else
        setRotation(angleAxis(degrees, axis) * rotation());
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    const Quat q = angleAxis(degrees, axis);
    // Moves the object along the arc; the next step turns it by the same amount, so it keeps its
    // side towards the point.
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
    const Vec3 d = target - position();
    // Closer than about a millionth of a unit there is no usable direction, so the rotation is
    // left alone.
    if (glm::dot(d, d) < 1e-12f) return;
    setRotation(lookRotation(d, worldUp));
}

Vec3 Transform::transformPoint(const Vec3& p) const {
    return Vec3(localToWorldMatrix() * Vec4(p, 1.0f));
}
Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
    return Vec3(worldToLocalMatrix() * Vec4(p, 1.0f));
}
Vec3 Transform::transformDirection(const Vec3& d) const {
    return rotation() * d;
}
Vec3 Transform::inverseTransformDirection(const Vec3& d) const {
    return glm::inverse(rotation()) * d;
}
// The 3x3 part applies rotation and scale but no translation, unlike `transformPoint`;
// `transformDirection` leaves out the scale too.
Vec3 Transform::transformVector(const Vec3& v) const {
    return Mat3(localToWorldMatrix()) * v;
}

// A transform counts as a child of itself, which makes `setParent` refuse to parent it to itself.
bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

void Transform::detachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

bool Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return true;
    if (parent && parent->isChildOf(*this)) {
        Log::error("cannot parent '" + owner_->name + "' under its own child '" + parent->owner_->name + "'");
        return false;
    }
    // The world values must be read before the parent changes; afterwards they would be computed
    // from the new one.
    const Vec3 p = position();
    const Quat r = rotation();
    const Vec3 s = lossyScale();
    detachFromParent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        Vec3 parentScale = parent_ ? parent_->lossyScale() : Vec3(1.0f);
        // A zero parent scale cannot be divided out, so that axis keeps the old world scale as its
        // local one. Otherwise a world scale of 6 under a parent scale of 2 becomes 3.
        for (int i = 0; i < 3; ++i)
            if (parentScale[i] == 0.0f) parentScale[i] = 1.0f;
        localScale_ = s / parentScale;
        setPosition(p);
        setRotation(r);
    }
    // Needed when the local values are kept: no setter has run then, yet the world values now
    // depend on another parent.
    markDirty();
    owner_->onParentChanged();
    return true;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// Matches one path segment per level against direct children. If several share a name, the search
// goes on to the next when the rest of the path is not found below the first.
Transform* Transform::find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (Transform* c : children_) {
        if (c->owner_->name != head) continue;
        if (slash == std::string_view::npos) return c;
        if (Transform* found = c->find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// A transform without a parent reports 0, the same as a first child.
size_t Transform::siblingIndex() const {
    if (!parent_) return 0;
    const auto& s = parent_->children_;
    return size_t(std::find(s.begin(), s.end(), this) - s.begin());
}

}  // namespace kw
