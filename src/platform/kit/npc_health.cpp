/*
 * Takes hits off an NPC's hit points and runs its death. ApplyDamage refuses a hit once the NPC is
 * dead or its death is held, and otherwise calls Die at 0 or less.
 */
#include "platform/kit/npc_health.h"

#include "platform/engine/game_object.h"
#include "platform/engine/random.h"
#include "platform/kit/npc_controller.h"
#include "platform/kit/player_status.h"

namespace kw {

void NpcHealth::awake() {
    if (!controller) controller = gameObject().getComponentInParent<NpcController>();
}

bool NpcHealth::ApplyDamage(float damage, const Vec3& attackDirection, const Vec3& attackerPosition,
                            Transform* /*attacker*/, bool isPlayer, bool isExplosion, RigidBody* /*body*/,
                            float /*bodyForce*/) {
    if (dead_ || deathHeld_) return false;
    // Recorded before Die runs, so that death listeners read the killing hit and not the one
    // before.
    lastAttackDirection = attackDirection;
    lastAttackerPosition = attackerPosition;
    lastHitFromPlayer = isPlayer;
    lastHitWasExplosion = isExplosion;
    hitPoints -= damage;
    if (hitPoints <= 0.0f) Die();
    return true;
}

void NpcHealth::Die() {
    bool hold = false;
    dying.invoke(*this, hold);
    if (hold) {
        deathHeld_ = true;
        return;
    }
    // Set before the events go out: a listener that deals damage again is refused and cannot start
    // a second death.
    dead_ = true;
    killed.invoke(*this);
    onDeath.invoke();
    // The kit's own death: the NPC stops thinking and may slow the world down for a moment.
    if (NpcController* c = controller.get()) c->setEnabled(false);
    if (slowMotionChance > 0.0f && random().value() <= slowMotionChance)
        if (PlayerStatus* player = PlayerStatus::player.get()) player->startSlowMotion();
}

}  // namespace kw
