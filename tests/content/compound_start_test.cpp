#include <gtest/gtest.h>

#include <string>

#include "compound_play.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/kit/ammo_readout.h"
#include "platform/kit/held_weapon.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/ui/text.h"
#include "progression/saved_state.h"

namespace kw {
namespace {

using test::CompoundPlay;

// A player who taps "SKIP" the moment the level shows must get the equipped gun, not whatever slot
// the scene was built with: the starting slot is picked when the level starts, not by the landing.
TEST(CompoundStart, SkippingTheLandingAtOnceHandsOverTheEquippedGunWithItsAmmunitionShowing) {
    struct Case {
        const char* what;
        int32_t equipped;  // -1: never equipped
        int slot;
        const char* gun;
        bool firstFrame;  ///< the level's first frame has run before the tap
    };
    const Case cases[] = {
        {"never equipped, tapped before the first frame", -1, 2, "Assault Rifle", false},
        {"the shotgun equipped, tapped before the first frame", 2, 4, "Pump Shotgun", false},
        {"the shotgun equipped, tapped in the first frames", 2, 4, "Pump Shotgun", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompoundPlay play(
            1,
            [&](SettingsStore& store) {
                if (c.equipped >= 0) store.setInt(keys::kEquipedWeapon, c.equipped);
            },
            c.firstFrame);
        ASSERT_TRUE(play.tap("SkipLanding"));
        play.frames(2);
        ASSERT_TRUE(play.tap("StartMission"));
        play.seconds(1.0f);  // the gun comes up

        WeaponInventory& inventory = *play.player().inventory;
        EXPECT_EQ(play.gm().currentWeapon, c.slot);
        EXPECT_EQ(inventory.currentWeapon, c.slot);
        EXPECT_EQ(inventory.firstWeapon, c.slot);
        const HeldWeapon* gun = play.player().currentWeapon();
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->gameObject().name, c.gun);
        EXPECT_TRUE(gun->haveWeapon);
        EXPECT_TRUE(gun->gameObject().activeInHierarchy());
        EXPECT_FALSE(Log::contains("to hand over")) << test::logText();

        const GameObject* readout = play.world.find("AmmoReadout");
        ASSERT_NE(readout, nullptr) << "the HUD shows the gun's ammunition";
        const std::string shown = readout->getComponent<AmmoReadout>()->text->text();
        EXPECT_EQ(shown, std::to_string(gun->bulletsLeft) + "/" + std::to_string(gun->ammo));
        EXPECT_GT(gun->bulletsLeft, 0);
    }
}

}  // namespace
}  // namespace kw
