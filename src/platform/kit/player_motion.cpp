#include "platform/kit/player_motion.h"

#include "platform/engine/transform.h"

namespace kw {

Vec3 PlayerMotion::position() const {
    return transform().position();
}

void PlayerMotion::stopMoving() {
    canMove = false;
    velocity = Vec3(0.0f);
}

void PlayerMotion::resumeMoving() {
    canMove = true;
}

}  // namespace kw
