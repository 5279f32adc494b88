// Trigger overlaps: found from Bullet's contacts after each step, compared with the last step's, and
// delivered as exits, enters and stays.

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_internal.h"

namespace kw {

namespace {

enum Kind { kExit = 0, kEnter = 1, kStay = 2 };

}  // namespace

void PhysicsWorld::collectTriggerPairs() {
    scratchPairs_.clear();
    btDispatcher& dispatcher = bullet_->dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        Collider* a = detail::colliderOf(m->getBody0());
        Collider* b = detail::colliderOf(m->getBody1());
        if (!a || !b || a == b) continue;
        if (!a->internals_->trigger && !b->internals_->trigger) continue;
        bool touching = false;
        for (int j = 0; j < m->getNumContacts() && !touching; ++j)
            touching = m->getContactPoint(j).getDistance() <= 0.0f;
        if (!touching) continue;
        if (a->internals_->id > b->internals_->id) std::swap(a, b);
        scratchPairs_.push_back({a->internals_->id, b->internals_->id, a, b});
    }
    std::sort(scratchPairs_.begin(), scratchPairs_.end());
    scratchPairs_.erase(std::unique(scratchPairs_.begin(), scratchPairs_.end()), scratchPairs_.end());

    triggerEvents_.clear();
    // Both lists are sorted: one walk finds what ended, what began and what goes on.
    size_t i = 0, j = 0;
    while (i < triggerPairs_.size() || j < scratchPairs_.size()) {
        if (j == scratchPairs_.size() || (i < triggerPairs_.size() && triggerPairs_[i] < scratchPairs_[j])) {
            triggerEvents_.push_back({triggerPairs_[i].a, triggerPairs_[i].b, kExit});
            ++i;
        } else if (i == triggerPairs_.size() || scratchPairs_[j] < triggerPairs_[i]) {
            triggerEvents_.push_back({scratchPairs_[j].a, scratchPairs_[j].b, kEnter});
            ++j;
        } else {
            scratchPairs_[j].told = triggerPairs_[i].told;
            triggerEvents_.push_back({scratchPairs_[j].a, scratchPairs_[j].b, kStay});
            ++i;
            ++j;
        }
    }
    triggerPairs_.swap(scratchPairs_);
    // Exits first, then enters, then stays, each kind in pair order. Sorted by counting into a list that
    // keeps its memory: a stable sort would take a buffer from the heap at every step.
    size_t start[3] = {0, 0, 0};
    for (const TriggerEvent& e : triggerEvents_)
        if (e.kind < kStay) ++start[e.kind + 1];
    start[2] += start[1];
    scratchEvents_.resize(triggerEvents_.size());
    for (TriggerEvent& e : triggerEvents_) scratchEvents_[start[e.kind]++] = std::move(e);
    triggerEvents_.swap(scratchEvents_);
    scratchEvents_.clear();
}

void PhysicsWorld::deliverTriggerEvents() {
    // Handlers may switch colliders off (which ends their pairs at once) or on; each event is checked
    // again just before each side hears it.
    for (size_t i = 0; i < triggerEvents_.size(); ++i) {
        const TriggerEvent& e = triggerEvents_[i];
        const int kind = e.kind;
        for (int side = 0; side < 2; ++side) {
            Collider* to = (side == 0 ? e.a : e.b).get();
            Collider* other = (side == 0 ? e.b : e.a).get();
            if (!to || !other) break;
            if (kind == kExit) {
                deliver(*to, *other, kind);
                continue;
            }
            // An overlap that has ended meanwhile says no more (its exit has been told already).
            TriggerPair* pair = findTriggerPair(*e.a, *e.b);
            if (!pair) break;
            if (kind == kEnter) pair->told |= uint8_t(1 << side);
            deliver(*to, *other, kind);
        }
    }
    triggerEvents_.clear();
}

PhysicsWorld::TriggerPair* PhysicsWorld::findTriggerPair(const Collider& a, const Collider& b) {
    if (!a.inWorld() || !b.inWorld()) return nullptr;
    TriggerPair key{a.internals_->id, b.internals_->id, nullptr, nullptr};
    if (key.lo > key.hi) std::swap(key.lo, key.hi);
    auto at = std::lower_bound(triggerPairs_.begin(), triggerPairs_.end(), key);
    return at != triggerPairs_.end() && *at == key ? &*at : nullptr;
}

void PhysicsWorld::endTriggerPairsOf(Collider& c) {
    struct Ended {
        Ref<Collider> other;
        bool otherTold = false, selfTold = false;
    };
    // A pooled casing or arrow leaving from inside a zone or two ends its overlaps without touching the
    // heap; the handlers told below may switch off more colliders, so the list is this call's own.
    constexpr size_t kInline = 8;
    Ended inlineEnds[kInline];
    std::vector<Ended> moreEnds;
    size_t count = 0;
    for (size_t i = 0; i < triggerPairs_.size();) {
        const TriggerPair& p = triggerPairs_[i];
        if (p.a == &c || p.b == &c) {
            const bool selfIsA = p.a == &c;
            const bool aTold = p.told & 1, bTold = p.told & 2;
            Ended e{selfIsA ? p.b : p.a, selfIsA ? bTold : aTold, selfIsA ? aTold : bTold};
            if (count < kInline)
                inlineEnds[count] = std::move(e);
            else
                moreEnds.push_back(std::move(e));
            ++count;
            triggerPairs_.erase(triggerPairs_.begin() + long(i));
        } else {
            ++i;
        }
    }
    // Only those who heard of an overlap hear of its end.
    for (size_t i = 0; i < count; ++i) {
        const Ended& e = i < kInline ? inlineEnds[i] : moreEnds[i - kInline];
        if (!c.alive()) break;
        if (Collider* o = e.other.get()) {
            if (e.otherTold) deliver(*o, c, kExit);
            if (e.selfTold && c.alive() && e.other) deliver(c, *o, kExit);
        }
    }
}

void PhysicsWorld::deliver(Collider& to, Collider& other, int kind) {
    // The collider's own object hears it, and so does the object of the body or mover it moves with.
    GameObject* targets[2] = {&to.gameObject(), nullptr};
    if (RigidBody* b = to.attachedRigidbody())
        targets[1] = &b->gameObject();
    else if (CharacterMover* m = to.attachedMover())
        targets[1] = &m->gameObject();
    if (targets[1] == targets[0]) targets[1] = nullptr;
    const Ref<Collider> keepOther(&other);
    for (GameObject* target : targets) {
        if (!target || target->destroying() || !target->activeInHierarchy()) continue;
        const size_t count = target->components().size();
        for (size_t i = 0; i < count && i < target->components().size(); ++i) {
            Component* comp = target->components()[i].get();
            if (!comp->alive() || !comp->isActiveAndEnabled() || !comp->started()) continue;
            Collider* o = keepOther.get();
            if (!o) return;
            switch (kind) {
                case kExit:
                    world_.guarded(*comp, "onTriggerExit", [&] { comp->onTriggerExit(*o); });
                    break;
                case kEnter:
                    world_.guarded(*comp, "onTriggerEnter", [&] { comp->onTriggerEnter(*o); });
                    break;
                default:
                    world_.guarded(*comp, "onTriggerStay", [&] { comp->onTriggerStay(*o); });
                    break;
            }
        }
    }
}

}  // namespace kw
