#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/engine/errors.h"

namespace kw {

class Object;

/// Shared between an object and every weak reference to it. The object clears `object` when it is
/// destroyed; the block itself lives until the last reference lets go.
struct LifeToken {
    Object* object = nullptr;
    uint32_t refs = 0;
};

/// Base of everything a scene holds that others may point at: game objects and components.
class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    bool alive() const { return token_->object != nullptr; }
    LifeToken* lifeToken() const { return token_; }

  protected:
    /// Marks the object dead for every reference; called when its destruction begins.
    void markDead() { token_->object = nullptr; }

  private:
    LifeToken* token_;
};

void releaseLifeToken(LifeToken* token);

/// A weak reference: reads as absent once its target is destroyed. Following an absent reference is a
/// configuration error (the frame loop reports it and switches the component off), never undefined
/// behaviour.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        reset(other.get());
    }
    Ref(const Ref& other) { reset(other.get()); }
    Ref(Ref&& other) noexcept : ptr_(other.ptr_), token_(other.token_) {
        other.ptr_ = nullptr;
        other.token_ = nullptr;
    }
    Ref& operator=(const Ref& other) {
        if (this != &other) reset(other.get());
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            release();
            ptr_ = other.ptr_;
            token_ = other.token_;
            other.ptr_ = nullptr;
            other.token_ = nullptr;
        }
        return *this;
    }
    Ref& operator=(T* target) {
        reset(target);
        return *this;
    }
    ~Ref() { release(); }

    /// The target, or nullptr when none was set or it has been destroyed.
    T* get() const { return token_ && token_->object ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* other) const { return get() == other; }

    void reset(T* target = nullptr) {
        LifeToken* token = target ? static_cast<const Object*>(target)->lifeToken() : nullptr;
        if (token) ++token->refs;
        release();
        ptr_ = target;
        token_ = token;
    }

  private:
    T& deref() const {
        T* p = get();
        if (!p) configError("absent reference to a " + typeName<T>() + " was followed");
        return *p;
    }
    void release() {
        if (token_) releaseLifeToken(token_);
        ptr_ = nullptr;
        token_ = nullptr;
    }

    T* ptr_ = nullptr;
    LifeToken* token_ = nullptr;
};

}  // namespace kw
