#include "platform/enemy_ai/enemy_brain.h"

namespace kw {

void EnemyBrain::awake() {
    created.invoke(*this);
}

void EnemyBrain::KillAI() {
    aiKilled_ = true;
    onceClose = false;
}

}  // namespace kw
