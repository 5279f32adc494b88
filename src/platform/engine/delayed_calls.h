#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/inplace_function.h"

namespace kw {

class Component;
class World;

using Callback = InplaceFunction<void(), 48>;

/// Calls delayed by name, on game time: they stand still while the clock is frozen. Due calls fire in
/// order of their due time, then of scheduling; a call never fires in the frame that scheduled it.
class DelayedCalls {
  public:
    explicit DelayedCalls(World& world) : world_(world) {}

    void schedule(Component& owner, uint32_t name, float delay, float repeatRate, Callback fn);
    void cancel(const Component& owner, uint32_t name);
    void cancelAll(const Component& owner);
    bool pending(const Component& owner, uint32_t name) const;
    bool pendingAny(const Component& owner) const;
    size_t count() const;

    void fireDue();
    void clear();

  private:
    struct Entry {
        Component* owner = nullptr;
        uint32_t name = 0;
        double due = 0.0;
        float repeatRate = -1.0f;  ///< < 0: once
        int64_t frame = 0;
        uint64_t sequence = 0;
        bool live = false;
        Callback fn;
    };

    void drop(uint32_t index);
    void recycle();

    World& world_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;  ///< entries not in use
    std::vector<uint32_t> dueScratch_;
    uint64_t sequence_ = 0;
    bool firing_ = false;
};

}  // namespace kw
