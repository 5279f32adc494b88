/*
 * Runs the flight, impact and return of pooled arrows, and the fuse and blast of pooled grenades.
 * Both are armed in two steps: `onEnable` clears what the last use left behind, then the weapon
 * calls `InitializeProjectile`, and until that call the per-frame steps do nothing. An arrow then
 * looks ahead each physics step until `strike` pins it to its target, while a timer started at
 * launch returns it to the pool. A grenade goes back as soon as it has exploded.
 */
#include "platform/kit/projectiles.h"

#include "platform/engine/clock.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/particle_emitter.h"
#include "platform/kit/effect_pool.h"
#include "platform/kit/impact_effects.h"
#include "platform/kit/player_rig.h"
#include "platform/kit/player_status.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/raycast_hit.h"
#include "platform/physics/rigid_body.h"

namespace kw {

// ---------------------------------------------------------------- ArrowProjectile

void ArrowProjectile::awake() {
    if (!meshRenderer) meshRenderer = gameObject().getComponentInChildren<MeshRenderer>(true);
    if (!body) body = getComponent<RigidBody>();
    // The player's own body never stops the player's arrows.
    hitMask = hitMask.without(kPlayerLayer);
}

// `strike` leaves the body kinematic, so a reused arrow must be handed back to physics here or it
// would not fly.
void ArrowProjectile::onEnable() {
    stuck_ = false;
    initialized_ = false;
    lastPosition_ = transform().position();
    if (RigidBody* b = body.get()) b->isKinematic = false;
}

void ArrowProjectile::InitializeProjectile() {
    stuck_ = false;
    initialized_ = true;
    launchTime_ = time().time();
    lastPosition_ = transform().position();
    if (RigidBody* b = body.get()) b->isKinematic = false;
    // Hidden until the end of the frame: the weapon sets this flight's delay after this call, and
    // `lateUpdate` reads it.
    if (MeshRenderer* r = meshRenderer.get()) r->setEnabled(false);
    // A return still pending from an earlier launch would cut this flight short: relaunched after
    // 15 of 20 seconds, the arrow would vanish 5 seconds later. `lifetime` is read here, so it
    // must be set before this call, and it counts on after the arrow has stuck.
    cancelInvoke("ReturnToPool");
    invoke("ReturnToPool", lifetime, [this] { EffectPool::release(gameObject()); });
}

// Does not ask whether the arrow has stuck, so one that hits during its hidden time still appears.
// With a delay of 0.1 and a launch at 5.0, it shows in the first frame at or after 5.1.
void ArrowProjectile::lateUpdate() {
    if (!initialized_) return;
    if (MeshRenderer* r = meshRenderer.get();
        r && !r->enabled() && time().time() >= launchTime_ + visibleDelay)
        r->setEnabled(true);
}

void ArrowProjectile::fixedUpdate() {
    if (!initialized_ || stuck_) return;
    RigidBody* b = body.get();
    if (!b) return;
    const Vec3 velocity = b->velocity();
    const float speed = glm::length(velocity);
    if (speed < 1e-3f) return;
    // Look one step ahead along the flight: what the arrow would cross before the next step is struck
    // now, so a fast arrow sticks in a thin board instead of bouncing off it or passing through.
    const Vec3 here = transform().position();
    // At 50 m/s and a step of 0.02 s this is 1.0 + 0.1 = 1.1 m, slightly more than the arrow
    // covers in one step.
    const float reach = speed * time().fixedDeltaTime() + 0.1f;
    RaycastHit hit;
    if (PhysicsWorld::of(world()).raycast(here, velocity / speed, hit, reach, hitMask,
                                          QueryTriggers::Ignore) &&
        !hit.gameObject()->transform().isChildOf(transform())) {
        strike(hit, velocity);
        return;
    }
    transform().setRotation(lookRotation(velocity / speed));
    lastPosition_ = here;
}

void ArrowProjectile::strike(const RaycastHit& hit, const Vec3& velocity) {
    stuck_ = true;
    const Vec3 dir = normalizedOrZero(velocity);
    GameObject* struck = hit.gameObject();
    if (RigidBody* b = body.get()) {
        b->setVelocity(Vec3(0.0f));
        b->setAngularVelocity(Vec3(0.0f));
        b->isKinematic = true;
    }
    // Set back 5 cm along the flight, so the arrow's origin stays just short of the surface it
    // hit.
    transform().setPositionAndRotation(hit.point - dir * 0.05f, lookRotation(dir));
    if (!struck) return;
    // Pushed, hurt, marked, and carried along by what it struck.
    if (RigidBody* target = hit.rigidbody(); target && !target->isKinematic)
        target->addForceAtPosition(dir * force * speedFactor, hit.point, ForceMode::Impulse);
    DamageInfo info;
    // `speedFactor` weakens only the push above; the draw reaches the damage through
    // `extraDamageAmt`, so 40 plus 30 deals 70.
    info.amount = damage + extraDamageAmt;
    info.direction = dir;
    info.attackerPosition = lastPosition_;
    info.fromPlayer = true;
    PlayerStatus* player = PlayerStatus::player.get();
    if (player) {
        info.attackerPosition = player->transform().position();
        info.attacker = &player->transform();
    }
    // The hit marker needs damage that was really taken; the impact effect below does not, so a
    // plain wall gets one too.
    const bool took = applyDamage(*struck, info);
    if (player && took) player->reportHit();
    if (player && hit.collider)
        if (ImpactEffects* effects = player->impacts.get())
            effects->spawnImpact(*hit.collider, hit.point, false, false, hit.normal);
    transform().setParent(&struck->transform(), true);
}

// ---------------------------------------------------------------- GrenadeProjectile

void GrenadeProjectile::onEnable() {
    // With the fuse out, `update` cannot compare against the `lit_` time of an earlier throw and
    // explode at once.
    burning_ = false;
    exploded_ = false;
}

void GrenadeProjectile::InitializeProjectile() {
    lit_ = time().time();
    burning_ = true;
    exploded_ = false;
}

void GrenadeProjectile::update() {
    if (burning_ && time().time() >= lit_ + fuseTime) Explode();
}

void GrenadeProjectile::Explode() {
    // The flag is set before the blast is dealt, so a second call, even one made during the blast,
    // ends here.
    if (exploded_) return;
    exploded_ = true;
    burning_ = false;
    const Vec3 at = transform().position();
    if (ParticleEmitter* e = explosionEffect.get()) {
        e->transform().setPosition(at);
        e->emit(effectParticles);
    }
    PlayerStatus* player = PlayerStatus::player.get();
    explode(world(), at, explosion, player ? &player->transform() : &transform(), fromPlayer, &gameObject());
    // Released last, because the blast above still uses this object, and its transform when there
    // is no player.
    EffectPool::release(gameObject());
}

}  // namespace kw
