/*
 * Keeps the weapon slots and decides which weapon object is active. Changes end in selectWeapon,
 * which swaps at once; SelectWeapon wraps it in a routine with lowering and raising time, and
 * startSelectWeapon ensures that one such routine runs at a time. The switching flag spans that
 * routine and holds back new input in update. An off-hand throw is two such switches, to the
 * grenade and back, with offhandThrowActive set in between.
 */
#include "platform/kit/weapon_inventory.h"

#include <algorithm>
#include <string>

#include "platform/engine/clock.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/world.h"
#include "platform/kit/held_weapon.h"
#include "platform/kit/input_state.h"
#include "platform/kit/player_motion.h"

namespace kw {

void WeaponInventory::awake() {
    // The inventory sits below the player: its input and motion are on an ancestor.
    if (!input) input = gameObject().getComponentInParent<InputState>();
    if (!motion) motion = gameObject().getComponentInParent<PlayerMotion>();
}

void WeaponInventory::start() {
    // The stored number is shifted by 3 and held at 3 or above: the default 1 gives slot 4, and a
    // stored -2 gives 3. A first weapon already handed over is left alone.
    if (!firstWeaponHandedOver_) firstWeapon = std::max(prefs().getInt(kEquippedWeaponKey, 1) + 3, 3);
}

GameObject& WeaponInventory::parentObject() const {
    Transform* parent = transform().parent();
    return parent ? parent->gameObject() : gameObject();
}

GameObject* WeaponInventory::weaponObject(int slot) const {
    // Callers rely on null for slots out of range, such as a current weapon of -1.
    if (slot < 0 || size_t(slot) >= weaponOrder.size()) return nullptr;
    return weaponOrder[size_t(slot)].get();
}

HeldWeapon* WeaponInventory::weapon(int slot) const {
    GameObject* object = weaponObject(slot);
    return object ? object->getComponent<HeldWeapon>() : nullptr;
}

void WeaponInventory::selectWeapon(int slot) {
    if (slot < 0 || size_t(slot) >= weaponOrder.size()) {
        Log::errorOnce("WeaponInventory.slot." + gameObject().name,
                       describeField("weaponOrder") + ": no weapon in slot " + std::to_string(slot));
        return;
    }
    // Selecting the same slot again keeps lastWeapon, which would otherwise point at the current
    // weapon.
    if (slot != currentWeapon) lastWeapon = currentWeapon;
    // Must come before currentWeapon changes and the old object is switched off.
    if (HeldWeapon* old = weapon(currentWeapon); old && slot != currentWeapon) old->CancelWeaponPull(false);
    currentWeapon = slot;
    for (size_t i = 0; i < weaponOrder.size(); ++i)
        if (GameObject* o = weaponOrder[i].get()) o->setActive(i == size_t(slot));
    // A weapon that hid itself (out of ammunition) must not hide the next one; the motion's own
    // reasons (a ladder, water) stay.
    if (PlayerMotion* m = motion.get(); m && !m->lowerGunForClimb && !m->lowerGunForSwim && !m->carrying)
        m->hideWeapon = false;
    // Runs after the object is active, and also when the slot was already selected.
    if (HeldWeapon* w = weapon(slot)) w->InitializeWeapon();
    weaponSelected.invoke(*this, slot);
}

Routine WeaponInventory::SelectWeapon(int slot, bool isOffhandThrow, bool endOffhandThrow) {
    // Stricter than selectWeapon: a slot whose object is empty is refused too, before any flag is
    // set.
    if (slot < 0 || size_t(slot) >= weaponOrder.size() || !weaponOrder[size_t(slot)]) {
        Log::errorOnce("WeaponInventory.slot." + gameObject().name,
                       describeField("weaponOrder") + ": no weapon in slot " + std::to_string(slot));
        co_return;
    }
    switching = true;
    if (isOffhandThrow) {
        offhandThrowActive = true;
        displayingGrenade = true;
    }
    HeldWeapon* old = weapon(currentWeapon);
    const bool changing = slot != currentWeapon;
    if (old && changing) old->CancelWeaponPull(true);
    // The old weapon goes down first (the off-hand throw skips that: the grenade comes up at once).
    if (changing && old && !isOffhandThrow && switchTime > 0.0f) co_await Seconds(switchTime);
    // Set before selectWeapon, so the returning weapon already has the flag when it is
    // initialised.
    if (HeldWeapon* next = weapon(slot); next && endOffhandThrow) next->isOffhandThrow = true;
    if (endOffhandThrow) offhandThrowActive = false;
    // Initialised while `switching` is still set, so the weapon plays its ready move.
    selectWeapon(slot);
    displayingGrenade = false;
    if (switchTime > 0.0f) co_await Seconds(switchTime);
    switching = false;
}

void WeaponInventory::startSelectWeapon(int slot, bool isOffhandThrow, bool endOffhandThrow) {
    stopRoutine(kSelectRoutine);
    // A stopped routine never reaches its own reset. If the new slot is refused, the flag would
    // stay set and block input for good.
    switching = false;
    startRoutine(kSelectRoutine, SelectWeapon(slot, isOffhandThrow, endOffhandThrow));
}

int WeaponInventory::carriedCount() const {
    int count = 0;
    for (size_t i = 0; i < weaponOrder.size(); ++i)
        if (const HeldWeapon* w = weapon(int(i)); w && w->haveWeapon && w->addsToTotalWeaps) ++count;
    return count;
}

int WeaponInventory::nextWeapon(int from) const {
    const int n = int(weaponOrder.size());
    // Stops before coming back to the start, and does not run for zero or one slot, which avoids a
    // division by zero. The caller takes an unchanged slot as nothing to switch to.
    for (int step = 1; step < n; ++step) {
        // From slot 3 of 4, step 1 gives 0. The second modulo keeps a negative start in range.
        const int slot = ((from + step) % n + n) % n;
        const HeldWeapon* w = weapon(slot);
        if (w && w->haveWeapon && w->cycleSelect && slot != grenadeWeapon) return slot;
    }
    return from;
}

bool WeaponInventory::dropWeapon(int slot) {
    HeldWeapon* w = weapon(slot);
    if (!w || !w->haveWeapon || !w->droppable || w->unarmed) return false;
    if (GameObject* lying = w->weaponDropObj.get()) {
        // The copy lands one metre in front of the player, or of this object without a motion
        // link.
        const Transform& at = motion ? motion->transform() : transform();
        const Vec3 place = at.position() + at.forward() * 1.0f;
        if (GameObject* copy = world().instantiate(*lying, place, at.rotation())) copy->setActive(true);
    }
    // Nothing else is selected here, so the dropped weapon stays in hand until the caller selects
    // another.
    if (!w->dropWillDupe) w->haveWeapon = false;
    return true;
}

void WeaponInventory::pickUpWeapon(int slot, int ammo) {
    // Raised before the change, so listeners still see the old ammunition and ownership.
    weaponPickedUp.invoke(*this, slot);
    if (HeldWeapon* w = weapon(slot)) {
        if (w->haveWeapon) {
            // 25 rounds plus 10 with a maxAmmo of 30 gives 30. A negative pickup counts as 0, and
            // the upper limit is kept from going below the lower, which std::clamp requires.
            w->ammo = std::clamp(w->ammo + std::max(ammo, 0), 0, std::max(w->maxAmmo, 0));
        } else {
            // Full hands: the weapon in them goes to the ground to make room.
            if (w->addsToTotalWeaps && carriedCount() >= maxWeapons) dropWeapon(currentWeapon);
            // Set after the count above, so the new weapon does not count against its own room.
            w->haveWeapon = true;
            if (ammo > 0) w->ammo = std::clamp(w->ammo + ammo, 0, std::max(w->maxAmmo, 0));
        }
    }
    selectWeapon(slot);
}

void WeaponInventory::beginOffhandThrow() {
    // Saved before the routine makes the grenade current.
    offhandReturnSlot_ = currentWeapon;
    grenadeDrawn = true;
    grenadeThrown = false;
    grenadeThrownTime_ = -1.0f;
    startSelectWeapon(grenadeWeapon, true, false);
}

void WeaponInventory::update() {
    InputState* in = input.get();
    if (in) in->refresh();
    const PlayerMotion* m = motion.get();
    const bool playerActive = !m || m->canMove;

    // The off-hand throw: once the grenade has left the hand, the earlier weapon comes back.
    if (offhandThrowActive && grenadeThrown) {
        const float now = time().time();
        // -1 means not stamped yet: the delay counts from the first frame that sees the throw.
        if (grenadeThrownTime_ < 0.0f) grenadeThrownTime_ = now;
        // Also waits until the grenade's own switch has finished, since a new one would cut it
        // off.
        if (now >= grenadeThrownTime_ + offhandReturnDelay && !switching) {
            grenadeThrown = grenadeDrawn = false;
            grenadeThrownTime_ = -1.0f;
            const int back = offhandReturnSlot_ >= 0 ? offhandReturnSlot_ : lastWeapon;
            offhandReturnSlot_ = -1;
            // With a weapon to return to, SelectWeapon clears offhandThrowActive once the grenade
            // is down; otherwise it is cleared here, or input would stay blocked.
            if (back >= 0 && back != currentWeapon)
                startSelectWeapon(back, false, true);
            else
                offhandThrowActive = false;
        }
    }
    // Placed after the off-hand return, so a thrown grenade still gives way while the player
    // cannot move.
    if (!in || !playerActive || switching || offhandThrowActive) return;

    if (in->grenadePressed && grenadeWeapon >= 0 && grenadeWeapon != currentWeapon) {
        HeldWeapon* grenade = weapon(grenadeWeapon);
        // Without a grenade or ammunition the press is ignored, and a weapon switch in the same
        // frame still counts.
        if (grenade && grenade->haveWeapon && grenade->ammo > 0) {
            if (HeldWeapon* w = current()) w->CancelWeaponPull(false);
            beginOffhandThrow();
            return;
        }
    }
    if (in->switchWeaponPressed) {
        const int next = nextWeapon(currentWeapon);
        if (next != currentWeapon) {
            if (HeldWeapon* w = current()) w->CancelWeaponPull(false);
            startSelectWeapon(next);
        }
    }
}

}  // namespace kw
