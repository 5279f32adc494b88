/*
 * Builds a fixed set of inactive copies for each entry up front and hands them out in rotation. An
 * object's active flag is the only record of whether it is in use: taking one switches it on,
 * releasing it switches it off, and an object that deactivates itself is back in the pool too.
 */
#include "platform/kit/effect_pool.h"

#include <string>

#include "platform/engine/log.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"

namespace kw {

void EffectPool::awake() {
    instance = this;
    build();
}

// Pooled objects are detached from any parent when taken, so they are destroyed here one by one;
// those already gone are skipped.
void EffectPool::onDestroy() {
    for (Pool& pool : pools_)
        for (Ref<GameObject>& object : pool.objects)
            if (GameObject* o = object.get()) world().destroy(*o);
}

void EffectPool::build() {
    // Pools match entries by index, so an entry without a template keeps an empty pool instead of
    // shifting those after it.
    pools_.assign(entries.size(), Pool{});
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        if (!entry.prefab) {
            Log::errorOnce("EffectPool.prefab." + std::to_string(i),
                           describeField("entries") + ": entry " + std::to_string(i) + " ('" + entry.name +
                               "') has no template; it spawns nothing");
            continue;
        }
        Pool& pool = pools_[i];
        const int count = entry.size > 0 ? entry.size : 1;
        pool.objects.reserve(size_t(count));
        for (int n = 0; n < count; ++n) {
            GameObject& object = world().instantiate(entry.prefab);
            object.setActive(false);
            pool.objects.emplace_back(&object);
        }
    }
}

void EffectPool::requireIndex(int index, const Component& caller, std::string_view field) const {
    if (knows(index) && !pools_[size_t(index)].objects.empty()) return;
    configError(caller.describeField(field) + ": the effect pool on '" + gameObject().name +
                "' has no entry " + std::to_string(index) + " (it has " + std::to_string(entries.size()) +
                ")");
}

// An unknown index gets a shared empty list, which keeps the returned reference valid.
const std::vector<Ref<GameObject>>& EffectPool::objects(int index) const {
    static const std::vector<Ref<GameObject>> none;
    return knows(index) ? pools_[size_t(index)].objects : none;
}

// The index must already be checked by the caller. Returns nullptr only for an entry with no
// objects.
GameObject* EffectPool::take(int index, const Vec3& position, const Quat& rotation) {
    Pool& pool = pools_[size_t(index)];
    const size_t n = pool.objects.size();
    if (n == 0) return nullptr;
    // The next one that is back in the pool; when every one is out, the oldest is taken back.
    size_t chosen = pool.next % n;
    // With three objects and next at 1, the search goes 1, 2, 0. If all are active, 1 is reused
    // and next becomes 2.
    for (size_t step = 0; step < n; ++step) {
        const size_t i = (pool.next + step) % n;
        const GameObject* o = pool.objects[i].get();
        if (!o || !o->activeSelf()) {
            chosen = i;
            break;
        }
    }
    pool.next = (chosen + 1) % n;
    GameObject* object = pool.objects[chosen].get();
    if (!object) {
        // It went with what it was stuck to (a mark on a destroyed crate): build a replacement.
        object = &world().instantiate(entries[size_t(index)].prefab);
        pool.objects[chosen] = object;
    }
    // Switched off first so that an object taken back while still active goes through a fresh
    // activation, which comes last, once it is detached and in place.
    object->setActive(false);
    object->transform().setParent(nullptr);
    object->transform().setPositionAndRotation(position, rotation);
    object->setActive(true);
    return object;
}

GameObject& EffectPool::spawn(int index, const Vec3& position, const Quat& rotation, const Component& caller,
                              std::string_view field) {
    requireIndex(index, caller, field);  // after this the entry has objects, so `take` finds one
    return *take(index, position, rotation);
}

GameObject* EffectPool::spawn(int index, const Vec3& position, const Quat& rotation) {
    if (!knows(index)) {
        Log::errorOnce("EffectPool.index." + std::to_string(index),
                       describeField("entries") + ": no entry " + std::to_string(index) + " to spawn");
        return nullptr;
    }
    return take(index, position, rotation);
}

// The object keeps its parent and place until it is taken again.
void EffectPool::release(GameObject& object) {
    object.setActive(false);
}

}  // namespace kw
