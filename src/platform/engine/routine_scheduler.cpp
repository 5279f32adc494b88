/*
 * Owns started coroutines and decides when each one continues. `start` places a routine in an
 * entry and runs it at once; `run` resumes it, then either finishes the entry or records what it
 * now waits for. The two resume passes later pick the entries that are due, one for frame waits
 * and one for physics-step waits. Finished entries are reused, and their generation number tells
 * old handles from new ones.
 */
#include "platform/engine/routine_scheduler.h"

#include "platform/engine/component.h"
#include "platform/engine/world.h"

namespace kw {

RoutineScheduler::~RoutineScheduler() {
    destroyAll();
}

// Must not be called from inside a routine, since only a suspended coroutine may be destroyed.
void RoutineScheduler::destroyAll() {
    for (Entry& e : entries_) {
        if (e.handle) e.handle.destroy();
        e.handle = {};
        e.owner = nullptr;
    }
    entries_.clear();
    free_.clear();
}

RoutineHandle RoutineScheduler::start(Component& owner, uint32_t name, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = uint32_t(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[index];
    e.handle = h;
    e.owner = &owner;
    e.name = name;
    e.stopped = false;
    e.kind = WaitKind::None;
    // Taken before `run`, because a routine that ends at once raises the entry's generation. The
    // check below then fails and the caller gets an invalid handle.
    const RoutineHandle handle{index, e.generation};
    run(index);
    return isRunning(handle) ? handle : RoutineHandle{};
}

void RoutineScheduler::run(uint32_t index) {
    entries_[index].executing = true;
    Routine::Handle h = entries_[index].handle;
    h.resume();
    // The routine may have started others: `entries_` may have grown, so look the entry up again.
    Entry& e = entries_[index];
    e.executing = false;
    if (h.promise().error) {
        // The error and owner are copied out first, as `finish` destroys the promise and clears
        // the entry.
        std::exception_ptr error = h.promise().error;
        h.promise().error = nullptr;
        Component* owner = e.owner;
        finish(index);
        if (owner) world_.reportFailure(*owner, "routine", error);
        return;
    }
    // A stop requested while the routine was executing takes effect here.
    if (h.done() || e.stopped) {
        finish(index);
        return;
    }
    const GameClock& clock = world_.time();
    // The awaited object wrote this into the promise as the routine suspended.
    e.wait = h.promise().wait;
    e.kind = e.wait.kind;
    e.frame = clock.frameCount();
    e.fixedStep = clock.fixedStepCount();
    // Waiting 2.5 seconds from time 10 sets the deadline to 12.5; the first frame at or past it
    // resumes the routine.
    if (e.kind == WaitKind::GameSeconds) e.deadline = clock.preciseTime() + e.wait.seconds;
    if (e.kind == WaitKind::RealSeconds) e.deadline = clock.preciseRealTime() + e.wait.seconds;
}

void RoutineScheduler::finish(uint32_t index) {
    Entry& e = entries_[index];
    if (e.handle) e.handle.destroy();
    e.handle = {};
    e.owner = nullptr;
    e.kind = WaitKind::None;
    // Handles given out for the old routine no longer match, even after the slot is reused.
    ++e.generation;
    free_.push_back(index);
}

void RoutineScheduler::requestStop(uint32_t index) {
    Entry& e = entries_[index];
    if (!e.handle) return;
    if (e.executing) {
        // It is on the call stack right now; it ends when it next suspends.
        e.stopped = true;
        return;
    }
    finish(index);
}

void RoutineScheduler::stop(RoutineHandle handle) {
    if (isRunning(handle)) requestStop(handle.index);
}

void RoutineScheduler::stopNamed(const Component& owner, uint32_t name) {
    for (uint32_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].handle && entries_[i].owner == &owner && entries_[i].name == name) requestStop(i);
}

void RoutineScheduler::stopAll(const Component& owner) {
    for (uint32_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].handle && entries_[i].owner == &owner) requestStop(i);
}

bool RoutineScheduler::isRunning(RoutineHandle handle) const {
    if (!handle.valid() || handle.index >= entries_.size()) return false;
    const Entry& e = entries_[handle.index];
    return e.handle && e.generation == handle.generation && !e.stopped;
}

bool RoutineScheduler::isRunning(const Component& owner, uint32_t name) const {
    for (const Entry& e : entries_)
        if (e.handle && !e.stopped && e.owner == &owner && e.name == name) return true;
    return false;
}

bool RoutineScheduler::due(const Entry& e) const {
    const GameClock& clock = world_.time();
    // Even a zero-second wait, or a condition that is already true, holds until a later frame.
    if (e.frame >= clock.frameCount()) return false;
    switch (e.kind) {
        case WaitKind::None:
        case WaitKind::Frame:
            return true;
        case WaitKind::GameSeconds:
            return clock.preciseTime() >= e.deadline;
        case WaitKind::RealSeconds:
            return clock.preciseRealTime() >= e.deadline;
        case WaitKind::Condition:
            // `context` points at the awaited `Until`, which lives in the suspended coroutine's
            // frame.
            return e.wait.test(e.wait.context);
        case WaitKind::FixedStep:
            return false;
    }
    return false;
}

void RoutineScheduler::resumeFrameWaits() {
    // Entries added during the pass lie beyond this count. A routine started in a reused slot is
    // held back by the frame test in `due`.
    const size_t count = entries_.size();
    for (uint32_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        // An executing entry must be skipped, as resuming a coroutine that is not suspended is
        // undefined.
        if (!e.handle || e.executing || e.stopped || e.kind == WaitKind::FixedStep) continue;
        if (due(e)) run(i);
    }
}

void RoutineScheduler::resumeFixedWaits() {
    const int64_t step = world_.time().fixedStepCount();
    const size_t count = entries_.size();
    for (uint32_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        if (!e.handle || e.executing || e.stopped || e.kind != WaitKind::FixedStep) continue;
        // A routine that waits again during this pass records the current step, so it cannot run
        // twice for one step.
        if (e.fixedStep < step) run(i);
    }
}

}  // namespace kw
