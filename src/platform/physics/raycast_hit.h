#pragma once

#include <string>
#include <string_view>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace kw {

class Collider;
class RigidBody;

/// What a ray, line or sphere cast struck. A plain value: copy it, keep it, pass it on. The struck
/// collider is held weakly, so a record kept past the collider's destruction reads as "nothing struck"
/// (null object, layer -1, empty tag) instead of pointing at freed memory.
struct RaycastHit {
    Vec3 point{0.0f};         ///< where the ray or the cast shape touched, world space
    Vec3 normal{0.0f};        ///< unit surface normal at `point`, facing back towards the caster
    float distance = 0.0f;    ///< from the cast's origin to `point` (sphere casts: how far the centre moved)
    int faceIndex = -1;       ///< the struck triangle's index for mesh colliders; -1 for other shapes
    Vec2 textureCoord{0.0f};  ///< texture coordinate at `point` on a mesh that has them; else (0, 0)
    Ref<Collider> collider;   ///< the struck collider

    /// True while the struck collider still exists.
    bool valid() const { return bool(collider); }
    GameObject* gameObject() const;
    Transform* transform() const;
    /// The struck object's layer, or -1 once it is gone.
    int layer() const;
    /// The struck object's tag, or an empty text once it is gone.
    const std::string& tag() const;
    bool compareTag(std::string_view t) const;
    /// The body the struck collider moves with (on its object or a parent), if any.
    RigidBody* rigidbody() const;
    /// A component on the struck object.
    template <class T>
    T* getComponent() const {
        GameObject* o = gameObject();
        return o ? o->getComponent<T>() : nullptr;
    }
};

}  // namespace kw
