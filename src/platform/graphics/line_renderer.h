#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/graphics/material.h"

namespace kw {

/// A ribbon through a list of points that always faces the camera: tracers, laser lines, ropes.
/// Width and colour run from the first point to the last.
class LineRenderer : public Component {
  public:
    std::vector<Vec3> positions;  ///< the points, in order
    bool useWorldSpace = true;    ///< false: points are in the object's own space and move with it
    float startWidth = 0.05f;     ///< metres
    float endWidth = 0.05f;
    Color startColor = colors::white;
    Color endColor = colors::white;
    BlendMode blend = BlendMode::Additive;

    /// Replaces the points with one segment (no allocation once the list has held two points).
    void setSegment(const Vec3& from, const Vec3& to);
    /// A point in world space.
    Vec3 worldPosition(size_t index) const;

    void onEnable() override;
    void onDisable() override;
};

/// A ribbon that follows its object: every `minVertexDistance` the object moves leaves a point behind, and
/// points vanish `time` seconds after they were left. A moving bullet with a trail is a tracer.
class TrailRenderer : public Component {
  public:
    struct Point {
        Vec3 position{0.0f};
        float born = 0.0f;  ///< game time it was left, seconds
    };

    float time = 0.2f;               ///< seconds a point lives
    float minVertexDistance = 0.1f;  ///< metres the object moves before a new point is left
    float startWidth = 0.05f;        ///< metres, at the object
    float endWidth = 0.0f;           ///< metres, at the oldest point
    Color startColor = colors::white;
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    BlendMode blend = BlendMode::Additive;
    bool emitting = true;  ///< false: leaves no new points (the old ones still fade)
    int maxPoints = 64;    ///< fixed when the trail wakes; the oldest point goes when it is full

    /// Forgets every point (for pooled objects that jump to a new place).
    void clear();
    /// Points from the oldest to the newest (the object's position itself is not included).
    size_t pointCount() const { return count_; }
    const Point& point(size_t index) const { return points_[(head_ + index) % points_.size()]; }
    /// Drops points older than `time` and leaves a new one if the object has moved far enough.
    void record(float now);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

  private:
    std::vector<Point> points_;  ///< ring buffer
    size_t head_ = 0;
    size_t count_ = 0;
};

}  // namespace kw
