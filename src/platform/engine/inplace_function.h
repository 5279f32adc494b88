/*
 * Stores a callable of a size known at compile time inside the object and reaches it through a
 * table of plain function pointers. The constructor picks the table for the callable's type, and
 * copying, moving, calling and destroying go through it. A null ops_ means the buffer holds
 * nothing.
 */
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace kw {

template <class Signature, size_t Capacity = 48>
class InplaceFunction;

/// A callable held in a fixed buffer, never on the heap: used for delayed calls so that scheduling one
/// costs no allocation. A callable that does not fit is a compile error.
template <class R, class... Args, size_t Capacity>
class InplaceFunction<R(Args...), Capacity> {
  public:
    InplaceFunction() = default;
    InplaceFunction(std::nullptr_t) {}

    // Excluding InplaceFunction itself keeps this template from winning over the copy constructor
    // for a non-const source, which would try to nest one wrapper in another.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, InplaceFunction>>>
    InplaceFunction(F&& f) {
        using Fn = std::decay_t<F>;
        static_assert(sizeof(Fn) <= Capacity, "callable too large for InplaceFunction");
        static_assert(alignof(Fn) <= alignof(std::max_align_t), "callable over-aligned");
        ::new (static_cast<void*>(buffer_)) Fn(std::forward<F>(f));
        ops_ = &opsFor<Fn>;
    }

    InplaceFunction(const InplaceFunction& other) { copyFrom(other); }
    InplaceFunction(InplaceFunction&& other) noexcept { moveFrom(other); }
    InplaceFunction& operator=(const InplaceFunction& other) {
        if (this != &other) {
            reset();
            copyFrom(other);
        }
        return *this;
    }
    InplaceFunction& operator=(InplaceFunction&& other) noexcept {
        if (this != &other) {
            reset();
            moveFrom(other);
        }
        return *this;
    }
    ~InplaceFunction() { reset(); }

    explicit operator bool() const { return ops_ != nullptr; }
    // Needs a non-empty function, as ops_ is followed unchecked; test with operator bool first.
    // The const_cast lets a mutable callable change its state through a const wrapper.
    R operator()(Args... args) const {
        return ops_->call(const_cast<unsigned char*>(buffer_), std::forward<Args>(args)...);
    }

    void reset() {
        if (ops_) ops_->destroy(buffer_);
        ops_ = nullptr;
    }

  private:
    struct Ops {
        R (*call)(void*, Args&&...);
        void (*copy)(void* dst, const void* src);
        void (*move)(void* dst, void* src);
        void (*destroy)(void*);
    };
    // One table exists per callable type. The copy entry is built along with the others, so a
    // move-only callable does not compile.
    template <class Fn>
    static constexpr Ops opsFor{
        [](void* p, Args&&... a) -> R { return (*static_cast<Fn*>(p))(std::forward<Args>(a)...); },
        [](void* d, const void* s) { ::new (d) Fn(*static_cast<const Fn*>(s)); },
        [](void* d, void* s) { ::new (d) Fn(std::move(*static_cast<Fn*>(s))); },
        [](void* p) { static_cast<Fn*>(p)->~Fn(); },
    };

    // Expects an empty destination. ops_ is set last, so if the copy throws, the wrapper stays
    // empty and no destructor runs on an unbuilt callable.
    void copyFrom(const InplaceFunction& other) {
        if (other.ops_) other.ops_->copy(buffer_, other.buffer_);
        ops_ = other.ops_;
    }
    // The source is destroyed and left empty, not merely moved from.
    void moveFrom(InplaceFunction& other) {
        const Ops* ops = other.ops_;
        if (!ops) return;
        ops->move(buffer_, other.buffer_);
        other.reset();
        ops_ = ops;
    }

    alignas(std::max_align_t) unsigned char buffer_[Capacity];
    const Ops* ops_ = nullptr;
};

}  // namespace kw
