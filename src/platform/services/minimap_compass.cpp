#include "platform/services/minimap_compass.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/clock.h"
#include "platform/engine/log.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/graphics/camera.h"

namespace kw {

namespace {

constexpr int kTickStep = 15;  ///< degrees between the strip's ticks
constexpr int kTickCount = 360 / kTickStep;

/// Label of a bearing that is a multiple of 45 degrees, else nullptr.
const char* pointName(int bearing) {
    static const char* const kNames[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    return bearing % 45 == 0 ? kNames[(bearing / 45) % 8] : nullptr;
}

/// Clockwise degrees from north (+z) of a ground-plane direction, 0..360.
float bearingOf(float x, float z) {
    const float b = std::atan2(x, z) * kRad2Deg;
    return b < 0.0f ? b + 360.0f : b;
}

}  // namespace

void MinimapCompass::awake() {
    marks_.reserve(kTickCount);
    headingLabel_.reserve(4);
}

void MinimapCompass::onEnable() {
    // Shown again after a while hidden: look round at once, so the first frame is already right.
    nextScan_ = -1.0;
    refresh();
}

const GameObject* MinimapCompass::viewObject() const {
    if (const GameObject* p = player.get()) return p;
    if (const Camera* c = Camera::main(world())) return &c->gameObject();
    return nullptr;
}

void MinimapCompass::addObjective(GameObject& objective) {
    for (const Ref<GameObject>& o : objectives_)
        if (o.get() == &objective) return;
    objectives_.emplace_back(&objective);
}

void MinimapCompass::removeObjective(const GameObject& objective) {
    std::erase_if(objectives_, [&](const Ref<GameObject>& o) { return o.get() == &objective; });
}

size_t MinimapCompass::objectiveCount() const {
    size_t n = 0;
    for (const Ref<GameObject>& o : objectives_) n += o.get() != nullptr;
    return n;
}

Vec2 MinimapCompass::mapPosition(const Vec3& world) const {
    const float dx = world.x - centre_.x, dz = world.z - centre_.z;
    const float r = range > 0.0f && std::isfinite(range) ? range : 1.0f;
    if (!rotateWithPlayer) return Vec2{dx, dz} / r;
    const float h = heading_ * kDeg2Rad, s = std::sin(h), c = std::cos(h);
    // Into the player's frame: x along their right, y along where they face.
    return Vec2{dx * c - dz * s, dx * s + dz * c} / r;
}

float MinimapCompass::bearingTo(const Vec3& world) const {
    return bearingOf(world.x - centre_.x, world.z - centre_.z);
}

bool MinimapCompass::shows(const GameObject& o) const {
    if (o.destroying() || !o.activeInHierarchy() || o.layer() != characterLayer) return false;
    return !showCharacter || showCharacter(o);
}

void MinimapCompass::scan() {
    characters_.clear();
    const GameObject* view = viewObject();
    for (const auto& owned : world().objects()) {
        GameObject& o = *owned;
        if (o.layer() != characterLayer || o.destroying() || !o.activeInHierarchy()) continue;
        // A character is the topmost object of its chain on the layer: its limbs and hit boxes share
        // the layer and must not each become a dot.
        const Transform* parent = o.transform().parent();
        if (parent && parent->gameObject().layer() == characterLayer) continue;
        // Never the player's own body, should it sit on that layer.
        if (view && view->transform().isChildOf(o.transform())) continue;
        characters_.emplace_back(&o);
    }
}

void MinimapCompass::refresh() {
    if ((!(range > 0.0f) || !std::isfinite(range)) && !rangeReported_) {
        rangeReported_ = true;  // bad data met every frame: said once, without building the text again
        Log::errorOnce("minimap-range:" + describeField("range"),
                       "the minimap needs a positive range: " + describeField("range") + "; using 1");
    }
    const double now = time().preciseRealTime();
    if (now >= nextScan_) {
        scan();
        nextScan_ = now + double(scanInterval > 0.0f ? scanInterval : 0.0f);
    }

    blips_.clear();
    marks_.clear();
    compassObjectives_.clear();
    const GameObject* view = viewObject();
    hasView_ = view != nullptr;
    if (!view) return;
    const Transform& t = view->transform();
    centre_ = t.position();
    const Vec3 f = t.forward();
    // Looking straight down, the top of the view is where the player faces.
    heading_ = f.x * f.x + f.z * f.z > 1e-6f ? bearingOf(f.x, f.z) : bearingOf(t.up().x, t.up().z);
    const float h = heading_ * kDeg2Rad;
    north_ = rotateWithPlayer ? Vec2{-std::sin(h), std::cos(h)} : Vec2{0.0f, 1.0f};

    const int whole = roundToInt(heading_) % 360;
    if (whole != shownHeading_) {
        shownHeading_ = whole;
        headingLabel_ = std::to_string(whole);
    }

    const float r = range > 0.0f && std::isfinite(range) ? range : 1.0f;
    for (const Ref<GameObject>& ref : characters_) {
        const GameObject* o = ref.get();
        if (!o || !shows(*o)) continue;
        Blip b;
        b.position = mapPosition(o->transform().position());
        b.distance = glm::length(b.position) * r;
        if (glm::length(b.position) > 1.0f) continue;
        b.kind = !allyTag.empty() && o->compareTag(allyTag) ? BlipKind::Ally : BlipKind::Enemy;
        blips_.push_back(b);
    }
    const float halfSpan = compassSpan > 0.0f ? compassSpan * 0.5f : 90.0f;
    for (const Ref<GameObject>& ref : objectives_) {
        const GameObject* o = ref.get();
        if (!o || !o->activeInHierarchy()) continue;
        const Vec3 p = o->transform().position();
        Blip b;
        b.kind = BlipKind::Objective;
        b.position = mapPosition(p);
        const float length = glm::length(b.position);
        b.distance = length * r;
        // Far objectives stay on the rim so the player always knows which way to go.
        if (length > 1.0f) {
            b.position /= length;
            b.onRim = true;
        }
        blips_.push_back(b);
        compassObjectives_.push_back(clamp(deltaAngle(heading_, bearingTo(p)) / halfSpan, -1.0f, 1.0f));
    }

    // Ticks left to right: start at the first multiple of the step at or left of the strip's left edge.
    const int first = int(std::floor((heading_ - halfSpan) / float(kTickStep))) * kTickStep;
    for (int b = first; b <= int(std::ceil(heading_ + halfSpan)); b += kTickStep) {
        const float offset = (float(b) - heading_) / halfSpan;
        if (offset < -1.0f || offset > 1.0f || marks_.size() >= size_t(kTickCount)) continue;
        const int bearing = ((b % 360) + 360) % 360;
        marks_.push_back(CompassMark{offset, bearing, pointName(bearing), bearing % 90 == 0});
    }
}

void MinimapCompass::lateUpdate() {
    refresh();
}

}  // namespace kw
