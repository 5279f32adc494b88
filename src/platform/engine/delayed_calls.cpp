/*
 * Keeps delayed calls in reusable slots and runs the due ones when fireDue is called. Scheduling
 * fills a slot, cancelling marks it dead, and fireDue gathers the due indexes, sorts them, runs
 * the calls and then rebuilds the free list. The firing_ flag holds back slot reuse during that
 * pass, because a callback may itself schedule or cancel.
 */
#include "platform/engine/delayed_calls.h"

#include <algorithm>

#include "platform/engine/component.h"
#include "platform/engine/world.h"

namespace kw {

void DelayedCalls::schedule(Component& owner, uint32_t name, float delay, float repeatRate, Callback fn) {
    const GameClock& clock = world_.time();
    Entry* slot;
    // During a firing pass new calls are appended, so the indexes already gathered in dueScratch_
    // keep meaning the same calls.
    if (!free_.empty() && !firing_) {
        slot = &entries_[free_.back()];
        free_.pop_back();
    } else {
        slot = &entries_.emplace_back();
    }
    slot->owner = &owner;
    slot->name = name;
    slot->due = clock.preciseTime() + double(delay < 0.0f ? 0.0f : delay);
    slot->repeatRate = repeatRate;
    slot->frame = clock.frameCount();
    slot->sequence = sequence_++;
    slot->live = true;
    slot->fn = std::move(fn);
}

void DelayedCalls::cancel(const Component& owner, uint32_t name) {
    for (uint32_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].live && entries_[i].owner == &owner && entries_[i].name == name) drop(i);
}

void DelayedCalls::cancelAll(const Component& owner) {
    for (uint32_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].live && entries_[i].owner == &owner) drop(i);
}

void DelayedCalls::drop(uint32_t index) {
    entries_[index].live = false;
    if (firing_) return;  // the end of the firing pass recycles it
    entries_[index].fn.reset();
    free_.push_back(index);
}

bool DelayedCalls::pending(const Component& owner, uint32_t name) const {
    for (const Entry& e : entries_)
        if (e.live && e.owner == &owner && e.name == name) return true;
    return false;
}

bool DelayedCalls::pendingAny(const Component& owner) const {
    for (const Entry& e : entries_)
        if (e.live && e.owner == &owner) return true;
    return false;
}

size_t DelayedCalls::count() const {
    size_t n = 0;
    for (const Entry& e : entries_) n += e.live ? 1 : 0;
    return n;
}

void DelayedCalls::clear() {
    entries_.clear();
    free_.clear();
}

void DelayedCalls::recycle() {
    free_.clear();
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].live) continue;
        entries_[i].fn.reset();
        free_.push_back(i);
    }
}

void DelayedCalls::fireDue() {
    const GameClock& clock = world_.time();
    const double now = clock.preciseTime();
    const int64_t frame = clock.frameCount();
    dueScratch_.clear();
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.live && e.frame < frame && now >= e.due) dueScratch_.push_back(i);
    }
    if (dueScratch_.empty()) return;
    std::sort(dueScratch_.begin(), dueScratch_.end(), [this](uint32_t a, uint32_t b) {
        const Entry &x = entries_[a], &y = entries_[b];
        return x.due != y.due ? x.due < y.due : x.sequence < y.sequence;
    });
    firing_ = true;
    for (uint32_t index : dueScratch_) {
        Entry& e = entries_[index];
        if (!e.live) continue;  // cancelled by an earlier call this frame
        Component* owner = e.owner;
        Callback fn;
        // A repeating call is copied because its slot keeps the callable for the next round. A
        // one-shot is moved out and its slot marked dead before it runs, so pending() no longer
        // counts it inside its own callback.
        if (e.repeatRate >= 0.0f) {
            fn = e.fn;
            // Counting from the old due time instead of from now avoids drift: due 2.0 with rate
            // 0.5, fired at 2.6, becomes 2.5 and fires again next frame. The 1e-6 floor makes a
            // rate of 0 mean once per frame.
            e.due += std::max(double(e.repeatRate), 1e-6);
            e.frame = frame;
        } else {
            fn = std::move(e.fn);
            e.live = false;
        }
        // The call may schedule more (growing `entries_`), so nothing refers into it from here on.
        world_.guarded(*owner, "delayed call", [&] { fn(); });
    }
    firing_ = false;
    recycle();
}

}  // namespace kw
