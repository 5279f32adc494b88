#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace kw {

/// What a suspended routine waits for. Every wait lasts at least until the routine phase of the next frame
/// (physics-step waits: until the next physics step), so a routine never runs twice in one pass.
enum class WaitKind : uint8_t { None, Frame, GameSeconds, RealSeconds, FixedStep, Condition };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0.0;
    bool (*test)(void*) = nullptr;  ///< for Condition waits; true ends the wait
    void* context = nullptr;
};

/// Fixed-size blocks for routine frames: once steady play has warmed the pool, starting a routine takes
/// no heap allocation.
class RoutinePool {
  public:
    static void* allocate(size_t bytes);
    static void release(void* block, size_t bytes);
    static uint64_t heapAllocations();  ///< blocks the pool had to take from the heap so far
};

/// A routine: a C++20 coroutine that the world resumes between frames. Start one with
/// `Component::startRoutine(name, SomeRoutine())`; it runs at once up to its first `co_await`.
class Routine {
  public:
    struct promise_type {
        WaitRequest wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        static void* operator new(size_t bytes) { return RoutinePool::allocate(bytes); }
        static void operator delete(void* block, size_t bytes) { RoutinePool::release(block, bytes); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;

    Handle release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return bool(handle_); }

  private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

/// Waits until the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = {WaitKind::Frame}; }
    void await_resume() const noexcept {}
};

/// Waits this many seconds of game time (stands still while the clock is frozen).
struct Seconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {WaitKind::GameSeconds, seconds};
    }
    void await_resume() const noexcept {}
};

/// Waits this many seconds of real time (runs on while the clock is frozen).
struct RealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {WaitKind::RealSeconds, seconds};
    }
    void await_resume() const noexcept {}
};

/// Waits until after the next physics step.
struct NextFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = {WaitKind::FixedStep}; }
    void await_resume() const noexcept {}
};

/// Waits until `condition()` is true, tested once per frame in the routine phase.
template <class F>
struct Until {
    F condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().wait = {WaitKind::Condition, 0.0,
                            [](void* self) { return bool(static_cast<Until*>(self)->condition()); }, this};
    }
    void await_resume() const noexcept {}
};
template <class F>
Until(F) -> Until<F>;

/// Waits while `condition()` is true.
template <class F>
auto While(F condition) {
    auto negated = [c = std::move(condition)]() mutable { return !c(); };
    return Until<decltype(negated)>{std::move(negated)};
}

/// Identifies one started routine; stale handles are detected by their generation.
struct RoutineHandle {
    uint32_t index = UINT32_MAX;
    uint32_t generation = 0;
    bool valid() const { return index != UINT32_MAX; }
};

}  // namespace kw
