/*
 * Hands a level weapon's number and bullets to the player's inventory; with `removeOnUse` the
 * object then goes, even if the player has no inventory.
 */
#include "platform/kit/field_weapon.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/kit/player_status.h"
#include "platform/kit/weapon_inventory.h"

namespace kw {

void FieldWeapon::PickUpItem(PlayerStatus& player) {
    if (WeaponInventory* inventory = player.inventory.get()) inventory->pickUpWeapon(weaponNumber, ammo);
    if (removeOnUse) {
        gameObject().setActive(false);
        world().destroy(gameObject());
    }
}

}  // namespace kw
