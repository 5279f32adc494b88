/*
 * Polls the health every frame until it reports death, then tips the root over by a progress value
 * and stops working once that reaches 1.
 */
#include "platform/enemy_ai/enemy_death.h"

#include <vector>

#include "platform/enemy_ai/enemy_health.h"
#include "platform/engine/clock.h"
#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"

namespace kw {

void EnemyDeathFall::awake() {
    if (!health) health = getComponent<EnemyHealth>();
}

void EnemyDeathFall::update() {
    if (progress_ >= 1.0f) return;
    if (progress_ < 0.0f) {
        const EnemyHealth* h = health.get();
        if (!h || !h->dead()) return;
        progress_ = 0.0f;
        // Captured once, as each frame's rotation is rebuilt from this standing pose instead of
        // being added to the last.
        standing_ = transform().rotation();
        axis_ = transform().right();
        std::vector<Collider*> colliders;
        gameObject().getComponentsInChildren<Collider>(colliders, true);
        for (Collider* c : colliders) c->setEnabled(false);
    }
    const float dt = time().deltaTime();
    progress_ = fallTime > 0.0f ? clamp01(progress_ + dt / fallTime) : 1.0f;
    // Slow at first, then faster, as a body gives way.
    const float t = progress_ * progress_;
    // Halfway through, progress 0.5 gives t 0.25, so 21.25 of 85 degrees.
    transform().setRotation(angleAxis(-fallAngle * t, axis_) * standing_);
}

}  // namespace kw
