#pragma once

#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/listener_list.h"
#include "platform/engine/math.h"

namespace kw {

/// The brain of one of the kit's own NPCs: it decides what the NPC looks for and when it attacks. While
/// it is switched off (a dead NPC) the NPC does nothing and the player's weapons no longer hurt it.
class NpcController : public Component {
  public:
    /// Raised once per NPC, at the end of its start-up.
    static inline ListenerList<NpcController&> afterStart;

    float eyeHeight = 1.6f;     ///< metres above the NPC's feet that it looks and shoots from
    uint32_t searchMask = ~0u;  ///< layers the NPC's sight and shots test against
    float attackRange = 30.0f;  ///< metres within which it attacks

    // What it is after, for its gun and for the player's weapons.
    Ref<GameObject> target;        ///< what it attacks now (the player, the player's lean object or an NPC)
    Ref<GameObject> playerObj;     ///< the player it hunts
    Ref<NpcController> targetNpc;  ///< the NPC it attacks, when its target is one
    Vec3 lastSeenTargetPos{0.0f};  ///< where it last saw its target
    float targetEyeHeight = 1.6f;  ///< metres above the target's feet it aims at

    void start() override;
};

}  // namespace kw
