#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/listener_list.h"
#include "platform/engine/math.h"
#include "platform/engine/routine.h"

namespace kw {

class HeldWeapon;
class InputState;
class PlayerMotion;

/// The player's weapons, one object per slot; only the selected slot's object is active. It sits on the
/// weapon holder under the player's camera, and its parent object carries the whole first-person view.
///
/// Switching weapons is a routine (`SelectWeapon`): the old weapon is lowered, the new one switched on
/// and initialised while `switching` is set, then raised. The weapon-switch button cycles through the
/// owned weapons; the grenade button throws the grenade weapon with the off hand and returns to the
/// weapon held before.
class WeaponInventory : public Component {
  public:
    /// Key of the equipped weapon's number in the settings store, read when the inventory starts.
    static constexpr const char* kEquippedWeaponKey = "equipedWeapon";
    /// The routine name of a weapon change (stop it by this name).
    static constexpr const char* kSelectRoutine = "SelectWeapon";

    std::vector<Ref<GameObject>> weaponOrder;  ///< weapon objects in slot order
    int currentWeapon = 0;                     ///< slot of the selected weapon
    int firstWeapon = 0;                       ///< slot the level starts with
    int maxWeapons = 10;                       ///< limit on the weapons carried in this level
    bool switching = false;                    ///< a weapon change is under way

    // ---- weapon changes ----
    float switchTime = 0.2f;        ///< seconds the old weapon takes to go down (and the new one to come up)
    float sprintSwitchTime = 0.0f;  ///< game time the weapon last went into or out of its sprint pose
    int lastWeapon = -1;            ///< slot selected before the current one

    // ---- off-hand throw and grenades ----
    int grenadeWeapon = -1;            ///< slot of the grenade weapon (-1: none)
    bool offhandThrowActive = false;   ///< the grenade weapon is out for an off-hand throw
    bool grenadeDrawn = false;         ///< the grenade is being drawn (the grenade button is held)
    bool grenadeThrown = false;        ///< the grenade left the hand; the earlier weapon comes back
    bool displayingGrenade = false;    ///< the grenade is being brought up and cannot be drawn yet
    float offhandReturnDelay = 0.35f;  ///< seconds from the throw to the return of the earlier weapon

    // ---- shared with the weapons ----
    Ref<GameObject> sunLightObj;  ///< the sun; a weapon in its shadow is tinted `shadeColor`
    Color shadeColor{0.45f, 0.45f, 0.5f, 1.0f};
    Color waterMuzzleFlashColor{0.3f, 0.5f, 0.6f, 1.0f};  ///< muzzle flash tint under water

    // ---- links (found on the player when the scene leaves them empty) ----
    Ref<InputState> input;
    Ref<PlayerMotion> motion;

    /// Raised after a slot has been selected (its object is active), with the slot.
    ListenerList<WeaponInventory&, int> weaponSelected;
    /// Raised when a weapon lying in the level is picked up, with its slot, before it is selected; the
    /// game's weapon marks itself owned here.
    ListenerList<WeaponInventory&, int> weaponPickedUp;

    void awake() override;
    /// The level starts with the equipped weapon: slot = stored number (1 when absent) + 3, at least 3,
    /// unless the level has already handed over its first slot (`setFirstWeapon`).
    void start() override;
    /// The weapon-switch and grenade buttons.
    void update() override;

    /// The level's hand-over of its first slot. It may come while the player is still switched off and
    /// the inventory has not started yet; the inventory's own start then leaves the slot as handed over.
    void setFirstWeapon(int slot) {
        firstWeapon = slot;
        firstWeaponHandedOver_ = true;
    }

    /// The object above the weapon holder, which carries every first-person weapon; hiding it hides
    /// them all. The inventory's own object when it has no parent.
    GameObject& parentObject() const;

    /// Makes `slot` the selected weapon at once: its object on, every other slot's off, the weapon
    /// initialised. A slot outside the list is reported once and ignored.
    void selectWeapon(int slot);
    /// The weapon change as the player sees it: lowers the current weapon, selects `slot` with
    /// `switching` set (so it plays its ready move), raises it. `isOffhandThrow`: the slot is the grenade,
    /// out for an off-hand throw. `endOffhandThrow`: the return to the weapon held before the throw.
    Routine SelectWeapon(int slot, bool isOffhandThrow, bool endOffhandThrow);
    /// Starts `SelectWeapon` by its routine name, replacing a change under way.
    void startSelectWeapon(int slot, bool isOffhandThrow = false, bool endOffhandThrow = false);
    /// Takes the weapon of `slot` from the level and selects it. A weapon already owned takes `ammo`
    /// more bullets (held at its maximum); a new one is owned, and when the player already carries
    /// `maxWeapons` weapons the selected one is dropped to make room (if it may be dropped).
    void pickUpWeapon(int slot, int ammo = 0);
    /// The object of `slot`, or nullptr.
    GameObject* weaponObject(int slot) const;
    /// The kit's view of the weapon in `slot`, or nullptr.
    HeldWeapon* weapon(int slot) const;
    HeldWeapon* current() const { return weapon(currentWeapon); }
    /// Owned weapons that count against `maxWeapons`.
    int carriedCount() const;
    /// The next owned weapon after `from` that the switch button stops at (wrapping); `from` if none.
    int nextWeapon(int from) const;
    /// Drops the weapon of `slot` into the level at the player's feet (when it may be dropped).
    bool dropWeapon(int slot);

  private:
    void beginOffhandThrow();
    int offhandReturnSlot_ = -1;
    bool firstWeaponHandedOver_ = false;
    float grenadeThrownTime_ = -1.0f;
};

}  // namespace kw
