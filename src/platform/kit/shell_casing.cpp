/*
 * Carries a pooled casing from ejection back to the pool. InitializeShell stamps the start time
 * and adds spin, then update compares the clock with two marks from that start: detachTime, to
 * leave the weapon, and duration_, to be released. It must run after the object is enabled, since
 * onEnable clears the flags it sets.
 */
#include "platform/kit/shell_casing.h"

#include "platform/engine/clock.h"
#include "platform/engine/random.h"
#include "platform/engine/transform.h"
#include "platform/kit/effect_pool.h"
#include "platform/kit/held_weapon.h"
#include "platform/kit/player_motion.h"
#include "platform/physics/rigid_body.h"

namespace kw {

void ShellCasing::awake() {
    if (!body) body = getComponent<RigidBody>();
}

// A reused casing still has its last flight's state; cleared, update ignores it until
// InitializeShell.
void ShellCasing::onEnable() {
    flying_ = false;
    detached_ = false;
}

void ShellCasing::InitializeShell() {
    started_ = time().time();
    const HeldWeapon* w = weapon.get();
    // Without a weapon it lives 5 seconds and gets no spin.
    duration_ = w ? float(w->shellDuration) : 5.0f;
    flying_ = true;
    detached_ = false;
    if (RigidBody* b = body.get(); b && w) {
        // Tumbling end over end and a little sideways, never quite the same twice.
        const float up = random().range(w->shellRotateUp, w->shellRotateUp * 1.5f);
        const float sideways = random().range(w->shellRotateSide, w->shellRotateSide * 1.5f);
        // A shellRotateUp of 0.1 draws 0.1 to 0.15, so 4 to 6 after the factor.
        b->addRelativeTorque(Vec3(up, sideways, 0.0f) * 40.0f, ForceMode::VelocityChange);
    }
}

void ShellCasing::update() {
    if (!flying_) return;
    const float now = time().time();
    if (!detached_ && now >= started_ + detachTime) {
        // Out of the weapon's space and into the world, keeping the player's own speed.
        detached_ = true;
        transform().setParent(nullptr, true);
        if (RigidBody* b = body.get())
            if (const GameObject* player = playerObj.get())
                if (const PlayerMotion* m = player->getComponent<PlayerMotion>())
                    b->addForce(m->velocity, ForceMode::VelocityChange);
    }
    if (now >= started_ + duration_) {
        flying_ = false;
        EffectPool::release(gameObject());
    }
}

}  // namespace kw
