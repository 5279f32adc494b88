/*
 * Accessors look the collider up at each call, so they report the object's present state, not its
 * state at the cast.
 */
#include "platform/physics/raycast_hit.h"

#include "platform/physics/collider.h"

namespace kw {

GameObject* RaycastHit::gameObject() const {
    Collider* c = collider.get();
    return c ? &c->gameObject() : nullptr;
}

Transform* RaycastHit::transform() const {
    Collider* c = collider.get();
    return c ? &c->transform() : nullptr;
}

int RaycastHit::layer() const {
    Collider* c = collider.get();
    return c ? c->gameObject().layer() : -1;
}

const std::string& RaycastHit::tag() const {
    // Returned by reference, so it must outlive the call.
    static const std::string none;
    Collider* c = collider.get();
    return c ? c->gameObject().tag : none;
}

bool RaycastHit::compareTag(std::string_view t) const {
    Collider* c = collider.get();
    return c && c->gameObject().compareTag(t);
}

// Null means a gone collider or one without a body; valid() tells them apart.
RigidBody* RaycastHit::rigidbody() const {
    Collider* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}

}  // namespace kw
