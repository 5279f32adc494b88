#include "platform/services/damage_indicator_hud.h"

#include <cmath>

#include "platform/engine/clock.h"
#include "platform/engine/log.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/graphics/camera.h"

namespace kw {

namespace {

/// Heading on the ground plane, degrees: 0 along +z, 90 along +x.
float headingOf(float x, float z) {
    return std::atan2(x, z) * kRad2Deg;
}

/// Where a view faces on the ground plane. Looking straight down, the top of the screen is "ahead".
float viewHeading(const Transform& view) {
    const Vec3 f = view.forward();
    if (f.x * f.x + f.z * f.z > 1e-6f) return headingOf(f.x, f.z);
    const Vec3 u = view.up();
    return headingOf(u.x, u.z);
}

}  // namespace

void DamageIndicatorReceiver::receiveDamage(const DamageRecord& record) {
    last = record;
    if (!std::isfinite(last.amount)) {
        Log::errorOnce(
            "damage-record:" + describeField("last"),
            "a damage record without a finite amount reached " + describeField("last") + "; counted as 0");
        last.amount = 0.0f;
    }
    totalAmount += last.amount;
    ++hits;
    lastTime = time().time();
}

DamageIndicatorHud* DamageIndicatorHud::find(const World& world) {
    if (DamageIndicatorHud* hud = instance.get()) return hud;
    return world.findObjectOfType<DamageIndicatorHud>(true);
}

void DamageIndicatorHud::awake() {
    instance = this;
}

void DamageIndicatorHud::onEnable() {
    // Markers age on the clock even while the HUD is hidden; shown again, it must not flash stale ones.
    refresh();
}

int DamageIndicatorHud::activeMarkers() const {
    int n = 0;
    for (const Marker& m : markers_) n += m.active;
    return n;
}

const GameObject* DamageIndicatorHud::viewObject() const {
    if (const GameObject* v = view.get()) return v;
    if (const Camera* c = Camera::main(world())) return &c->gameObject();
    return nullptr;
}

void DamageIndicatorHud::showMarker(GameObject* sender) {
    if (!sender) {
        Log::errorOnce("damage-marker:" + describeField("sender"),
                       "a damage marker was asked for without an attacker on " + describeField("sender"));
        return;
    }
    // The same attacker again refreshes its marker; otherwise a free slot, or else the oldest one.
    Marker* slot = nullptr;
    for (Marker& m : markers_)
        if (m.active && m.sender.get() == sender) slot = &m;
    if (!slot)
        for (Marker& m : markers_)
            if (!m.active) {
                slot = &m;
                break;
            }
    if (!slot) {
        slot = &markers_[0];
        for (Marker& m : markers_)
            if (m.shownAt < slot->shownAt) slot = &m;
    }
    slot->active = true;
    slot->sender = sender;
    slot->source = sender->transform().position();
    slot->shownAt = time().time();
    slot->alpha = 1.0f;
    refresh();
}

void DamageIndicatorHud::clearMarkers() {
    for (Marker& m : markers_) m = Marker{};
}

void DamageIndicatorHud::lateUpdate() {
    refresh();
}

void DamageIndicatorHud::refresh() {
    const GameObject* v = viewObject();
    const float now = time().time();
    const float viewYaw = v ? viewHeading(v->transform()) : 0.0f;
    const Vec3 eye = v ? v->transform().position() : Vec3{0.0f};
    for (Marker& m : markers_) {
        if (!m.active) continue;
        // A destroyed attacker leaves its marker pointing where it last stood until it fades.
        if (const GameObject* s = m.sender.get()) m.source = s->transform().position();
        const float age = now - m.shownAt;
        float alpha = 1.0f;
        if (age > holdTime) alpha = fadeTime > 0.0f ? 1.0f - (age - holdTime) / fadeTime : 0.0f;
        if (!(alpha > 0.0f)) {
            m = Marker{};
            continue;
        }
        m.alpha = alpha > 1.0f ? 1.0f : alpha;
        const float dx = m.source.x - eye.x, dz = m.source.z - eye.z;
        // Straight above or below the view there is no side to point to; keep the last one.
        if (v && dx * dx + dz * dz > 1e-8f) m.angle = deltaAngle(viewYaw, headingOf(dx, dz));
    }
}

}  // namespace kw
