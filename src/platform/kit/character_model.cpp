/*
 * Keeps the third-person body in step with the player: each late update copies the position and
 * heading, then switches the body and weapon models on or off from the camera rig's view flag and
 * the inventory's current slot.
 */
#include "platform/kit/character_model.h"

#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/held_weapon.h"
#include "platform/kit/weapon_inventory.h"

namespace kw {

namespace {
// Skips empty references and objects already in the wanted state, so running it every frame calls
// setActive only on a change.
void show(const Ref<GameObject>& object, bool on) {
    if (GameObject* o = object.get(); o && o->activeSelf() != on) o->setActive(on);
}
}  // namespace

void CharacterModel::awake() {
    // The order matters: the player is taken from the rig, and the inventory is searched for under
    // the player.
    if (!cameraRig) cameraRig = world().findObjectOfType<CameraRig>(true);
    if (!playerObj && cameraRig) playerObj = cameraRig->playerObj;
    if (!inventory && playerObj) inventory = playerObj->getComponentInChildren<WeaponInventory>(true);
}

const MultiDimensionalWeapons* CharacterModel::weaponModels(int slot) const {
    if (slot < 0 || size_t(slot) >= weapons.size()) return nullptr;
    return &weapons[size_t(slot)];
}

void CharacterModel::lateUpdate() {
    if (const GameObject* player = playerObj.get()) {
        const Transform& p = player->transform();
        const Vec3 e = p.eulerAngles();
        transform().setPositionAndRotation(p.position() + offset, euler(0.0f, e.y, 0.0f));
    }
    const bool third = cameraRig && cameraRig->thirdPerson;
    show(bodyObj, third);
    const WeaponInventory* inv = inventory.get();
    // Without an inventory, -1 matches no slot, so every weapon model is hidden.
    const int current = inv ? inv->currentWeapon : -1;
    for (size_t i = 0; i < weapons.size(); ++i) {
        const MultiDimensionalWeapons& w = weapons[i];
        const HeldWeapon* held = inv ? inv->weapon(int(i)) : nullptr;
        const bool selected = third && int(i) == current;
        show(w.weaponObject, selected);
        show(w.weaponObject2, selected);
        show(w.weaponObjectBack, third && !selected && held && held->haveWeapon && !held->unarmed);
    }
}

}  // namespace kw
