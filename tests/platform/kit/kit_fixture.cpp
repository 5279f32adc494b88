/*
 * Implements the shared test world: a floor, an optional player rig with recording weapons, and
 * frame stepping that takes input in first. The weapons count the kit's calls and, when given a
 * list, write them to it in order, so tests can check sequence as well as number. The destructor
 * resets the kit's static pointers and listener lists, which would otherwise carry over into the
 * next test.
 */
#include "kit_fixture.h"

#include <cmath>

#include "platform/kit/effect_pool.h"
#include "platform/kit/input_state.h"
#include "platform/kit/npc_body_part.h"
#include "platform/kit/npc_controller.h"
#include "platform/kit/npc_health.h"
#include "platform/kit/player_status.h"
#include "platform/kit/weapon_inventory.h"

namespace kw::test {

void RecordingWeapon::InitializeWeapon() {
    ++initCount;
    // The inventory is looked up among the parents at the moment of the call; without one,
    // switchingAtInit is false.
    const WeaponInventory* inventory = gameObject().getComponentInParent<WeaponInventory>();
    switchingAtInit = inventory && inventory->switching;
    if (calls) calls->push_back("init " + gameObject().name + (switchingAtInit ? " switching" : ""));
}

void RecordingWeapon::CancelWeaponPull(bool neutralAnim) {
    ++cancelCount;
    if (calls) calls->push_back("cancel " + gameObject().name + (neutralAnim ? " neutral" : ""));
}

BoxCollider& addBox(World& world, const std::string& name, const Vec3& center, const Vec3& size, int layer) {
    GameObject& o = world.createObject(name);
    o.setLayer(layer);
    o.transform().setPosition(center);
    BoxCollider& box = o.addComponent<BoxCollider>();
    box.size = size;
    return box;
}

KitWorld::KitWorld() {
    // One metre thick and centred at y = -0.5, which puts its top at y = 0.
    addBox(*this, "Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(200.0f, 1.0f, 200.0f));
}

KitWorld::~KitWorld() {
    // The kit's events are class-wide: leave none behind for the next test.
    PlayerStatus::player = nullptr;
    PlayerStatus::afterStart.clear();
    PlayerStatus::damaged.clear();
    PlayerStatus::died.clear();
    EffectPool::instance = nullptr;
    NpcHealth::dying.clear();
    NpcHealth::killed.clear();
    NpcBodyPart::headShot.clear();
    NpcController::afterStart.clear();
}

// Builds the rig and its weapons under one hold, so each weapon has its number, ownership and call
// list before the hold ends. Call it once per world: weapons_ is only added to, so after a second
// call weapon(0) would still return the first rig's.
PlayerRig& KitWorld::addPlayer(const Vec3& position, int weapons) {
    World::LifecycleHold hold(*this);
    rig = buildPlayerRig(*this, position);
    for (int i = 0; i < weapons; ++i) {
        GameObject& object = rig.addWeaponSlot(i, "Weapon" + std::to_string(i));
        RecordingWeapon& w = object.addComponent<RecordingWeapon>();
        w.weaponNumber = i;
        w.haveWeapon = true;
        w.calls = &calls;
        weapons_.push_back(&w);
    }
    if (weapons > 0) rig.inventory->weaponOrder[0]->setActive(true);
    return rig;
}

void KitWorld::frame(float dt) {
    // Input has to be fixed before the step, or the components would not see this frame's presses
    // in it.
    controls().beginFrame();
    step(dt);
}

void KitWorld::run(float seconds, float dt) {
    // Rounds to the nearest frame, so a quotient just under a whole number does not lose one: 0.3
    // s at 0.02 s gives 15 frames. Less than half a frame runs nothing.
    const int frames = int(std::lround(seconds / dt));
    for (int i = 0; i < frames; ++i) frame(dt);
}

}  // namespace kw::test
