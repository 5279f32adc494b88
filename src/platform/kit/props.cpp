/*
 * Turns hits on scene props into one-time reactions and passes hits on the lean collider to the
 * player. Except in the relay, a private flag latches the reaction before any outside call runs,
 * so a listener or blast that reaches the same prop again finds it spent. The explosive props
 * share one order: take the position, emit particles through burst, switch the object off, then
 * blast and raise the event.
 */
#include "platform/kit/props.h"

#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/graphics/particle_emitter.h"
#include "platform/kit/player_status.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace kw {

namespace {
void burst(const Ref<ParticleEmitter>& effect, const Vec3& at, int particles) {
    if (ParticleEmitter* e = effect.get()) {
        e->transform().setPosition(at);
        e->emit(particles);
    }
}
}  // namespace

// ---------------------------------------------------------------- Breakable

void Breakable::ApplyDamage(float damage) {
    if (broken_) return;
    hitPoints -= damage;
    // With 20 hit points, a hit of 15 leaves 5 and returns here; a second 15 gives -10 and breaks
    // it.
    if (hitPoints > 0.0f) return;
    broken_ = true;
    if (GameObject* pieces = brokenObject.get()) {
        // Placed before it is shown, so the pieces appear where the prop stands now, even if it
        // was moved.
        pieces->transform().setPositionAndRotation(transform().position(), transform().rotation());
        pieces->setActive(true);
    }
    broken.invoke();
    gameObject().setActive(false);
}

// ---------------------------------------------------------------- DropOnHit

void DropOnHit::ApplyDamage(float /*damage*/) {
    if (dropped_) return;
    dropped_ = true;
    RigidBody* body = getComponent<RigidBody>();
    // An object without a body gets one on its first hit, so a scene can leave it out.
    if (!body) body = &gameObject().addComponent<RigidBody>();
    body->isKinematic = false;
    body->useGravity = true;
    body->wakeUp();
    if (pushForce > 0.0f) body->addForce(-axes::up * pushForce, ForceMode::Impulse);
}

// ---------------------------------------------------------------- ExplosiveProp

void ExplosiveProp::ApplyDamage(float damage) {
    // pending_ covers the wait for chainDelay: more damage then neither restarts the delay nor
    // queues a second explosion.
    if (exploded_ || pending_) return;
    hitPoints -= damage;
    if (hitPoints > 0.0f) return;
    pending_ = true;
    if (chainDelay > 0.0f)
        invoke(&ExplosiveProp::Explode, "Explode", chainDelay);
    else
        Explode();
}

void ExplosiveProp::Explode() {
    // Explode can be called directly during the delay; the queued call then ends here.
    if (exploded_) return;
    exploded_ = true;
    const Vec3 at = transform().position();
    burst(explosionEffect, at, effectParticles);
    // Off before the blast, so the blast does not find the barrel itself.
    gameObject().setActive(false);
    explode(world(), at, explosion, &transform(), true, &gameObject());
    exploded.invoke();
}

// ---------------------------------------------------------------- Mine

void Mine::onTriggerEnter(Collider& other) {
    if (!triggerMask.contains(other.gameObject().layer())) return;
    // Only bodies that move set it off: a mine does not go off against the ground it lies on.
    if (!other.attachedRigidbody() && !other.attachedMover()) return;
    Detonate();
}

void Mine::ApplyDamage(float /*damage*/) {
    Detonate();
}

void Mine::Detonate() {
    if (detonated_) return;
    // Set before the blast, because a hit from it would come back through ApplyDamage.
    detonated_ = true;
    const Vec3 at = transform().position();
    burst(explosionEffect, at, effectParticles);
    gameObject().setActive(false);
    explode(world(), at, explosion, &transform(), false, &gameObject());
    detonated.invoke();
}

// ---------------------------------------------------------------- LeanHitRelay

void LeanHitRelay::awake() {
    if (!player) player = gameObject().getComponentInParent<PlayerStatus>();
}

void LeanHitRelay::ApplyDamage(float damage) {
    // Without a player the hit is dropped.
    if (PlayerStatus* p = player.get()) p->ApplyDamage(damage);
}

}  // namespace kw
