/*
 * Keeps an object's cached active state in step with its ancestors and hands new components to the
 * world. Switching an object or changing its parent both end in refreshActiveInHierarchy, which
 * walks down the subtree.
 */
#include "platform/engine/game_object.h"

#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace kw {

GameObject::GameObject(World& world, std::string objectName)
    : name(std::move(objectName)), world_(&world), transform_(*this) {}

GameObject::~GameObject() {
    // Components go first: their destructors may still look at the object.
    components_.clear();
}

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::error("layer " + std::to_string(layer) + " for '" + name + "' is outside 0..31; kept " +
                   std::to_string(layer_));
        return;
    }
    layer_ = layer;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    const Transform* parent = transform_.parent();
    refreshActiveInHierarchy(parent ? parent->gameObject().activeInHierarchy_ : true);
}

// The flag is stored before the world is told, so code run by that notice sees the new state. A
// child whose own activeSelf_ is false stays off when its parent comes on.
void GameObject::refreshActiveInHierarchy(bool parentActive) {
    const bool now = activeSelf_ && parentActive;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        if (registered_) world_->objectActivityChanged(*this, now);
    }
    for (Transform* child : transform_.children())
        child->gameObject().refreshActiveInHierarchy(activeInHierarchy_);
}

void GameObject::onParentChanged() {
    const Transform* parent = transform_.parent();
    // Persistence belongs to roots: an object that gets a parent follows its new root.
    if (parent) persistent_ = false;
    refreshActiveInHierarchy(parent ? parent->gameObject().activeInHierarchy_ : true);
}

bool GameObject::persistent() const {
    const Transform* t = &transform_;
    while (t->parent()) t = t->parent();
    return t->gameObject().persistent_;
}

void GameObject::attach(std::unique_ptr<Component> component, uint8_t hooks) {
    // The reference outlives the move, since the component stays at its heap address. Owner and
    // list entry are set first, so registerComponent gets a component that getComponent can
    // already find.
    Component& c = *component;
    c.gameObject_ = this;
    components_.push_back(std::move(component));
    world_->registerComponent(c, hooks);
}

}  // namespace kw
