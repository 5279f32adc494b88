#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/transform.h"

namespace kw {

class GameObject;

/// A template: builds and configures a fresh object. `World::instantiate` runs it with the lifecycle held,
/// so the copy's components wake up only once all of them exist.
using Prefab = std::function<void(GameObject& root)>;

/// A named thing in the scene with a tag, a layer, an active flag, a transform and its components.
class GameObject final : public Object {
  public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";

    World& world() const { return *world_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    int layer() const { return layer_; }
    /// 0..31; another value is reported and refused.
    void setLayer(int layer);
    bool compareTag(std::string_view t) const { return tag == t; }

    /// Switches the object on or off. Children follow: a child is active in the hierarchy only while every
    /// ancestor is. Switched-off objects' components get no steps and their routines end.
    void setActive(bool active);
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }

    /// True once destruction has been asked for (it happens at the end of the frame).
    bool destroying() const { return destroying_; }
    bool persistent() const;  ///< kept across scene loads (decided by its root)

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& component = *owned;
        attach(std::move(owned), Component::hooksOf<T>());
        return component;
    }

    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get()); p && !c->destroying_) return p;
        return nullptr;
    }
    template <class T>
    void getComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get()); p && !c->destroying_) out.push_back(p);
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* p = getComponent<T>()) return p;
        for (Transform* child : transform_.children())
            if (T* p = child->gameObject().getComponentInChildren<T>(includeInactive)) return p;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        getComponents<T>(out);
        for (Transform* child : transform_.children())
            child->gameObject().getComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* getComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (T* p = t->gameObject().getComponent<T>()) return p;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    /// The template this object was built from, if any (copies re-run it).
    const std::shared_ptr<const Prefab>& prefab() const { return prefab_; }

    // Called by Transform when the parent changes.
    void onParentChanged();

  private:
    friend class World;
    friend class Component;

    void attach(std::unique_ptr<Component> component, uint8_t hooks);
    void refreshActiveInHierarchy(bool parentActive);

    World* world_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<const Prefab> prefab_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    bool persistent_ = false;  ///< meaningful on roots only
    bool registered_ = false;
};

template <class T>
T* Component::getComponent() const {
    return gameObject_->getComponent<T>();
}

}  // namespace kw
