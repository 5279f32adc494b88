#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "platform/engine/delayed_calls.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace kw {

class Collider;
class GameClock;
class GameObject;
class Random;
class SettingsStore;
class Transform;
class World;

/// Base of every behaviour on a game object. Override only the steps you have; keep the overrides public
/// so the world can leave out the steps a component does not have.
///
/// Order of one frame (see World::step): scene activation, `start` of components that have not started,
/// physics steps (`fixedUpdate`, the physics world, trigger events, routines waiting for a physics step),
/// `update`, routines and delayed calls that are due, `lateUpdate`, deferred destroys.
///
/// `awake` runs when the component is added to an active object (or when its object is first switched on),
/// `onEnable` each time it becomes enabled on an active object, `start` once before its first frame.
/// Scene builders and templates add components with the world's lifecycle held, so `awake` runs only once
/// the whole scene or copy exists.
class Component : public Object {
  public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    World& world() const;
    const GameClock& time() const;
    SettingsStore& prefs() const;
    Random& random() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }
    /// Readable class name, for messages.
    std::string typeName() const { return readableTypeName(typeid(*this)); }

    template <class T>
    T* getComponent() const;

    // ---- lifecycle ----
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // ---- delayed calls by name (game time) ----
    void invoke(std::string_view name, float delay, Callback fn);
    template <class C>
    void invoke(void (C::*method)(), std::string_view name, float delay) {
        C* self = static_cast<C*>(this);
        invoke(name, delay, [self, method] { (self->*method)(); });
    }
    void invokeRepeating(std::string_view name, float delay, float repeatRate, Callback fn);
    void cancelInvoke(std::string_view name);
    void cancelInvoke();
    bool isInvoking(std::string_view name) const;
    bool isInvoking() const;

    // ---- routines ----
    /// Runs `routine` at once up to its first wait. On a switched-off object nothing starts (logged).
    RoutineHandle startRoutine(std::string_view name, Routine routine);
    void stopRoutine(std::string_view name);  ///< every running instance of that name
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();
    bool isRoutineRunning(std::string_view name) const;

    // ---- required links ----
    /// The target of a link the scene must have set; an absent one is a configuration error naming the
    /// object, this component and the field.
    template <class T>
    T& require(const Ref<T>& link, std::string_view field) const {
        if (T* p = link.get()) return *p;
        missingLink(field);
    }
    [[noreturn]] void missingLink(std::string_view field) const;
    /// "object 'Gun', component 'WeaponBehavior', field 'weaponMesh'" — for messages.
    std::string describeField(std::string_view field) const;

  private:
    friend class GameObject;
    friend class World;

    enum Hook : uint8_t { kHookUpdate = 1, kHookLateUpdate = 2, kHookFixedUpdate = 4 };

    template <class T>
    static constexpr uint8_t hooksOf();

    GameObject* gameObject_ = nullptr;
    uint8_t hooks_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  ///< onEnable ran and onDisable has not
    bool destroying_ = false;
};

template <class T>
constexpr uint8_t Component::hooksOf() {
    uint8_t hooks = 0;
    // A step is skipped only when the class provably keeps the base's empty one.
    if constexpr (requires { &T::update; }) {
        if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) hooks |= kHookUpdate;
    } else {
        hooks |= kHookUpdate;
    }
    if constexpr (requires { &T::lateUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>)
            hooks |= kHookLateUpdate;
    } else {
        hooks |= kHookLateUpdate;
    }
    if constexpr (requires { &T::fixedUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>)
            hooks |= kHookFixedUpdate;
    } else {
        hooks |= kHookFixedUpdate;
    }
    return hooks;
}

/// A link the scene must set, that knows its owner and field name: following it while absent is a
/// configuration error with a message naming object, component and field.
template <class T>
class Required : public Ref<T> {
  public:
    Required(const Component* owner, const char* field) : owner_(owner), field_(field) {}
    Required& operator=(T* target) {
        Ref<T>::reset(target);
        return *this;
    }
    Required(const Required&) = delete;
    Required& operator=(const Required& other) {
        Ref<T>::reset(other.get());
        return *this;
    }
    Required& operator=(const Ref<T>& target) {
        Ref<T>::reset(target.get());
        return *this;
    }
    T* operator->() const { return &owner_->require<T>(*this, field_); }
    T& operator*() const { return owner_->require<T>(*this, field_); }
    const char* field() const { return field_; }

  private:
    const Component* owner_;
    const char* field_;
};

}  // namespace kw
