#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace kw {

class HeldWeapon;
class PlayerStatus;
class RigidBody;

/// A spent casing from the effect pool. The weapon places it at the ejection port, fills in the fields
/// below, pushes its body and initialises it; it then tumbles with the weapon's spin, leaves the
/// weapon's space after a moment (so it drops into the world behind a moving player) and goes back to
/// the pool after the weapon's `shellDuration`.
class ShellCasing : public Component {
  public:
    Ref<GameObject> playerObj;
    bool deadzoneAiming = false;  ///< the look was in dead-zone aiming when it left
    Ref<RigidBody> playerBody;    ///< the player's body, if the player has one
    Ref<HeldWeapon> weapon;       ///< the weapon that fired it
    Ref<RigidBody> body;          ///< its own body (found on the object when left empty)
    Ref<PlayerStatus> status;
    Ref<GameObject> weaponObj;  ///< the weapon's object
    int poolIndex = 0;
    float detachTime = 0.12f;  ///< seconds in the weapon's space before it drops into the world

    /// Starts the casing's life: spin, lifetime.
    void InitializeShell();
    bool inFlight() const { return flying_; }

    void awake() override;
    void onEnable() override;
    void update() override;

  private:
    float started_ = 0.0f;
    float duration_ = 5.0f;
    bool flying_ = false;
    bool detached_ = false;
};

}  // namespace kw
