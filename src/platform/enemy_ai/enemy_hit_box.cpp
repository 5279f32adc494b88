#include "platform/enemy_ai/enemy_hit_box.h"

#include "platform/enemy_ai/enemy_brain.h"
#include "platform/enemy_ai/enemy_health.h"
#include "platform/engine/game_object.h"

namespace kw {

void EnemyHitBox::awake() {
    if (!health) health = gameObject().getComponentInParent<EnemyHealth>();
}

bool EnemyHitBox::enemyAlive() const {
    const EnemyHealth* h = health.get();
    return h && !h->dead() && h->health > 0.0f;
}

void EnemyHitBox::Damage(float amount, float pushForce, const Vec3& direction) {
    // A body that is already dead takes no more hits: otherwise a corpse's head would keep paying out
    // head shots.
    if (!enemyAlive()) return;
    lastHitDirection = direction;
    lastPushForce = pushForce;
    health->ApplyDamage(amount * damageMultiplier);
    // A hit gives the shooter away: the enemy turns to where the shot came from.
    if (EnemyBrain* brain = health->brain.get(); brain && enemyAlive())
        brain->alertTowards(transform().position() - normalizedOrZero(direction) * kAlarmDistance);
    hit.invoke(*this);
}

}  // namespace kw
