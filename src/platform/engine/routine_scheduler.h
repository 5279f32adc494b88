#pragma once

#include <vector>

#include "platform/engine/routine.h"

namespace kw {

class Component;
class World;

/// Runs the routines of one world. Owned by the world; components reach it through their
/// `startRoutine` / `stopRoutine` members.
class RoutineScheduler {
  public:
    explicit RoutineScheduler(World& world) : world_(world) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Runs the routine at once up to its first wait; the handle is invalid when it finished right away.
    RoutineHandle start(Component& owner, uint32_t name, Routine routine);
    void stop(RoutineHandle handle);
    void stopNamed(const Component& owner, uint32_t name);  ///< every running instance of the name
    void stopAll(const Component& owner);
    bool isRunning(RoutineHandle handle) const;
    bool isRunning(const Component& owner, uint32_t name) const;
    size_t runningCount() const { return entries_.size() - free_.size(); }

    void resumeFrameWaits();  ///< the routine phase of a frame
    void resumeFixedWaits();  ///< after each physics step
    void destroyAll();

  private:
    struct Entry {
        Routine::Handle handle;
        Component* owner = nullptr;
        uint32_t name = 0;
        uint32_t generation = 0;
        WaitKind kind = WaitKind::None;
        double deadline = 0.0;
        int64_t frame = 0;
        int64_t fixedStep = 0;
        WaitRequest wait;
        bool executing = false;
        bool stopped = false;
    };

    bool due(const Entry& e) const;
    void run(uint32_t index);
    void finish(uint32_t index);
    void requestStop(uint32_t index);

    World& world_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;
};

}  // namespace kw
