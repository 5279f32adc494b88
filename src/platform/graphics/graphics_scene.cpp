#include "platform/graphics/graphics_scene.h"

#include <algorithm>

#include "platform/engine/world.h"
#include "platform/graphics/camera.h"

namespace kw {

void GraphicsScene::add(Camera& c) {
    static uint64_t order = 0;  // only relative order matters, so one counter serves every world
    c.enableOrder_ = ++order;
    cameras_.push_back(&c);
}

void GraphicsScene::remove(Camera& c) {
    auto it = std::find(cameras_.begin(), cameras_.end(), &c);
    if (it != cameras_.end()) cameras_.erase(it);
}

void GraphicsScene::camerasInDrawOrder(std::vector<Camera*>& out) const {
    out.assign(cameras_.begin(), cameras_.end());
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->enableOrder() < b->enableOrder();
    });
}

uint64_t GraphicsScene::nextEffectSeed() {
    // SplitMix64 over the world's seed and a running count: well spread, repeatable.
    uint64_t z = world_.random().seed() + 0x9E3779B97F4A7C15ull * ++effectSeeds_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace kw
