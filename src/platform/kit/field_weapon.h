#pragma once

#include "platform/engine/component.h"

namespace kw {

class PlayerStatus;

/// A weapon lying in the level. Its object carries a trigger (tagged "Usable"); standing in it lets the
/// player pick the weapon up into its inventory slot.
class FieldWeapon : public Component {
  public:
    int weaponNumber = 0;     ///< the inventory slot this weapon goes to
    bool removeOnUse = true;  ///< the object leaves the level once picked up
    int ammo = 0;             ///< bullets it brings along (added to the weapon's reserve)

    /// Hands the weapon to the player's inventory and selects it.
    void PickUpItem(PlayerStatus& player);
};

}  // namespace kw
