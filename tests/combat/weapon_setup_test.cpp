// Creation and selection: configuration errors, derived settings, the ready pause and the draw cancel.

#include <gtest/gtest.h>

#include "mission/mission_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/enemy_ai/enemy_health.h"
#include "platform/kit/aim_pivot.h"
#include "platform/kit/effect_pool.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/ui/text.h"
#include "weapon_rig.h"

namespace kw::test {
namespace {

// Gives a pool whose valid indices run from 0 to entries - 1. The entries carry only a numbered
// name and a setup function that does nothing, since the tests here use the pool for its length.
EffectPool& addPool(WeaponRig& rig, int entries) {
    EffectPool& pool = rig.world.createObject("Pool").addComponent<EffectPool>();
    for (int i = 0; i < entries; ++i)
        pool.entries.push_back({"thing " + std::to_string(i), [](GameObject&) {}, 2});
    return pool;
}

// Each case breaks one link inside the configure step, so the fault is already there when the
// weapon gets created and selected. The error must name object, component and field, and the
// weapon must then stay switched off.
TEST(WeaponSetup, AMissingRequiredLinkIsReportedNamingTheWeaponAndTheField) {
    struct Case {
        const char* field;
        std::function<void(WeaponRig&)> breakIt;
    };
    const Case cases[] = {
        {"weaponMesh", [](WeaponRig& r) { r.weapon->weaponMesh = static_cast<GameObject*>(nullptr); }},
        {"autoFireAsource2", [](WeaponRig& r) { r.world.destroy(*r.kit.sources[2]); }},
        {"pivot",
         [](WeaponRig& r) {
             // Cleared before the object goes, so the status holds no reference to the pivot
             // destroyed on the next line.
             r.kit.status->pivot = nullptr;
             r.world.destroy(*r.kit.pivot);
         }},
        {"projectilePoolIndex",
         [](WeaponRig& r) {
             addPool(r, 2);
             // Two entries leave 0 and 1 as valid indices, so 5 lies past the end.
             r.weapon->projectilePoolIndex = 5;
         }},
        {"shellRBPoolIndex",
         [](WeaponRig& r) {
             addPool(r, 2);
             r.weapon->spawnShell = true;
             // Also past the end of a pool of two. The shell index is tried with spawnShell on,
             // unlike the projectile index above.
             r.weapon->shellRBPoolIndex = 3;
         }},
    };
    for (const Case& c : cases) {
        WeaponRig rig([&](WeaponRig& r) {
            // With bullets in the magazine, the lack of shots further down can't be put down to an
            // empty weapon.
            r.weapon->bulletsLeft = 30;
            c.breakIt(r);
        });
        const std::string expected =
            "object 'Gun', component 'WeaponBehavior', field '" + std::string(c.field) + "'";
        EXPECT_TRUE(Log::contains(expected)) << c.field << "\n" << logText();
        EXPECT_FALSE(rig.weapon->enabled()) << c.field;
        // The weapon stays inert rather than failing again every frame.
        Log::clear();
        // Half a second is about 30 frames, each a chance to fire, spend a bullet or log again.
        // The log was emptied just before, so a line found afterwards comes from these frames.
        EXPECT_TRUE(rig.holdFire(0.5f).empty()) << c.field;
        EXPECT_EQ(rig.weapon->bulletsLeft, 30) << c.field;
        EXPECT_TRUE(Log::lines().empty()) << c.field << "\n" << logText();
    }
}

// The numbers start outside their limits on purpose: 20 bullets per reload and 12 loaded against a
// magazine of 8, and 2000 in reserve against a maximum of 300. Each must come out cut to its
// limit.
TEST(WeaponSetup, DerivedSettingsAtCreation) {
    WeaponRig rig([](WeaponRig& r) {
        WeaponBehavior& w = *r.weapon;
        w.bulletsPerClip = 8;
        w.bulletsToReload = 20;  // more than a magazine: a whole-magazine reloader
        w.bulletsLeft = 12;
        w.ammo = 2000;
        w.maxAmmo = 300;
        w.PistolSprintAnim = true;
        w.bulletMask = LayerMask::everything();
        w.silentShots = true;
    });
    const WeaponBehavior& w = *rig.weapon;
    EXPECT_EQ(w.bulletsToReload, 8);
    EXPECT_FALSE(w.shellByShell());
    EXPECT_EQ(w.bulletsLeft, 8);
    EXPECT_EQ(w.ammo, 300);
    EXPECT_FLOAT_EQ(w.recoveryTimeAmt, 0.2f);
    // The bullet mask starts with every layer, so a layer absent here was taken out on the way.
    // The character layer in the next check shows that the rest of the mask was kept.
    EXPECT_FALSE(w.liquidMask.contains(WeaponBehavior::kWaterRayLayer));
    EXPECT_TRUE(w.liquidMask.contains(WeaponBehavior::kCharacterLayer));
    EXPECT_TRUE(w.initialSilentShots);
    EXPECT_FLOAT_EQ(w.firingPauseMinimumTime, w.fireRate) << "set at the selection";
}

// Setting up the mission controller inside the configure step puts its text in place before the
// weapon first shows its count. The magazine starts at 0, so the 12 seen afterwards can only come
// from the weapon's own set-up.
TEST(WeaponSetup, AMeleeWeaponHasAFullMagazineForGoodAndShowsItsSize) {
    Text* ammoText = nullptr;
    WeaponRig rig([&](WeaponRig& r) {
        // The mission controller only lends its ammunition text here; it is not woken.
        GameObject& missionObject = r.world.createObject("Mission");
        missionObject.setActive(false);
        GameManger& mission = missionObject.addComponent<GameManger>();
        ammoText = &r.world.createObject("Ammo", &missionObject).addComponent<Text>();
        mission.Ammo = ammoText;
        // This pointer is static and outlives the rig, so the last line of the test clears it. The
        // checks are EXPECTs, which carry on after a failure and so still reach that line.
        GameManger::instance = &mission;
        r.weapon->meleeSwingDelay = 0.3f;
        r.weapon->fireRate = 0.6f;  // slower than the wind-up, or each swing would replace the last
        r.weapon->bulletsPerClip = 12;
        r.weapon->bulletsLeft = 0;
    });
    EXPECT_EQ(rig.weapon->bulletsLeft, 12);
    EXPECT_EQ(ammoText->text(), "12");
    // The box is 1 m deep around z = 1.5, so its front face stands 1 m ahead of the camera, at eye
    // height.
    EnemyHealth& enemy = rig.addEnemy(Vec3(0.0f, 1.6f, 1.5f), Vec3(1.0f), 1000.0f);
    // With 0.6 s between swings and a 0.3 s wind-up, two seconds leave room for several complete
    // swings.
    rig.holdFire(2.0f);
    EXPECT_LT(enemy.health, 1000.0f) << "the swings land";
    EXPECT_EQ(rig.weapon->bulletsLeft, 12) << "a swing takes no bullet";
    GameManger::instance = nullptr;
}

TEST(WeaponSetup, TheReadyPauseRestartsOnlyOnASwitchAfterTheFirstTwoSeconds) {
    WeaponRig rig;
    WeaponBehavior& w = *rig.weapon;
    EXPECT_FLOAT_EQ(w.readyTimeAmt, 0.0f) << "a plain selection is no switch";

    // A switch plays the ready move and holds fire back for the ready time.
    rig.kit.inventory->switchTime = 0.0f;
    rig.kit.inventory->startSelectWeapon(0);
    EXPECT_FLOAT_EQ(w.readyTimeAmt, w.readyTime);
    EXPECT_TRUE(rig.weaponAnimator->getTrigger("Ready"));
    EXPECT_EQ(rig.source(1).oneShotsPlaying(), 1) << "the ready sound";
    const float selected = rig.world.time().time();
    const auto shots = rig.holdFire(1.0f);
    // An ASSERT, because the next lines read the first shot and would run off an empty list.
    ASSERT_FALSE(shots.empty());
    EXPECT_GT(shots[0].gameTime, selected + w.readyTime);
    // Two frames of slack, about 0.033 s, allow for the pause ending between frames and for the
    // shot coming on a later one.
    EXPECT_LE(shots[0].gameTime, selected + w.readyTime + 2 * WeaponRig::kDt);

    // Within the level's first 2 s the same switch restarts nothing.
    rig.releaseFire();
    // The first switch set this trigger; clearing it lets the check at the end speak for the
    // second switch alone.
    rig.weaponAnimator->resetTrigger("Ready");
    // Starts the level's first two seconds again, which by now had long passed.
    rig.world.clock().markLevelLoaded();
    // This value and the next are markers: a restarted pause would overwrite both, so finding them
    // unchanged proves that nothing restarted.
    w.startTime = -5.0f;
    w.readyTimeAmt = 0.25f;
    // The earlier ready sound must have ended by now, or the count after the second switch
    // couldn't tell an old sound from a new one.
    ASSERT_EQ(rig.source(1).oneShotsPlaying(), 0);
    rig.kit.inventory->startSelectWeapon(0);
    EXPECT_FLOAT_EQ(w.startTime, -5.0f);
    EXPECT_FLOAT_EQ(w.readyTimeAmt, 0.25f);
    EXPECT_FALSE(rig.weaponAnimator->getTrigger("Ready"));
    EXPECT_EQ(rig.source(1).oneShotsPlaying(), 0) << "no ready sound";
}

// Returning from a throw shortens the pause to 0.4 of the ready time, here 0.5 * 0.4 = 0.2 s,
// without sound or move. A switch made while a throw is out keeps the full 0.5 s and the sound,
// and drops only the move.
TEST(WeaponSetup, BackFromAnOffhandThrowTheWeaponIsReadySoonerAndQuietly) {
    struct Case {
        const char* name;
        bool backFromThrow;  ///< the inventory's return to this weapon after an off-hand throw
        bool throwActive;    ///< an off-hand throw is out
        float readyShare;    ///< of `readyTime`
        bool sound, readyMove;
    };
    const Case cases[] = {
        {"a switch", false, false, 1.0f, true, true},
        {"back from an off-hand throw", true, false, 0.4f, false, false},
        {"a switch while a throw is out", false, true, 1.0f, true, false},
    };
    for (const Case& c : cases) {
        WeaponRig rig([](WeaponRig& r) { r.weapon->readyTime = 0.5f; });
        WeaponBehavior& w = *rig.weapon;
        rig.kit.inventory->offhandThrowActive = c.throwActive;
        rig.kit.inventory->switchTime = 0.0f;
        rig.kit.inventory->startSelectWeapon(0, false, c.backFromThrow);
        // The flag must not survive the selection, or the next ordinary switch would get the
        // short, silent pause too.
        EXPECT_FALSE(w.isOffhandThrow) << c.name << ": used up";
        EXPECT_FLOAT_EQ(w.readyTimeAmt, 0.5f * c.readyShare) << c.name;
        EXPECT_EQ(rig.source(1).oneShotsPlaying(), c.sound ? 1 : 0) << c.name;
        EXPECT_EQ(rig.weaponAnimator->getTrigger("Ready"), c.readyMove) << c.name;
    }
}

// Without reload and reserve, the weapon is hidden only while nonReloadWeapon is off. With it on,
// the weapon stays in view, yet holding fire still yields no shot.
TEST(WeaponSetup, AWeaponWithoutReloadAndWithoutBulletsIsPutAway) {
    struct Case {
        bool nonReloadWeapon;
        bool hidden;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        WeaponRig rig([&](WeaponRig& r) {
            r.weapon->doReload = false;
            r.weapon->ammo = 0;
            r.weapon->nonReloadWeapon = c.nonReloadWeapon;
        });
        EXPECT_EQ(rig.kit.motion->hideWeapon, c.hidden) << c.nonReloadWeapon;
        EXPECT_TRUE(rig.holdFire(0.5f).empty()) << "nothing to fire";
    }
}

// The draw state is cleared for both weapon numbers; only the Neutral trigger depends on the
// number, being set for 3 and left alone for 0.
TEST(WeaponSetup, CancellingADrawReturnsToNeutralExceptOnTheFirstWeapon) {
    for (int number : {0, 3}) {
        WeaponRig rig([&](WeaponRig& r) { r.weapon->weaponNumber = number; });
        WeaponBehavior& w = *rig.weapon;
        w.fireOnReleaseState = w.pullAnimState = w.releaseAnimState = true;
        w.fireHoldTimer = 1.0f;
        w.fireHoldMult = 0.5f;
        w.CancelWeaponPull(true);
        EXPECT_FALSE(w.fireOnReleaseState || w.pullAnimState || w.releaseAnimState);
        EXPECT_FLOAT_EQ(w.fireHoldMult, 0.0f);
        EXPECT_EQ(rig.weaponAnimator->getTrigger("Neutral"), number != 0) << number;
    }
}

}  // namespace
}  // namespace kw::test
