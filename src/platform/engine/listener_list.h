#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/errors.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"

namespace kw {

/// A small event: listeners called in the order they were added. Packages raise their events through
/// these (an enemy created, a head hit, the player dead) and the game adds its handlers; a scene can
/// also bind an object's event to a component's method.
///
/// Listeners added while the list is being invoked wait for the next invocation; listeners removed
/// meanwhile are skipped. A listener bound to a component is skipped once that component is destroyed.
/// A listener that fails with a configuration error (a scene link it needs is missing) is reported once
/// and the others still run, so one bad handler cannot cut short the package's own handling of the event.
template <class... Args>
class ListenerList {
  public:
    using Fn = std::function<void(Args...)>;
    using Id = uint32_t;

    /// Adds a listener; the returned id removes it again.
    Id add(Fn fn) { return push(std::move(fn), nullptr); }

    /// Adds a component's method; skipped once the component no longer exists.
    template <class C>
    Id add(C& target, void (C::*method)(Args...)) {
        C* self = &target;
        return push([self, method](Args... args) { (self->*method)(std::forward<Args>(args)...); },
                    static_cast<const Object*>(&target));
    }
    /// Adds a component's method that takes none of the event's arguments (a scene binding a death
    /// event to `CheckForLevelComplete`, say).
    template <class C>
    requires(sizeof...(Args) > 0) Id add(C& target, void (C::*method)()) {
        C* self = &target;
        return push([self, method](Args...) { (self->*method)(); }, static_cast<const Object*>(&target));
    }

    void remove(Id id) {
        for (auto& e : entries_)
            if (e->id == id) e->id = 0;
        compact();
    }
    void clear() {
        for (auto& e : entries_) e->id = 0;
        compact();
    }
    /// Listeners still registered (and, for bound ones, still alive).
    size_t size() const {
        size_t n = 0;
        for (const auto& e : entries_)
            if (e->id != 0 && (!e->bound || e->target.get())) ++n;
        return n;
    }
    bool empty() const { return size() == 0; }

    void invoke(Args... args) {
        const size_t count = entries_.size();
        struct Depth {
            ListenerList& list;
            explicit Depth(ListenerList& l) : list(l) { ++list.depth_; }
            ~Depth() {
                --list.depth_;
                list.compact();
            }
        } depth(*this);
        for (size_t i = 0; i < count; ++i) {
            // Entries live on the heap, so a listener that adds to the list does not move the one running;
            // removed entries are only marked until the outermost invocation ends.
            Entry& e = *entries_[i];
            if (e.id == 0 || (e.bound && !e.target.get())) continue;
            try {
                e.fn(args...);
            } catch (const ConfigError& error) {
                Log::errorOnce(std::string("listener: ") + error.what(),
                               std::string("an event listener failed: ") + error.what());
            }
        }
    }

  private:
    struct Entry {
        Id id = 0;
        Fn fn;
        bool bound = false;
        Ref<Object> target;
    };

    Id push(Fn fn, const Object* target) {
        auto e = std::make_unique<Entry>();
        e->id = nextId_++;
        if (nextId_ == 0) nextId_ = 1;
        e->fn = std::move(fn);
        e->bound = target != nullptr;
        if (target) e->target = const_cast<Object*>(target);
        entries_.push_back(std::move(e));
        return entries_.back()->id;
    }
    void compact() {
        if (depth_ > 0) return;
        std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->id == 0; });
    }

    std::vector<std::unique_ptr<Entry>> entries_;
    Id nextId_ = 1;
    int depth_ = 0;
};

}  // namespace kw
