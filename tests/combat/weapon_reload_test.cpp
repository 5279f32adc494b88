// Reloads: whole magazines and shell by shell, cut short by a sprint, and the camera moves they play.

#include <gtest/gtest.h>

#include <functional>

#include "platform/audio/audio_source.h"
#include "platform/kit/input_state.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"
#include "platform/kit/sight_aim.h"
#include "platform/kit/weapon_inventory.h"
#include "weapon_rig.h"

namespace kw::test {
namespace {

// The magazine has room for 25 more rounds but the reserve holds only 10, so it ends at 5 + 10 =
// 15 with nothing left over. The two waits add up to 1.8 s, just past the 1.75 s reload, and fire
// is held for the first 1.0 s of them.
TEST(WeaponReload, WholeMagazineRefillsFromWhatIsLeftInReserveAndCannotFireMeanwhile) {
    WeaponRig rig([](WeaponRig& r) {
        r.weapon->bulletsLeft = 5;
        r.weapon->bulletsPerClip = 30;
        r.weapon->bulletsToReload = 30;
        r.weapon->ammo = 10;
        r.weapon->reloadTime = 1.75f;
    });
    rig.kit.status->zoomed = true;
    rig.press(&InputState::reloadPressed);
    EXPECT_TRUE(rig.kit.sight->reloading);
    EXPECT_FALSE(rig.kit.status->zoomed) << "a reload leaves the sights";
    EXPECT_TRUE(rig.holdFire(1.0f).empty()) << "a magazine change cannot be fired through";
    EXPECT_EQ(rig.weapon->bulletsLeft, 5);
    rig.releaseFire();
    rig.stepSeconds(0.8f);
    EXPECT_FALSE(rig.kit.sight->reloading);
    EXPECT_EQ(rig.weapon->bulletsLeft, 15);
    EXPECT_EQ(rig.weapon->ammo, 0);
}

// The three rounds run out within the first half second and the reload starts on its own. The gap
// between the last shot before it and the first one after it must be longer than the 1 s reload.
TEST(WeaponReload, AnEmptyMagazineReloadsByItselfWhileFireIsStillHeld) {
    WeaponRig rig([](WeaponRig& r) {
        r.weapon->bulletsLeft = 3;
        r.weapon->ammo = 40;
        r.weapon->reloadTime = 1.0f;
    });
    // Fire stays held when this returns, so the second call below carries on with the same press.
    const auto first = rig.holdFire(0.5f);
    EXPECT_EQ(first.size(), 3u);
    EXPECT_TRUE(rig.kit.sight->reloading) << "started without letting go of fire";
    const auto after = rig.holdFire(1.5f);
    ASSERT_FALSE(after.empty()) << "and firing goes on once it is done";
    EXPECT_GT(after[0].gameTime - first.back().gameTime, 1.0f);
    // The reserve pays when the magazine is filled, not when a shot is fired: 40 - 30 = 10,
    // however many rounds have gone since.
    EXPECT_EQ(rig.weapon->ammo, 10);
}

// The magazine goes from 6 to 7 on the press and to 8 half a second later, taking 50 down to 48.
// The step that fills the magazine plays the closing move and ends the reload for the sights,
// while the routine itself runs one reload time longer.
TEST(WeaponReload, ShellByShellLoadsTheFirstShellAtOnceAndEachNextAfterTheReloadTime) {
    Animator* model = nullptr;
    WeaponRig rig([&](WeaponRig& r) {
        // The rig has no animator for the player model, so the test adds one to read the triggers
        // the weapon sets.
        model = &r.kit.player->addComponent<Animator>();
        r.weapon->PlayerModelAnim = model;
        r.weapon->bulletsToReload = 1;
        r.weapon->bulletsPerClip = 8;
        r.weapon->bulletsLeft = 6;
        r.weapon->ammo = 50;
        r.weapon->reloadTime = 0.5f;
    });
    rig.press(&InputState::reloadPressed);
    EXPECT_EQ(rig.weapon->bulletsLeft, 7) << "the first shell goes in at once";
    EXPECT_TRUE(model->getTrigger("ReloadSingle"));
    EXPECT_FALSE(model->getTrigger("ReloadLast"));
    EXPECT_TRUE(rig.kit.sight->reloading);

    // The two waits fall on either side of the 0.5 s step: 0.45 s is too early for the second
    // shell, 0.55 s is past it.
    rig.stepSeconds(0.45f);
    EXPECT_EQ(rig.weapon->bulletsLeft, 7);
    rig.stepSeconds(0.1f);
    EXPECT_EQ(rig.weapon->bulletsLeft, 8);
    EXPECT_EQ(rig.weapon->ammo, 48);
    EXPECT_TRUE(model->getTrigger("ReloadLast")) << "the second shell is the last step";
    EXPECT_FALSE(rig.kit.sight->reloading) << "the last step lets the sights go";

    // The chain finds the magazine full one reload time later and ends without loading more.
    rig.stepSeconds(0.6f);
    EXPECT_EQ(rig.weapon->bulletsLeft, 8);
    EXPECT_EQ(rig.weapon->ammo, 48);
    EXPECT_EQ(rig.weapon->bulletsReloaded, 0);
    EXPECT_FALSE(rig.weapon->isRoutineRunning(WeaponBehavior::kReloadRoutine));
}

// Two shells go in on the press and two more after 0.3 s, so the count goes 4, 6, 8. Fire is then
// held until a reload time has passed since that second step, and the shot ends the reload
// although the magazine of 12 is not full.
TEST(WeaponReload, AShellByShellReloadCanBeFiredThroughAndForgetsItsProgress) {
    WeaponRig rig([](WeaponRig& r) {
        r.weapon->bulletsToReload = 2;
        r.weapon->bulletsPerClip = 12;
        r.weapon->bulletsLeft = 4;
        r.weapon->ammo = 50;
        r.weapon->reloadTime = 0.3f;
    });
    rig.press(&InputState::reloadPressed);
    rig.stepSeconds(0.35f);
    ASSERT_EQ(rig.weapon->bulletsLeft, 8);
    EXPECT_TRUE(rig.kit.sight->reloading);
    const auto shots = rig.holdFire(0.35f);
    ASSERT_FALSE(shots.empty()) << "enough shells and a reload time since the last one";
    EXPECT_FALSE(rig.kit.sight->reloading);
    EXPECT_EQ(rig.weapon->bulletsReloaded, 0);
    // The start time goes back to a negative value, which the running game clock does not reach,
    // so it cannot pass for a reload begun during play.
    EXPECT_EQ(rig.weapon->reloadStartTime, -16.0f);
}

// Two steps of two shells make four rounds the least that can be fired through. Starting with 2,
// the first step reaches 4 and the shot may come after 0.31 s; starting with 1, it reaches only 3
// and the trigger does nothing in the time tested.
TEST(WeaponReload, AShellByShellReloadIsFiredThroughOnlyWithTwoStepsInAndAReloadTimeSinceTheLast) {
    struct Case {
        const char* name;
        int bulletsLeft;  ///< before the reload; its first step adds 2
        bool fires;
    };
    const Case cases[] = {{"two steps' worth in the magazine", 2, true}, {"fewer", 1, false}};
    for (const Case& c : cases) {
        WeaponRig rig([&](WeaponRig& r) {
            r.weapon->bulletsToReload = 2;
            r.weapon->bulletsPerClip = 12;
            r.weapon->bulletsLeft = c.bulletsLeft;
            r.weapon->ammo = 50;
            r.weapon->reloadTime = 0.31f;  // not a whole number of frames
        });
        rig.press(&InputState::reloadPressed);
        ASSERT_EQ(rig.weapon->bulletsLeft, c.bulletsLeft + 2) << c.name;
        // The first step has just been made, so this is its time, from which the wait for the shot
        // is measured.
        const float stepped = rig.weapon->reloadEndTime;
        // Held past one reload time, but not two: the second step makes the magazine big enough only
        // as its own reload time begins.
        const auto shots = rig.holdFire(0.45f);
        EXPECT_EQ(!shots.empty(), c.fires) << c.name;
        // The row that must not fire has no shot to time.
        if (shots.empty()) continue;
        EXPECT_GT(shots[0].gameTime, stepped + 0.31f) << c.name << ": not within a reload time of the step";
        EXPECT_LE(shots[0].gameTime, stepped + 0.31f + 2 * WeaponRig::kDt) << c.name;
    }
}

// Both sounds share one source, the reload as its clip and the ready sound as a one-shot. The shot
// has to stop the first and leave the second alone, which is why the two are checked by separate
// calls.
TEST(WeaponReload, AShotThroughAReloadEndsItsSoundButLetsTheReadySoundRingOut) {
    WeaponRig rig([](WeaponRig& r) {
        // Five seconds outlast the whole test, so a sound that is silent at the end was stopped
        // and did not simply run out.
        r.weapon->readySnd = synth::tone("long ready", 500.0f, 5.0f);
        r.weapon->reloadSnd = synth::tone("long reload", 300.0f, 5.0f);
        r.weapon->bulletsToReload = 1;
        r.weapon->bulletsPerClip = 12;
        r.weapon->bulletsLeft = 6;
        // Not a whole number of frames: the frame past it comes before the next shell goes in.
        r.weapon->reloadTime = 0.31f;
    });
    AudioSource& other = rig.source(1);
    // The weapon is selected again, with no switch time, to start the long ready sound; the wait
    // after it lets the weapon become ready to reload and fire.
    rig.kit.inventory->switchTime = 0.0f;
    rig.kit.inventory->startSelectWeapon(0);
    rig.stepSeconds(0.7f);
    // The first shell goes in at once; the shot comes a reload time later, before the second.
    rig.press(&InputState::reloadPressed);
    ASSERT_TRUE(other.isPlaying()) << "the shell's sound";
    ASSERT_EQ(other.oneShotsPlaying(), 1) << "the ready sound";
    ASSERT_FALSE(rig.holdFire(0.4f).empty()) << "fired through the reload";
    EXPECT_EQ(rig.weapon->bulletsReloaded, 0) << "the shot ended the reload";
    EXPECT_FALSE(other.isPlaying()) << "the reload is over, and so is its sound";
    EXPECT_EQ(other.oneShotsPlaying(), 1) << "the ready sound plays to its end";
}

// At 0.7 of the reload the sprint still grants the full magazine, 30 rounds out of 100, leaving
// 70. At 0.3 it grants nothing and the reserve keeps its 100.
TEST(WeaponReload, ASprintPastHalfWayCompletesTheMagazineAndBeforeHalfWayKeepsTheBullets) {
    struct Case {
        float sprintAfter;  ///< share of the reload time
        int bulletsLeft, ammo;
    };
    for (const Case c : {Case{0.7f, 30, 70}, Case{0.3f, 0, 100}}) {
        WeaponRig rig([](WeaponRig& r) {
            r.weapon->bulletsLeft = 0;
            r.weapon->bulletsPerClip = r.weapon->bulletsToReload = 30;
            r.weapon->ammo = 100;
            r.weapon->reloadTime = 2.0f;
        });
        // An empty magazine reloads by itself.
        ASSERT_TRUE(rig.kit.sight->reloading);
        // The reload began while the rig was being built, so the time already spent on it is taken
        // off the wait. For a share of 0.7 the sprint then starts 1.4 s after the reload did,
        // whenever that was.
        const float into = rig.world.time().time() - rig.weapon->reloadStartTime;
        rig.stepSeconds(c.sprintAfter * 2.0f - into);
        PlayerMotion& motion = *rig.kit.motion;
        motion.sprintActive = true;
        motion.moving = true;
        rig.step(1);
        EXPECT_FALSE(rig.kit.sight->reloading) << c.sprintAfter;
        EXPECT_EQ(rig.weapon->bulletsLeft, c.bulletsLeft) << c.sprintAfter;
        EXPECT_EQ(rig.weapon->ammo, c.ammo) << c.sprintAfter;
        // Nothing arrives later either: the reload is gone.
        rig.stepSeconds(2.0f);
        EXPECT_EQ(rig.weapon->bulletsLeft, c.bulletsLeft) << c.sprintAfter;
    }
}

// Each row interrupts the same reload a quarter of the way in, before the point where a sprint
// would complete it. A cut must show everywhere at once: sights free, sound stopped, both models
// sent back and the reserve still at 100. Otherwise the magazine goes from 10 to 30 and the
// reserve drops to 80.
TEST(WeaponReload, WhatCutsAMagazineChangeShort) {
    struct Case {
        const char* name;
        std::function<void(WeaponRig&)> set;
        bool cut;
    };
    const auto sprint = [](WeaponRig& r) {
        r.kit.motion->sprintActive = true;
        r.kit.motion->moving = true;
    };
    const Case cases[] = {
        {"a sprint", sprint, true},
        {"a sprint with fire held",
         [&](WeaponRig& r) {
             sprint(r);
             r.kit.input->fireHeld = true;
         },
         false},
        {"a sprint that reloads on the run",
         [&](WeaponRig& r) {
             sprint(r);
             r.kit.motion->sprintReload = true;
         },
         false},
        {"a cancelled sprint",
         [&](WeaponRig& r) {
             sprint(r);
             r.kit.motion->sprintCancel = true;
         },
         false},
        {"the weapon put away", [](WeaponRig& r) { r.kit.motion->hideWeapon = true; }, true},
    };
    for (const Case& c : cases) {
        WeaponRig rig([](WeaponRig& r) {
            r.weapon->bulletsLeft = 10;
            r.weapon->bulletsPerClip = r.weapon->bulletsToReload = 30;
            r.weapon->ammo = 100;
            r.weapon->reloadTime = 2.0f;
            r.weapon->reloadSnd = synth::tone("long reload", 300.0f, 5.0f);
        });
        rig.press(&InputState::reloadPressed);
        ASSERT_TRUE(rig.kit.sight->reloading) << c.name;
        ASSERT_TRUE(rig.source(1).isPlaying()) << c.name << ": the reload sound";
        rig.stepSeconds(0.5f);  // a quarter of the way
        // Starting the reload has set this trigger already. Clearing it lets the check below see
        // whether the interruption sets it again.
        rig.weaponAnimator->resetTrigger("Reload");
        c.set(rig);
        rig.step(1);
        EXPECT_EQ(!rig.kit.sight->reloading, c.cut) << c.name;
        EXPECT_EQ(!rig.source(1).isPlaying(), c.cut) << c.name << ": the reload sound";
        EXPECT_EQ(rig.weaponAnimator->getTrigger("Reload"), c.cut) << c.name << ": the model goes back";
        EXPECT_EQ(rig.cameraAnimator->getTrigger("CamIdle"), c.cut) << c.name;
        // With the half second before, this passes the 2 s reload time, so a reload that was not
        // cut has finished.
        rig.stepSeconds(2.0f);
        EXPECT_EQ(rig.weapon->ammo, c.cut ? 100 : 80) << c.name << ": the magazine was changed";
    }
}

// The switch and the ready time run side by side from the selection, so the longer one decides:
// 0.6 s in the first row, 0.4 s in the second.
TEST(WeaponReload, AnEmptyMagazineReloadsByItselfOnceTheWeaponIsUpAndReady) {
    struct Case {
        float switchTime, readyTime;
        float waits;  ///< from the selection to the reload
    };
    for (const Case c : {Case{0.0f, 0.6f, 0.6f}, Case{0.4f, 0.1f, 0.4f}}) {
        WeaponRig rig([&](WeaponRig& r) {
            r.weapon->readyTime = c.readyTime;
            r.weapon->ammo = 50;
        });
        // Emptied only now, because an empty magazine would have started its reload while the rig
        // was being built.
        rig.weapon->bulletsLeft = 0;
        rig.kit.inventory->switchTime = c.switchTime;
        rig.kit.inventory->startSelectWeapon(0);
        const float selected = rig.world.time().time();
        ASSERT_FLOAT_EQ(rig.weapon->startTime, selected) << "a switch";
        // A negative time means no reload has been seen yet. The loop gives up 2 s after the
        // selection, and the check after it then fails instead of the test hanging.
        float reloaded = -1.0f;
        while (reloaded < 0.0f && rig.world.time().time() < selected + 2.0f) {
            rig.step(1);
            if (rig.kit.sight->reloading) reloaded = rig.world.time().time();
        }
        ASSERT_GT(reloaded, 0.0f) << c.switchTime;
        EXPECT_GT(reloaded - selected, c.waits) << c.switchTime;
        // Two frames of slack cover the frame on which the wait runs out and the one on which the
        // reload is noticed.
        EXPECT_LE(reloaded - selected, c.waits + 2 * WeaponRig::kDt) << c.switchTime;
    }
}

TEST(WeaponReload, NothingHappensInTheLevelsFirstTwoSeconds) {
    WeaponRig rig([](WeaponRig& r) {
        r.weapon->bulletsLeft = 10;
        r.weapon->ammo = 50;
    });
    // The rig has already run past those two seconds while it was built, so marking the level as
    // loaded starts them again.
    rig.world.clock().markLevelLoaded();
    rig.press(&InputState::reloadPressed);
    rig.stepSeconds(2.0f);
    EXPECT_EQ(rig.weapon->bulletsLeft, 10);
    EXPECT_EQ(rig.weapon->ammo, 50);
}

// The pistol flag goes before the weapon number: number 6 plays the AK47 move without it and the
// pistol move with it. Every row builds a new rig, so no trigger is left over from the row before.
TEST(WeaponReload, TheCameraMoveFollowsTheWeapon) {
    struct Case {
        int weaponNumber;
        bool pistol;
        const char* move;
    };
    const Case cases[] = {{6, false, "CamReloadAK47"}, {5, false, "CamReloadAK47"},
                          {7, false, "CamReloadAK47"}, {4, false, "CamReloadMP5"},
                          {8, false, "CamReloadMP5"},  {6, true, "CamReloadPistol"},
                          {2, true, "CamReloadPistol"}};
    for (const Case& c : cases) {
        WeaponRig rig([&](WeaponRig& r) {
            r.weapon->weaponNumber = c.weaponNumber;
            r.weapon->PistolSprintAnim = c.pistol;
            r.weapon->bulletsLeft = 10;
        });
        rig.press(&InputState::reloadPressed);
        // All three triggers are read, so a second move set along with the right one fails too.
        for (const char* move : {"CamReloadAK47", "CamReloadMP5", "CamReloadPistol"})
            EXPECT_EQ(rig.cameraAnimator->getTrigger(move), std::string(move) == c.move)
                << "weapon " << c.weaponNumber << (c.pistol ? " (pistol)" : "") << ": " << move;
    }
}

}  // namespace
}  // namespace kw::test
