#include "platform/enemy_ai/enemy_health.h"

#include "platform/enemy_ai/enemy_brain.h"
#include "platform/engine/game_object.h"

namespace kw {

void EnemyHealth::awake() {
    if (!brain) brain = gameObject().getComponentInParent<EnemyBrain>();
}

void EnemyHealth::ApplyDamage(float amount) {
    if (dead_ || !enabled()) return;
    health -= amount;
    CheckDeath();
}

void EnemyHealth::CheckDeath() {
    if (dead_ || health > 0.0f) return;
    dead_ = true;
    if (EnemyBrain* b = brain.get()) b->KillAI();
    died.invoke(*this);
    // Switching both off makes sure the death is handled once, whatever else still hits the body.
    if (EnemyBrain* b = brain.get()) b->setEnabled(false);
    setEnabled(false);
}

}  // namespace kw
