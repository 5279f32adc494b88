#include "platform/kit/weapon_inventory.h"

#include <algorithm>
#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/settings_store.h"

namespace kw {

void WeaponInventory::start() {
    firstWeapon = std::max(prefs().getInt(kEquippedWeaponKey, 1) + 3, 3);
}

GameObject& WeaponInventory::parentObject() const {
    Transform* parent = transform().parent();
    return parent ? parent->gameObject() : gameObject();
}

GameObject* WeaponInventory::weaponObject(int slot) const {
    if (slot < 0 || size_t(slot) >= weaponOrder.size()) return nullptr;
    return weaponOrder[size_t(slot)].get();
}

void WeaponInventory::selectWeapon(int slot) {
    if (slot < 0 || size_t(slot) >= weaponOrder.size()) {
        Log::errorOnce("WeaponInventory.slot." + gameObject().name,
                       describeField("weaponOrder") + ": no weapon in slot " + std::to_string(slot));
        return;
    }
    currentWeapon = slot;
    for (size_t i = 0; i < weaponOrder.size(); ++i)
        if (GameObject* o = weaponOrder[i].get()) o->setActive(i == size_t(slot));
    weaponSelected.invoke(*this, slot);
}

void WeaponInventory::pickUpWeapon(int slot) {
    weaponPickedUp.invoke(*this, slot);
    selectWeapon(slot);
}

}  // namespace kw
