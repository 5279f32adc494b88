#pragma once

#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/input/control_rig.h"
#include "platform/kit/held_weapon.h"
#include "platform/kit/player_rig.h"
#include "platform/physics/collider.h"
#include "support/test_world.h"

namespace kw::test {

/// A weapon as the kit sees it: it records the kit's calls, and what the inventory said at each.
class RecordingWeapon : public HeldWeapon {
  public:
    std::vector<std::string>* calls = nullptr;
    bool switchingAtInit = false;
    int initCount = 0;
    int cancelCount = 0;
    int reloadChecks = 0;
    bool reloadDue = false;  ///< what CheckForReload answers

    void InitializeWeapon() override;
    void CancelWeaponPull(bool neutralAnim) override;
    bool CheckForReload() override {
        ++reloadChecks;
        return reloadDue;
    }
};

/// A static box of level geometry.
BoxCollider& addBox(World& world, const std::string& name, const Vec3& center, const Vec3& size,
                    int layer = 0);

/// A world with a floor (top at y = 0) and, when asked, the player's rig standing on it.
class KitWorld : public TestWorld {
  public:
    KitWorld();
    ~KitWorld();
    /// The rig with `weapons` recording weapons in slots 0.. (owned, slot 0 selected).
    PlayerRig& addPlayer(const Vec3& position = Vec3(0.0f, 0.9f, 0.0f), int weapons = 0);
    RecordingWeapon& weapon(int slot) { return *weapons_[size_t(slot)]; }
    /// Steps `seconds` of game time in frames of `dt`, taking the control rig's input in before each.
    void run(float seconds, float dt = 0.02f);
    /// One frame, the way the app runs one: the rig fixes the input, then the world steps.
    void frame(float dt = 0.02f);
    ControlRig& controls() { return system<ControlRig>(); }
    /// Holds the touch controls' movement stick (x right, y forward), as a thumb on the screen would.
    void stick(float x, float y) { controls().setMove(InputSource::Touch, Vec2(x, y)); }
    void hold(Control c, bool down = true) { controls().setHeld(c, InputSource::Script, down); }
    void tap(Control c) { controls().tap(c, InputSource::Script); }

    PlayerRig rig;
    std::vector<std::string> calls;

  private:
    std::vector<RecordingWeapon*> weapons_;
};

}  // namespace kw::test
