#pragma once

#include "platform/engine/component.h"
#include "platform/physics/raycast_hit.h"

namespace kw {

/// The rig that flies a bullet to a hit and ends on a follow camera. A weapon that carries one hands its
/// hits on characters to it: the weapon stores the hit in `_target` and switches the rig's object on.
///
/// Only the hand-over lives here so far: the rig registers itself when it starts and keeps the hit it
/// was given. The flight, the slow-down and the end camera come with the rig's own behaviour.
class ActionCameraScript : public Component {
  public:
    /// The rig registered when it first started; absent once it is destroyed.
    static inline Ref<ActionCameraScript> Instance;

    /// The hit to fly to, as the weapon's ray found it. Only its point is flown to.
    RaycastHit _target;

    void start() override;
};

}  // namespace kw
