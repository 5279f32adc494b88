#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/listener_list.h"

namespace kw {

/// The player's weapons, one object per slot; only the selected slot's object
/// is active. It sits on the weapon holder under the player's camera, and its
/// parent object carries the whole first-person view.
class WeaponInventory : public Component {
public:
  /// Key of the equipped weapon's number in the settings store, read when the
  /// inventory starts.
  static constexpr const char *kEquippedWeaponKey = "equipedWeapon";

  std::vector<Ref<GameObject>> weaponOrder; ///< weapon objects in slot order
  int currentWeapon = 0;                    ///< slot of the selected weapon
  int firstWeapon = 0;                      ///< slot the level starts with
  int maxWeapons = 10;    ///< limit on the weapons carried in this level
  bool switching = false; ///< a weapon change is under way

  /// Raised after a slot has been selected (its object is active), with the
  /// slot.
  ListenerList<WeaponInventory &, int> weaponSelected;
  /// Raised when a weapon lying in the level is picked up, with its slot,
  /// before it is selected; the game's weapon marks itself owned here.
  ListenerList<WeaponInventory &, int> weaponPickedUp;

  /// The level starts with the equipped weapon: slot = stored number (1 when
  /// absent) + 3, at least 3.
  void start() override;

  /// The object above the weapon holder, which carries every first-person
  /// weapon; hiding it hides them all. The inventory's own object when it has
  /// no parent.
  GameObject &parentObject() const;

  /// Makes `slot` the selected weapon: its object on, every other slot's off. A
  /// slot outside the list is reported once and ignored.
  void selectWeapon(int slot);
  /// Takes the weapon of `slot` from the level and selects it.
  void pickUpWeapon(int slot);
  /// The object of `slot`, or nullptr.
  GameObject *weaponObject(int slot) const;
};

} // namespace kw
