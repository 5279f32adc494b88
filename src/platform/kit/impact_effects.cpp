/*
 * Shows what a shot does where it lands and along its way. Waking builds one particle emitter per
 * surface kind and a fixed ring of line objects, and the spawn calls only move and restart these
 * or take a mark from the effect pool. An object's tag picks the emitter for a burst and decides
 * whether a bullet mark is left at all. `spawnTracer` only arms a ring slot; `update` then flies
 * the armed slots until their tails reach the end of the range.
 */
#include "platform/kit/impact_effects.h"

#include <algorithm>
#include <string>

#include "platform/engine/clock.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/graphics/line_renderer.h"
#include "platform/graphics/particle_emitter.h"
#include "platform/kit/effect_pool.h"
#include "platform/kit/player_motion.h"
#include "platform/physics/collider.h"
#include "platform/physics/raycast_hit.h"

namespace kw {

namespace {

// One row of a burst's look. The rows of `kLooks` must stand in the order of `Surface`, because
// `buildEmitters` stores row i at index i and `emitter` finds it again by the enum's value.
struct SurfaceLook {
    const char* name;
    Color start;
    Color end;
    float speed;
    float gravity;
    float size;
    float lifetime;
};

// Dust puffs, blood, sparks, splashes, splinters, shards.
constexpr SurfaceLook kLooks[ImpactEffects::kSurfaceCount] = {
    {"Dirt", {0.55f, 0.48f, 0.38f, 0.9f}, {0.55f, 0.48f, 0.38f, 0.0f}, 1.5f, -0.4f, 0.12f, 0.6f},
    {"Flesh", {0.55f, 0.02f, 0.02f, 1.0f}, {0.35f, 0.0f, 0.0f, 0.0f}, 2.0f, 6.0f, 0.06f, 0.4f},
    {"Metal", {1.0f, 0.85f, 0.4f, 1.0f}, {1.0f, 0.4f, 0.1f, 0.0f}, 5.0f, 9.0f, 0.03f, 0.25f},
    {"Water", {0.8f, 0.9f, 1.0f, 0.8f}, {0.8f, 0.9f, 1.0f, 0.0f}, 3.0f, 9.0f, 0.08f, 0.5f},
    {"Wood", {0.45f, 0.3f, 0.15f, 1.0f}, {0.45f, 0.3f, 0.15f, 0.0f}, 2.5f, 8.0f, 0.05f, 0.5f},
    {"Glass", {0.85f, 0.95f, 1.0f, 0.9f}, {0.85f, 0.95f, 1.0f, 0.0f}, 3.0f, 9.0f, 0.04f, 0.5f},
};

}  // namespace

// Compares the whole tag, case included; an untagged object or an unlisted tag counts as dirt, so
// each collider gets some burst.
ImpactEffects::Surface ImpactEffects::surfaceOf(const GameObject& object) {
    const std::string& tag = object.tag;
    if (tag == "Flesh") return Surface::Flesh;
    if (tag == "Water") return Surface::Water;
    if (tag == "Metal") return Surface::Metal;
    if (tag == "Wood") return Surface::Wood;
    if (tag == "Glass") return Surface::Glass;
    return Surface::Dirt;
}

void ImpactEffects::awake() {
    if (!motion) motion = gameObject().getComponentInParent<PlayerMotion>();
    buildEmitters();
    buildTracers();
}

void ImpactEffects::buildEmitters() {
    // World-space objects of their own, so the effects go on showing when the player's view is hidden.
    for (int i = 0; i < kSurfaceCount; ++i) {
        const SurfaceLook& look = kLooks[i];
        GameObject& object = world().createObject(std::string("Impact ") + look.name);
        ParticleEmitter& e = object.addComponent<ParticleEmitter>();
        e.startColor = look.start;
        e.endColor = look.end;
        e.startSpeed = look.speed;
        e.speedVariation = 0.6f;
        e.gravity = look.gravity;
        e.startSize = look.size;
        e.endSize = look.size * 1.8f;
        e.startLifetime = look.lifetime;
        e.lifetimeVariation = 0.4f;
        e.spreadAngle = 40.0f;
        e.maxParticles = 256;
        e.blend = i == int(Surface::Metal) ? BlendMode::Additive : BlendMode::Transparent;
        emitters_[size_t(i)] = &e;
    }
}

void ImpactEffects::buildTracers() {
    // A negative count becomes zero. `spawnTracer` returns early on an empty ring, which also
    // keeps its modulo from dividing by zero.
    tracers_.resize(size_t(std::max(tracerCount, 0)));
    for (size_t i = 0; i < tracers_.size(); ++i) {
        GameObject& object = world().createObject("Tracer " + std::to_string(i));
        LineRenderer& line = object.addComponent<LineRenderer>();
        line.startWidth = line.endWidth = tracerWidth;
        line.setSegment(Vec3(0.0f), Vec3(0.0f));
        line.setEnabled(false);
        tracers_[i].line = &line;
    }
}

// The emitters and lines sit on objects of their own, so they are destroyed here by hand; a
// reference whose object is already gone is skipped.
void ImpactEffects::onDestroy() {
    for (Ref<ParticleEmitter>& e : emitters_)
        if (ParticleEmitter* p = e.get()) world().destroy(p->gameObject());
    for (Tracer& t : tracers_)
        if (LineRenderer* line = t.line.get()) world().destroy(line->gameObject());
}

ParticleEmitter* ImpactEffects::emitter(Surface surface) const {
    return emitters_[size_t(surface)].get();
}

void ImpactEffects::spawnImpact(Collider& collider, const Vec3& position, bool npcAttack, bool melee,
                                const Vec3& normal) {
    const Surface surface = surfaceOf(collider.gameObject());
    ParticleEmitter* e = emitter(surface);
    if (!e) return;
    const Vec3 n = normalizedOrZero(normal);
    // The one emitter of this surface is moved to the hit before it emits, so the order matters. A
    // zero normal gives no direction to face, and the burst then keeps the identity rotation.
    e->transform().setPositionAndRotation(position, n == Vec3(0.0f) ? kIdentity : lookRotation(n));
    int count = melee ? meleeParticles : impactParticles;
    // Integer halving: 12 particles become 6 and 5 become 2, and the lower bound keeps at least
    // one.
    if (npcAttack) count = std::max(1, count / 2);
    e->emit(count);
}

void ImpactEffects::spawnBulletMark(const RaycastHit& hit, bool melee) {
    if (melee || bulletMarkPoolIndex < 0) return;
    GameObject* struck = hit.gameObject();
    if (!struck) return;
    const Surface surface = surfaceOf(*struck);
    if (surface == Surface::Flesh || surface == Surface::Water) return;
    EffectPool* p = pool ? pool.get() : EffectPool::instance.get();
    if (!p) {
        Log::errorOnce("ImpactEffects.pool", describeField("pool") + ": no effect pool for bullet marks");
        return;
    }
    const Vec3 n = normalizedOrZero(hit.normal);
    // Without a normal neither the mark's facing nor its offset from the surface can be worked
    // out, so no mark is left.
    if (n == Vec3(0.0f)) return;
    // A quad shows its face along -z: turn that face out of the surface, at a random twist.
    const Quat rotation = angleAxis(random().range(0.0f, 360.0f), n) * lookRotation(-n);
    GameObject* mark = p->spawn(bulletMarkPoolIndex, hit.point + n * bulletMarkOffset, rotation);
    // `spawn` without a caller gives nullptr for an index the pool does not know. Parenting makes
    // the mark follow a struck object that moves.
    if (mark) mark->transform().setParent(&struck->transform(), true);
}

void ImpactEffects::spawnTracer(const Vec3& direction, const Vec3& start, float distance, float swimDistance,
                                bool fromPlayer) {
    if (tracers_.empty()) return;
    const Vec3 d = normalizedOrZero(direction);
    if (d == Vec3(0.0f)) return;
    const PlayerMotion* m = motion.get();
    // The swim distance counts only for the player's own shots while the breath is held; an NPC's
    // tracer uses `distance` even then. With the defaults, a distance of 0 becomes 2 metres.
    float offset = fromPlayer && m && m->holdingBreath ? swimDistance : distance;
    if (offset <= 0.0f) offset = defaultTracerOffset;
    Tracer& t = tracers_[nextTracer_];
    // The ring advances whether or not the slot still has its line, so a dead slot costs one
    // tracer and not all later ones. With 8 slots the ninth shot takes over the first, even in
    // flight.
    nextTracer_ = (nextTracer_ + 1) % tracers_.size();
    LineRenderer* line = t.line.get();
    if (!line) return;
    t.origin = start;
    t.direction = d;
    t.begin = offset;
    t.travelled = offset;
    t.end = tracerRange;
    t.active = true;
    Color c = tracerColor;
    if (!fromPlayer) c.w *= 0.6f;
    line->startColor = c;
    line->endColor = Color(c.x, c.y, c.z, 0.0f);
    // Starts with zero length, so the line does not show the segment of its last flight before
    // `update` stretches it.
    line->setSegment(start + d * offset, start + d * offset);
    line->setEnabled(true);
}

int ImpactEffects::activeTracers() const {
    int n = 0;
    for (const Tracer& t : tracers_) n += t.active ? 1 : 0;
    return n;
}

void ImpactEffects::update() {
    const float dt = time().deltaTime();
    if (dt <= 0.0f) return;
    for (Tracer& t : tracers_) {
        if (!t.active) continue;
        LineRenderer* line = t.line.get();
        t.travelled += tracerSpeed * dt;
        // The tail trails the head by the streak's length but stays at or beyond the starting
        // offset. From an offset of 2 at 350 m/s, a 0.02 s step puts the head at 9 and the tail at
        // 6.
        const float tail = std::max(t.travelled - tracerLength, t.begin);
        if (!line || tail >= t.end) {
            t.active = false;
            if (line) line->setEnabled(false);
            continue;
        }
        // The head stops at the range while the tail catches up, so the streak shrinks away: with
        // range 200 and length 3 it goes out once `travelled` reaches 203.
        const float head = std::min(t.travelled, t.end);
        // The head leads; the first point is the bright one.
        line->setSegment(t.origin + t.direction * head, t.origin + t.direction * tail);
    }
}

}  // namespace kw
