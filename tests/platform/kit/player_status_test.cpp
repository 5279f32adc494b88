/*
 * Covers PlayerStatus and WeaponInventory on a small rig built by hand, without the full kit
 * world. The fixture links status, motion and inventory, and the tests then call the status
 * directly and step the clock where time matters. Handlers append to a shared event list, which
 * lets a test check order as well as count. The inventory tests at the end need no player and make
 * their own worlds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/field_weapon.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"
#include "platform/kit/weapon_inventory.h"
#include "support/test_world.h"

namespace kw {
namespace {

/// The player rig as the scenes build it: status and motion on the root, the inventory on a weapon
/// holder under a camera object, two weapon slots.
class PlayerStatusTest : public ::testing::Test {
  protected:
    // The hold covers the whole build because the status is added before the inventory exists. The
    // links are expected to be in place when SetUp returns, with no step needed.
    void SetUp() override {
        World::LifecycleHold hold(world);
        GameObject& root = world.createObject("Player");
        motion = &root.addComponent<PlayerMotion>();
        status = &root.addComponent<PlayerStatus>();
        GameObject& view = world.createObject("View", &root);
        inventory = &world.createObject("WeaponHolder", &view).addComponent<WeaponInventory>();
        for (const char* name : {"Hands", "Rifle"})
            inventory->weaponOrder.push_back(&world.createObject(name, &inventory->gameObject()));
    }
    // These events are static and outlive a test, while the handlers capture the fixture by
    // reference. Left in place, they would run in a later test against a destroyed object.
    void TearDown() override {
        PlayerStatus::afterStart.clear();
        PlayerStatus::damaged.clear();
        PlayerStatus::died.clear();
        PlayerStatus::pickedUpGun.clear();
    }

    test::TestWorld world;
    PlayerMotion* motion = nullptr;
    PlayerStatus* status = nullptr;
    WeaponInventory* inventory = nullptr;
    std::vector<std::string> events;
};

TEST_F(PlayerStatusTest, FindsItsPartsAndRegistersAsThePlayer) {
    EXPECT_EQ(PlayerStatus::player.get(), status);
    EXPECT_EQ(status->motion.get(), motion);
    EXPECT_EQ(status->inventory.get(), inventory);
    EXPECT_EQ(&inventory->parentObject(), world.find("View"));
}

TEST_F(PlayerStatusTest, DiesOnceAfterItsOwnHandlingAndIgnoresDamageWhileDead) {
    PlayerStatus::damaged.add(
        [&](PlayerStatus& p) { events.push_back("damaged " + std::to_string(int(p.hitPoints))); });
    PlayerStatus::died.add([&](PlayerStatus&) {
        events.push_back(std::string("died moving=") + (motion->canMove ? "yes" : "no"));
    });
    world.step(1, 0.02f);
    // From 100 points the blows leave 40, then -10: the total is not clamped at zero. The third
    // blow comes after death and must add no event.
    status->ApplyDamage(60.0f);
    status->ApplyDamage(50.0f);
    status->ApplyDamage(50.0f);
    // The death handler reads canMove as false, so the status has to stop the motion before it
    // tells its listeners.
    EXPECT_EQ(events, (std::vector<std::string>{"damaged 40", "damaged -10", "died moving=no"}));
    EXPECT_TRUE(status->dead());

    status->restoreLife(200.0f);  // a revive: the next killing blow is a new death
    EXPECT_TRUE(motion->canMove);
    // 250 exceeds the 200 restored, so this one blow kills. It adds a "damaged" and a "died" entry
    // to the three already logged, which makes five.
    status->TakeEnemyDamage(250.0f, Vec3(0.0f));
    EXPECT_EQ(events.back(), "died moving=no");
    EXPECT_EQ(events.size(), 5u);
}

TEST_F(PlayerStatusTest, SlowMotionEasesTheClockDownAndBackAndWaitsWhileItIsFrozen) {
    world.step(1, 0.02f);
    status->slowMotionSpeed = 0.5f;
    status->slowMotionEaseRate = 5.0f;  // clock speed per real second
    status->startSlowMotion(1.0f);
    // Five steps of 0.02 s at a rate of 5 take 0.5 off the normal speed of 1. The easing must use
    // real time, or it would slow down along with the clock it controls.
    world.step(5, 0.02f);  // 0.1 real seconds: down by 0.5
    EXPECT_NEAR(world.time().timeScale(), 0.5f, 1e-4f);

    world.clock().setTimeScale(0.0f);  // paused: slow motion must not wake the level up
    world.step(10, 0.02f);
    EXPECT_EQ(world.time().timeScale(), 0.0f);

    world.clock().setTimeScale(0.5f);
    // 60 steps are 1.2 real seconds but only about 0.6 s on a clock at half speed. The one-second
    // slow motion therefore has to be measured in real time to be over here.
    world.step(60, 0.02f);  // past the end: eased back to normal
    EXPECT_EQ(world.time().timeScale(), 1.0f);
    EXPECT_FALSE(status->slowMotionActive());
}

TEST_F(PlayerStatusTest, PickUpGunTakesTheRememberedWeaponOnly) {
    std::vector<int> pickedSlots;
    inventory->weaponPickedUp.add([&](WeaponInventory&, int slot) { pickedSlots.push_back(slot); });
    PlayerStatus::pickedUpGun.add([&](PlayerStatus&) { events.push_back("picked up"); });
    FieldWeapon& lying = world.spawn<FieldWeapon>("RifleOnTheGround");
    lying.weaponNumber = 1;
    world.step(1, 0.02f);

    // With no weapon remembered the call must leave quietly: no slot is reported and no pickup
    // event is sent.
    status->PickUpGun();  // nothing remembered
    EXPECT_TRUE(pickedSlots.empty());
    EXPECT_TRUE(events.empty());

    status->usableFieldWeapon = &lying;
    status->PickUpGun();
    world.step(1, 0.02f);
    // The slot comes from the weapon's weaponNumber, which is also its index in weaponOrder: 1
    // selects "Rifle" and switches "Hands" off.
    EXPECT_EQ(pickedSlots, (std::vector<int>{1}));
    EXPECT_EQ(events, (std::vector<std::string>{"picked up"}));
    EXPECT_EQ(inventory->currentWeapon, 1);
    EXPECT_TRUE(inventory->weaponOrder[1]->activeSelf());
    EXPECT_FALSE(inventory->weaponOrder[0]->activeSelf());
    EXPECT_EQ(world.find("RifleOnTheGround"), nullptr);
    // The remembered weapon has left the world, so the reference must read as empty and not point
    // at a destroyed object.
    EXPECT_FALSE(status->usableFieldWeapon);
}

// The first slot is the stored number plus 3, with 3 as the floor: 2 gives 5, and -7 would give -4
// but is raised to 3. With nothing stored the result is 4, as if 1 had been saved, so a missing
// value differs from a stored 0.
TEST(WeaponInventoryTest, StartsWithTheEquippedWeaponThreeSlotsOnAndNeverBelowThree) {
    struct Case {
        const char* what;
        bool stored;
        int equipped;
        int firstSlot;
    };
    const Case cases[] = {
        {"never equipped", false, 0, 4},
        {"weapon 0", true, 0, 3},
        {"weapon 2", true, 2, 5},
        {"a damaged negative number", true, -7, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestWorld world;
        // Written before the inventory is spawned, so the value is there whenever the inventory
        // reads it. The new world for each case keeps one stored number from reaching the next.
        if (c.stored) world.settings().setInt(WeaponInventory::kEquippedWeaponKey, c.equipped);
        WeaponInventory& inventory = world.spawn<WeaponInventory>();
        world.step(1, 0.02f);
        EXPECT_EQ(inventory.firstWeapon, c.firstSlot);
    }
}

TEST(WeaponInventoryTest, SelectingASlotThatIsNotThereIsReportedAndChangesNothing) {
    test::TestWorld world;
    WeaponInventory& inventory = world.spawn<WeaponInventory>();
    inventory.weaponOrder.push_back(&world.createObject("Knife"));
    inventory.selectWeapon(0);
    // One slot exists, so 5 lies past the end and -1 before the start. Both must be refused before
    // they are used as an index, leaving slot 0 selected and active.
    inventory.selectWeapon(5);
    inventory.selectWeapon(-1);
    EXPECT_EQ(inventory.currentWeapon, 0);
    EXPECT_TRUE(inventory.weaponOrder[0]->activeSelf());
    EXPECT_TRUE(Log::contains("no weapon in slot 5"));
}

}  // namespace
}  // namespace kw
