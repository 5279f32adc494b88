#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit_fixture.h"
#include "platform/engine/world.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/weapon_inventory.h"

namespace kw {
namespace {

using test::KitWorld;

class InventorySwitchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world.addPlayer(Vec3(0.0f, 0.9f, 0.0f), 5);
        inventory = world.rig.inventory;
        world.run(0.1f);
        world.calls.clear();
    }
    bool active(int slot) const { return inventory->weaponObject(slot)->activeSelf(); }

    KitWorld world;
    WeaponInventory* inventory = nullptr;
};

TEST_F(InventorySwitchTest, TheSelectRoutineLowersTheOldWeaponThenInitialisesTheNewOneWhileSwitching) {
    inventory->switchTime = 0.2f;
    inventory->startSelectWeapon(2);
    EXPECT_TRUE(inventory->switching);
    EXPECT_EQ(world.calls, (std::vector<std::string>{"cancel Weapon0 neutral"}));
    world.run(0.1f);  // still going down
    EXPECT_TRUE(active(0));
    EXPECT_FALSE(active(2));
    world.run(0.14f);
    EXPECT_FALSE(active(0));
    EXPECT_TRUE(active(2));
    EXPECT_EQ(inventory->currentWeapon, 2);
    EXPECT_EQ(inventory->lastWeapon, 0);
    EXPECT_EQ(world.calls.back(), "init Weapon2 switching");  // so it plays its ready move
    EXPECT_TRUE(inventory->switching);                        // coming up
    world.run(0.22f);
    EXPECT_FALSE(inventory->switching);
    EXPECT_EQ(world.weapon(2).initCount, 1);
}

TEST_F(InventorySwitchTest, SelectingAtOnceInitialisesWithoutSwitchingAndLetsTheNextWeaponShow) {
    world.rig.motion->hideWeapon = true;  // weapon 0 hid itself: it is out of bullets
    inventory->selectWeapon(1);
    EXPECT_TRUE(active(1));
    EXPECT_EQ(world.calls.back(), "init Weapon1");
    EXPECT_FALSE(world.rig.motion->hideWeapon);

    world.rig.motion->lowerGunForClimb = world.rig.motion->hideWeapon = true;  // on a ladder
    inventory->selectWeapon(2);
    EXPECT_TRUE(world.rig.motion->hideWeapon);
}

TEST_F(InventorySwitchTest, TheSwitchButtonCyclesTheOwnedWeaponsItMayStopAt) {
    world.weapon(1).haveWeapon = false;   // not owned
    world.weapon(2).cycleSelect = false;  // skipped by the button
    inventory->grenadeWeapon = 4;         // thrown with the grenade button, never cycled to
    inventory->switchTime = 0.0f;
    std::vector<int> visited;
    for (int i = 0; i < 3; ++i) {
        world.tap(Control::WeaponSwitch);
        world.run(0.1f);
        visited.push_back(inventory->currentWeapon);
    }
    EXPECT_EQ(visited, (std::vector<int>{3, 0, 3}));
}

TEST_F(InventorySwitchTest, PickUpsTopUpOwnedWeaponsAndMakeRoomUnderTheLimit) {
    // A lying copy to leave behind when weapon 0 is dropped.
    const Prefab lying = [](GameObject& o) { o.name = "DroppedWeapon0"; };
    world.weapon(0).weaponDropObj = &world.instantiate(lying);
    world.weapon(0).weaponDropObj->setActive(false);

    test::RecordingWeapon& owned = world.weapon(1);
    owned.ammo = 90;
    owned.maxAmmo = 100;
    inventory->pickUpWeapon(1, 30);
    EXPECT_EQ(owned.ammo, 100);  // held at its maximum
    EXPECT_EQ(inventory->currentWeapon, 1);

    for (int slot : {2, 3, 4}) world.weapon(slot).haveWeapon = false;
    inventory->maxWeapons = 2;  // 0 and 1 carried: full
    inventory->selectWeapon(0);
    inventory->pickUpWeapon(3, 0);
    EXPECT_TRUE(world.weapon(3).haveWeapon);
    EXPECT_FALSE(world.weapon(0).haveWeapon);  // dropped to make room
    EXPECT_EQ(inventory->carriedCount(), 2);
    int copies = 0;
    for (const auto& o : world.objects())
        if (o->name == "DroppedWeapon0" && o->activeSelf()) ++copies;
    EXPECT_EQ(copies, 1);

    world.weapon(3).droppable = false;  // full again, and the one in hand may not be dropped
    inventory->pickUpWeapon(4, 0);
    EXPECT_TRUE(world.weapon(3).haveWeapon);
    EXPECT_TRUE(world.weapon(4).haveWeapon);
}

TEST_F(InventorySwitchTest, TheGrenadeButtonThrowsWithTheOffHandAndBringsTheWeaponBack) {
    inventory->switchTime = 0.1f;
    inventory->grenadeWeapon = 4;
    world.weapon(4).ammo = 2;
    inventory->selectWeapon(1);
    world.frame();
    world.tap(Control::Grenade);
    world.frame();
    EXPECT_TRUE(inventory->offhandThrowActive);
    EXPECT_TRUE(inventory->grenadeDrawn);
    EXPECT_TRUE(active(4));  // no lowering first: the grenade comes up at once
    EXPECT_EQ(inventory->currentWeapon, 4);

    world.tap(Control::WeaponSwitch);  // ignored while the throw is under way
    world.run(0.5f);
    EXPECT_EQ(inventory->currentWeapon, 4);

    inventory->grenadeThrown = true;  // the grenade weapon's release
    world.run(inventory->offhandReturnDelay + 0.3f);
    EXPECT_EQ(inventory->currentWeapon, 1);
    EXPECT_FALSE(inventory->offhandThrowActive);
    EXPECT_FALSE(inventory->grenadeThrown);
    EXPECT_TRUE(world.weapon(1).isOffhandThrow);  // so it comes up faster
}

}  // namespace
}  // namespace kw
