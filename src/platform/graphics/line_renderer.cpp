/*
 * Supplies the points of two kinds of ribbon: a line whose points are set from outside, and a
 * trail that records its object's path. The trail's ring buffer gets its size in awake; each
 * lateUpdate then passes the game time to record, which drops expired points at the old end and
 * adds at most one at the new end.
 */
#include "platform/graphics/line_renderer.h"

#include "platform/engine/clock.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/graphics/graphics_scene.h"

namespace kw {

void LineRenderer::setSegment(const Vec3& from, const Vec3& to) {
    positions.resize(2);
    positions[0] = from;
    positions[1] = to;
}

Vec3 LineRenderer::worldPosition(size_t index) const {
    if (index >= positions.size()) return transform().position();
    return useWorldSpace ? positions[index] : transform().transformPoint(positions[index]);
}

void LineRenderer::onEnable() {
    world().system<GraphicsScene>().add(*this);
}
void LineRenderer::onDisable() {
    world().system<GraphicsScene>().remove(*this);
}

void TrailRenderer::awake() {
    points_.resize(size_t(maxPoints < 2 ? 2 : maxPoints));
    clear();
}

void TrailRenderer::onEnable() {
    // A pooled object comes back somewhere else: it must not draw a streak from where it was.
    clear();
    world().system<GraphicsScene>().add(*this);
}
void TrailRenderer::onDisable() {
    world().system<GraphicsScene>().remove(*this);
}

void TrailRenderer::clear() {
    head_ = 0;
    count_ = 0;
}

void TrailRenderer::lateUpdate() {
    record(Component::time().time());
}

void TrailRenderer::record(float now) {
    if (points_.empty()) return;
    // Points lie in order of birth, so the loop can stop at the first one still young enough.
    while (count_ > 0 && now - points_[head_].born > this->time) {
        head_ = (head_ + 1) % points_.size();
        --count_;
    }
    if (!emitting) return;
    const Vec3 here = transform().position();
    if (count_ > 0) {
        const Point& newest = point(count_ - 1);
        if (glm::length(here - newest.position) < minVertexDistance) return;
    }
    // Full ring: with 64 slots and head 5, head moves to 6 and the new point goes to (6 + 63) % 64
    // = 5, the slot just freed.
    if (count_ == points_.size()) {
        head_ = (head_ + 1) % points_.size();
        --count_;
    }
    points_[(head_ + count_) % points_.size()] = Point{here, now};
    ++count_;
}

}  // namespace kw
