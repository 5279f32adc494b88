// When the weapon may shoot: the sprint state and what keeps the weapon up, the hidden and climbing
// states, the fire-mode button's gates and what a mode changes, and bursts cut short.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/audio/audio_source.h"
#include "platform/kit/input_state.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"
#include "platform/kit/sight_aim.h"
#include "platform/kit/weapon_inventory.h"
#include "weapon_rig.h"

namespace kw::test {
namespace {

using Setter = std::function<void(WeaponRig&)>;

// Both flags are needed for a sprint in these tests. The rig's movement parts are switched off, so
// the flags hold until a test changes them.
void sprint(WeaponRig& r) {
    r.kit.motion->sprintActive = true;
    r.kit.motion->moving = true;
}

// Lying down alone doesn't lower the weapon, as the case of lying still shows; the sideways input
// and the moving flag make it a crawl.
void crawl(WeaponRig& r) {
    r.kit.motion->prone = true;
    r.kit.motion->inputX = 1.0f;
    r.kit.motion->moving = true;
}

// Each case sets the player's flags, lets three frames pass and reads the result. Despite its
// name, sprintState is expected to be true exactly when the weapon may shoot, so read it as "the
// weapon is up".
TEST(WeaponStates, SprintingOrCrawlingLowersTheWeaponUnlessSomethingKeepsItUp) {
    struct Case {
        const char* name;
        Setter set;
        bool reloading;  ///< a reload is under way (started before)
        bool canShoot;
    };
    const Case cases[] = {
        {"sprinting", sprint, false, false},
        {"sprinting crouched",
         [](WeaponRig& r) {
             sprint(r);
             // The sprint flags stay on, so it is the crouch alone that keeps the weapon up.
             r.kit.motion->crouched = true;
         },
         false, true},
        {"a cancelled sprint",
         [](WeaponRig& r) {
             sprint(r);
             r.kit.motion->sprintCancel = true;
         },
         false, true},
        {"sprinting through the air after a jump",
         [](WeaponRig& r) {
             sprint(r);
             r.kit.motion->grounded = false;
             r.kit.motion->jumping = true;
         },
         false, true},
        {"sprinting off a ledge, falling",
         [](WeaponRig& r) {
             sprint(r);
             r.kit.motion->grounded = false;
             // No jump this time: a fall is told by the distance fallen while off the ground.
             r.kit.motion->fallingDistance = 1.0f;
         },
         false, true},
        {"forward-only sprint, moving sideways",
         [](WeaponRig& r) {
             sprint(r);
             r.kit.motion->sprintForwardOnly = true;
             // Sideways input without any forward input, so a forward-only sprint doesn't count.
             // The next case changes just the direction, and the weapon goes down.
             r.kit.motion->inputX = 1.0f;
         },
         false, true},
        {"forward-only sprint, moving forward",
         [](WeaponRig& r) {
             sprint(r);
             r.kit.motion->sprintForwardOnly = true;
             r.kit.motion->inputY = 1.0f;
         },
         false, false},
        {"crawling", crawl, false, false},
        {"lying still", [](WeaponRig& r) { r.kit.motion->prone = true; }, false, true},
        {"crawling while reloading", crawl, true, true},
        {"crawling while reloading on the move",
         [](WeaponRig& r) {
             crawl(r);
             // A reload normally keeps the weapon up during a crawl; with this flag it no longer
             // does, though the reload itself carries on.
             r.kit.motion->sprintReload = true;
         },
         true, false},
    };
    for (const Case& c : cases) {
        WeaponRig rig([](WeaponRig& r) {
            r.weapon->bulletsLeft = 10;
            // Three seconds far outlast the frames stepped below, so the reload is still under way
            // when it is checked. Ten bullets leave room in the magazine for it.
            r.weapon->reloadTime = 3.0f;
        });
        if (c.reloading) {
            rig.press(&InputState::reloadPressed);
            ASSERT_TRUE(rig.kit.sight->reloading) << c.name;
        }
        // The posture comes after the reload has begun, so the case is about a running reload and
        // not about starting one.
        c.set(rig);
        rig.step(3);
        EXPECT_EQ(rig.weapon->canShoot, c.canShoot) << c.name;
        EXPECT_EQ(rig.weapon->sprintState, c.canShoot) << c.name;
        EXPECT_EQ(rig.kit.sight->reloading, c.reloading) << c.name << ": the reload goes on";
    }
}

// Hiding the weapon calls off a draw and the throw flags in all three cases, but only a climb
// takes away the right to shoot. The climb also shifts the sights, by -0.4 for a gun and -1.4 for
// a blade.
TEST(WeaponStates, APutAwayWeaponCancelsItsDrawAndALadderLowersIt) {
    struct Case {
        const char* name;
        bool climbing, melee;
        bool canShoot;
        float climbOffset;
    };
    const Case cases[] = {
        {"put away", false, false, true, 0.0f},
        {"lowered for a climb", true, false, false, -0.4f},
        {"a blade lowered for a climb", true, true, false, -1.4f},
    };
    for (const Case& c : cases) {
        WeaponRig rig([&](WeaponRig& r) {
            // A swing delay above zero is what turns the rig's weapon into a blade.
            if (c.melee) r.weapon->meleeSwingDelay = 0.3f;
        });
        WeaponBehavior& w = *rig.weapon;
        WeaponInventory& inventory = *rig.kit.inventory;
        w.fireOnReleaseState = true;
        w.fireHoldMult = 0.5f;
        // All three are set so that the single frame below has to clear each of them.
        inventory.grenadeDrawn = inventory.offhandThrowActive = inventory.grenadeThrown = true;
        rig.kit.motion->hideWeapon = true;
        rig.kit.motion->lowerGunForClimb = c.climbing;
        rig.step(1);
        EXPECT_TRUE(w.hideAnimState) << c.name;
        EXPECT_FALSE(w.fireOnReleaseState) << c.name << ": the draw is called off";
        EXPECT_FLOAT_EQ(w.fireHoldMult, 0.0f) << c.name;
        EXPECT_FALSE(inventory.grenadeDrawn || inventory.offhandThrowActive || inventory.grenadeThrown)
            << c.name;
        // True for a weapon that is merely put away: hiding alone leaves canShoot and sprintState
        // as they were.
        EXPECT_EQ(w.canShoot, c.canShoot) << c.name;
        EXPECT_EQ(w.sprintState, c.canShoot) << c.name;
        EXPECT_FLOAT_EQ(rig.kit.sight->climbOffset, c.climbOffset) << c.name;

        rig.kit.motion->hideWeapon = false;
        rig.kit.motion->lowerGunForClimb = false;
        // One frame is enough to bring everything back; nothing has to be selected again.
        rig.step(1);
        EXPECT_FALSE(w.hideAnimState) << c.name;
        EXPECT_TRUE(w.canShoot) << c.name;
        EXPECT_FLOAT_EQ(rig.kit.sight->climbOffset, 0.0f) << c.name;
    }
}

// Each case presses the button while blocked and expects no effect at all, then lifts the block
// and presses again. The second press shows that the block, and not the set-up, stopped the first.
TEST(WeaponStates, TheFireModeButtonWaitsForAWeaponThatIsUpAndNotReloading) {
    struct Case {
        const char* name;
        Setter block, unblock;  ///< `unblock` empty: the block passes with time
    };
    const Case cases[] = {
        {"lowered by a sprint", sprint, [](WeaponRig& r) { r.kit.motion->sprintActive = false; }},
        {"reloading", [](WeaponRig& r) { r.kit.sight->reloading = true; },
         [](WeaponRig& r) { r.kit.sight->reloading = false; }},
        {"still coming up",
         [](WeaponRig& r) {
             // The selection restarted the pose's move half a second ago: not yet past 0.65 of it.
             auto controller = std::make_shared<AnimatorController>("Rifle pose");
             // The pose lasts one second, so half a second after the selection it stands at 0.5,
             // short of the 0.65 it has to pass.
             controller->addState("Draw", 1.0f);
             r.poseAnimator->controller = controller;
             r.kit.inventory->selectWeapon(0);
             r.stepSeconds(0.5f);
         },
         {}},
    };
    for (const Case& c : cases) {
        WeaponRig rig([](WeaponRig& r) {
            r.weapon->fireModeSelectable = true;
            // A long click is still playing when the sounds are counted, so a missing one can't be
            // mistaken for one already over.
            r.weapon->noammoSnd = synth::tone("long click", 2000.0f, 5.0f);
        });
        WeaponBehavior& w = *rig.weapon;
        c.block(rig);
        // Set by hand as a marker, because an accepted press would reset it.
        w.burstState = true;
        rig.press(&InputState::fireModePressed);
        rig.step(1);
        EXPECT_FALSE(w.semiAuto) << c.name;
        EXPECT_TRUE(w.burstState) << c.name << ": not even a running burst is reset";
        EXPECT_EQ(rig.source(1).oneShotsPlaying(), 0) << c.name << ": no click";

        if (c.unblock) c.unblock(rig);
        // For the weapon still coming up, this wait is the cure: about 0.5 s plus two frames plus
        // 0.2 s makes 0.73, past 0.65.
        rig.stepSeconds(0.2f);
        rig.press(&InputState::fireModePressed);
        // The mode started as automatic, so a single accepted press must leave it on single shots.
        EXPECT_TRUE(w.semiAuto) << c.name;
        EXPECT_EQ(rig.source(1).oneShotsPlaying(), 1) << c.name;
    }
}

// One pellet fades at 6.5 in automatic and 3.5 in single fire, while eight pellets fade at 2.0 in
// both. A lower rate leaves the flash visible for longer.
TEST(WeaponStates, TheFlashFadesByTheModeChosenButAShotgunsAlwaysSlowly) {
    struct Case {
        int pellets;
        float automatic, single;  ///< fade rates
    };
    for (const Case c : {Case{1, 6.5f, 3.5f}, Case{8, 2.0f, 2.0f}}) {
        WeaponRig rig([&](WeaponRig& r) {
            r.weapon->fireModeSelectable = true;
            r.weapon->projectileCount = c.pellets;
        });
        WeaponBehavior& w = *rig.weapon;
        ASSERT_FALSE(w.semiAuto);
        EXPECT_FLOAT_EQ(w.muzzleFlashReduction, c.automatic) << c.pellets;
        // Goes there, back and there again, so the rate must follow every change and not just the
        // first.
        for (bool single : {true, false, true}) {
            rig.press(&InputState::fireModePressed);
            rig.step(1);
            ASSERT_EQ(w.semiAuto, single) << c.pellets;
            EXPECT_FLOAT_EQ(w.muzzleFlashReduction, single ? c.single : c.automatic)
                << c.pellets << (single ? ", single" : ", automatic");
        }
    }
}

// One press fires the first of three shots, then a block lasts two frames, about 0.033 s. That is
// shorter than the 0.097 s between shots, so the block falls before the second one is due.
TEST(WeaponStates, ABurstCutShortByAnythingThatStopsTheWeaponIsOver) {
    struct Case {
        const char* name;
        Setter block, unblock;
    };
    const Setter nothing = [](WeaponRig&) {};
    const Case cases[] = {
        {"a sprint", sprint, [](WeaponRig& r) { r.kit.motion->sprintActive = false; }},
        {"a reload", [](WeaponRig& r) { r.kit.sight->reloading = true; },
         [](WeaponRig& r) { r.kit.sight->reloading = false; }},
        {"a weapon change", [](WeaponRig& r) { r.kit.inventory->switching = true; },
         [](WeaponRig& r) { r.kit.inventory->switching = false; }},
        {"the pause after a selection",
         [](WeaponRig& r) {
             // A pause of 0.1 s that starts now is about six frames, so it covers the two blocked
             // frames and then ends by itself. That is why this case has nothing to unblock.
             r.weapon->startTime = r.world.time().time();
             r.weapon->readyTimeAmt = 0.1f;
         },
         nothing},
    };
    for (const Case& c : cases) {
        WeaponRig rig([](WeaponRig& r) {
            r.weapon->burstFire = true;
            r.weapon->burstShots = 3;
            r.weapon->fireRate = 0.097f;
        });
        WeaponBehavior& w = *rig.weapon;
        // Fire is held for a single frame; the other two shots would have to come from the burst
        // itself, after the release.
        ASSERT_EQ(rig.holdFire(WeaponRig::kDt).size(), 1u) << c.name;
        rig.releaseFire();
        c.block(rig);
        rig.step(2);
        EXPECT_FALSE(w.burstState) << c.name;
        // If the count stayed at 1, the next press would give only the two shots left over from
        // the old burst.
        EXPECT_EQ(w.burstShotsFired, 0) << c.name;
        c.unblock(rig);
        rig.stepSeconds(1.0f);
        // One shot out of 30 leaves 29. A full second would have been ample for the other two, due
        // within about 0.2 s.
        EXPECT_EQ(w.bulletsLeft, 29) << c.name << ": the rest of the burst never comes";
        // The next press gets a whole burst.
        rig.holdFire(WeaponRig::kDt);
        rig.releaseFire();
        rig.stepSeconds(1.0f);
        // A whole burst this time: 29 - 3 = 26.
        EXPECT_EQ(w.bulletsLeft, 26) << c.name;
    }
}

}  // namespace
}  // namespace kw::test
