/*
 * Running start() records this object in Instance, replacing any earlier value.
 */
#include "combat/action_camera.h"

namespace kw {

void ActionCameraScript::start() {
    Instance = this;
}

}  // namespace kw
