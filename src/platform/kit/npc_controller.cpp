/*
 * Tells the listeners of one shared list that an NPC has started.
 */
#include "platform/kit/npc_controller.h"

namespace kw {

void NpcController::start() {
    afterStart.invoke(*this);
}

}  // namespace kw
