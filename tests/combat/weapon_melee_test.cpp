// Blows: the off-hand strike's rhythm and gates, melee swings by side, and every wind-up before a blow lands.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/enemy_ai/enemy_health.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/input_state.h"
#include "platform/kit/look_control.h"
#include "platform/kit/player_motion.h"
#include "weapon_rig.h"

namespace kw::test {
namespace {

/// A rifle whose melee button strikes with the off hand.
WeaponRig::Configure offhandRifle(const WeaponRig::Configure& more = {}) {
    // The extra setup is captured by copy because the returned callback runs after this function
    // has ended. It is called last, so it can override the two values set here, and it is tested
    // first because the default is empty.
    return [more](WeaponRig& r) {
        r.weapon->offhandMeleeAttack = true;
        r.weapon->meleeAttackTime = 0.3f;
        if (more) more(r);
    };
}

/// Fire goes down and comes up within one frame.
void tapFire(WeaponRig& rig) {
    // The held flag is set before the press because the press itself runs the frame; the weapon
    // then sees fire both pressed and held in that frame.
    rig.kit.input->fireHeld = true;
    rig.press(&InputState::firePressed);
    rig.releaseFire();
}

// The melee button is pressed again in each of 150 frames. A strike is recognised by a change of
// lastMeleeTime, and two things are checked: a frame without a strike lies between two strikes,
// and their starts are more than the attack time apart.
TEST(WeaponMelee, HeldMeleeStrikesAgainOnlyAfterAFrameWithoutAStrike) {
    WeaponRig rig(offhandRifle());
    WeaponBehavior& w = *rig.weapon;
    std::vector<float> starts;
    bool idleSinceLast = true;  // a frame ended with no strike under way since the last one began
    for (int frame = 0; frame < 150; ++frame) {
        const float before = w.lastMeleeTime;
        rig.press(&InputState::meleePressed);
        if (w.lastMeleeTime != before) {
            EXPECT_TRUE(idleSinceLast)
                << "strike " << starts.size() + 1 << " began in the frame the one before it ended";
            starts.push_back(w.lastMeleeTime);
            idleSinceLast = false;
        }
        // This is noted after the check for a new strike. A frame in which one strike ended and
        // another began would still be active here, so it would not count as idle.
        if (!w.meleeActive) idleSinceLast = true;
    }
    // With fewer strikes the loops would have little or nothing to compare and could pass without
    // testing the rhythm.
    ASSERT_GE(starts.size(), 4u);
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_GT(starts[i] - starts[i - 1], w.meleeAttackTime) << "strike " << i + 1;
}

TEST(WeaponMelee, WhatStartsAnOffhandStrike) {
    struct Case {
        const char* name;
        std::function<void(WeaponRig&)> setUp;
        bool byFire;  ///< fire is pressed (else the melee button)
        bool strikes;
        int clicks;  ///< dry clicks of the press
    };
    // Returns a setup that leaves no round in either count, so the gun has nothing to fire or
    // load. The flag is captured by value because the setup runs after this call has returned.
    const auto empty = [](bool meleeIfNoAmmo) {
        return [meleeIfNoAmmo](WeaponRig& r) {
            r.weapon->bulletsLeft = 0;
            r.weapon->ammo = 0;
            r.weapon->meleeIfNoAmmo = meleeIfNoAmmo;
        };
    };
    // Negative angles look down. The table uses -80 and -60, which lie on either side of the limit
    // for steep looking.
    const auto lookingDown = [](float angle, bool allowed) {
        return [angle, allowed](WeaponRig& r) {
            r.kit.look->verticalAngle = angle;
            r.weapon->allowDownwardMelee = allowed;
        };
    };
    // After the setup the columns are: pressed by fire, strikes, dry clicks. On an empty gun a
    // strike replaces the click, and on a loaded one fire does neither, even with meleeIfNoAmmo
    // set.
    const Case cases[] = {
        {"fire on an empty gun that strikes when empty", empty(true), true, true, 0},
        {"fire on an empty gun that only clicks", empty(false), true, false, 1},
        {"fire on a loaded gun that strikes when empty", [](WeaponRig& r) { r.weapon->meleeIfNoAmmo = true; },
         true, false, 0},
        {"melee looking steeply down where that is allowed", lookingDown(-80.0f, true), false, true, 0},
        {"melee looking steeply down where it is not", lookingDown(-80.0f, false), false, false, 0},
        {"melee looking a little down where steep is not allowed", lookingDown(-60.0f, false), false, true,
         0},
    };
    for (const Case& c : cases) {
        WeaponRig rig(offhandRifle([&](WeaponRig& r) {
            // The click sound is made long so that it is still playing when the one-shots of
            // source 1 are counted.
            r.weapon->noammoSnd = synth::tone("long click", 2000.0f, 5.0f);
            c.setUp(r);
        }));
        if (c.byFire)
            tapFire(rig);
        else
            rig.press(&InputState::meleePressed);
        EXPECT_EQ(rig.weapon->meleeActive, c.strikes) << c.name;
        EXPECT_EQ(rig.source(1).oneShotsPlaying(), c.clicks) << c.name;
    }
}

TEST(WeaponMelee, FireIsHeldBackWhileAStrikeRuns) {
    WeaponRig rig(offhandRifle());
    WeaponBehavior& w = *rig.weapon;
    rig.press(&InputState::meleePressed);
    ASSERT_TRUE(w.meleeActive);
    const float struck = w.lastMeleeTime;
    // Fire is held for 0.6 s, twice the strike time of 0.3 s, so the first shot has room to come
    // after the strike within the same call.
    const auto shots = rig.holdFire(0.6f);
    // The list must not be empty, since its first entry is read next.
    ASSERT_FALSE(shots.empty());
    EXPECT_GT(shots[0].gameTime, struck + w.meleeAttackTime) << "no shot while the strike runs";
    EXPECT_LE(shots[0].gameTime, struck + w.meleeAttackTime + 2 * WeaponRig::kDt) << "and at once after";
}

TEST(WeaponMelee, EachBlowLandsAfterItsOwnWindUp) {
    struct Case {
        const char* name;
        bool offhand, sprinting, thirdPerson;
        float windUp;
    };
    // Sprinting adds 0.15 s to the off-hand delay of 0.1 s, giving 0.25 s. The other wind-ups
    // differ too, so a delay taken from the wrong setting would miss its expected time.
    const Case cases[] = {
        {"off-hand strike", true, false, false, 0.1f},
        {"off-hand strike on the run", true, true, false, 0.15f + 0.1f},
        {"swing in first person", false, false, false, 0.2f},
        {"swing in third person", false, false, true, 0.5f},
    };
    for (const Case& c : cases) {
        WeaponRig rig([&](WeaponRig& r) {
            WeaponBehavior& w = *r.weapon;
            w.offhandMeleeAttack = c.offhand;
            w.offhandMeleeDelay = 0.1f;
            if (!c.offhand) {
                w.meleeSwingDelay = 0.2f;
                w.tpMeleeSwingDelay = 0.5f;
                w.range = 2.0f;
                w.fireRate = 1.0f;  // no second swing before the first has landed
            }
        });
        // The near face is at 1.4 - 0.25 = 1.15, inside the swing's range of 2, and the health is
        // high enough for the enemy to outlive the blow.
        EnemyHealth& enemy = rig.addEnemy(Vec3(0.0f, 1.6f, 1.4f), Vec3(1.0f, 1.0f, 0.5f), 1000.0f);
        rig.kit.cameraRig->thirdPerson = c.thirdPerson;
        rig.kit.motion->sprintActive = c.sprinting;
        rig.kit.motion->moving = c.sprinting;
        rig.step(1);
        // The press below runs one frame, so the blow begins at the present time plus one step.
        const float began = rig.world.time().time() + WeaponRig::kDt;
        if (c.offhand)
            rig.press(&InputState::meleePressed);
        else
            tapFire(rig);
        float landed = -1.0f;
        // Health is looked at before the next step, so the time noted is that of the frame in
        // which the blow landed. The limit of one second keeps a missing blow from looping for
        // ever.
        while (landed < 0.0f && rig.world.time().time() < began + 1.0f) {
            if (enemy.health < 1000.0f) landed = rig.world.time().time();
            rig.step(1);
        }
        // Catches a blow that landed in the very last step, after which the loop ended without
        // looking again.
        if (enemy.health < 1000.0f && landed < 0.0f) landed = rig.world.time().time();
        ASSERT_GT(landed, 0.0f) << c.name;
        // Blows land on whole frames, so the measured time may be off by up to one and a half
        // steps.
        EXPECT_NEAR(landed - began, c.windUp, 1.5f * WeaponRig::kDt) << c.name;
    }
}

TEST(WeaponMelee, SwingsAlternateSidesAndTheOffhandAlwaysStrikesFromTheLeft) {
    Animator* model = nullptr;
    WeaponRig rig([&](WeaponRig& r) {
        model = &r.kit.player->addComponent<Animator>();
        r.weapon->PlayerModelAnim = model;
        r.weapon->meleeSwingDelay = 0.1f;
        // The swing interval of 0.6 s is shorter than the 0.7 s wait after each blow, so the next
        // swing is not held back.
        r.weapon->fireRate = 0.6f;
        r.weapon->offhandMeleeAttack = true;
    });
    struct Blow {
        bool offhand;
        float cameraSpeed;
        const char *cameraMove, *weaponMove, *modelMove;
        bool swingSideAfter;
    };
    // The side starts as false: the first swing goes left and sets it, the second goes right and
    // clears it. The off-hand strike uses the left camera move but leaves the side at false, so
    // the fourth blow is a left swing again.
    const Blow blows[] = {
        {false, 1.6f, "CamMeleeSwingLeft", "MeleeSwingLeft", "SwingLeft", true},
        {false, 1.7f, "CamMeleeSwingRight", "MeleeSwingRight", "SwingRight", false},
        {true, 1.6f, "CamMeleeSwingLeft", "Melee", "OffhandMelee", false},
        {false, 1.6f, "CamMeleeSwingLeft", "MeleeSwingLeft", "SwingLeft", true},
    };
    const char* const allMoves[] = {
        "CamMeleeSwingLeft", "CamMeleeSwingRight", "MeleeSwingLeft", "MeleeSwingRight", "Melee",
        "SwingLeft",         "SwingRight",         "OffhandMelee"};
    int n = 0;
    for (const Blow& b : blows) {
        ++n;
        // A trigger from the blow before could still be set, so each one is cleared to make sure
        // that what is read below belongs to this blow.
        for (Animator* a : {rig.cameraAnimator, rig.weaponAnimator, model})
            for (const char* move : allMoves) a->resetTrigger(move);
        if (b.offhand)
            rig.press(&InputState::meleePressed);
        else
            tapFire(rig);
        EXPECT_FLOAT_EQ(rig.cameraAnimator->speed, b.cameraSpeed) << "blow " << n;
        // The whole set of moves is checked, so a second trigger set by mistake fails as surely as
        // a missing one.
        for (const char* move : {"CamMeleeSwingLeft", "CamMeleeSwingRight"})
            EXPECT_EQ(rig.cameraAnimator->getTrigger(move), std::string(move) == b.cameraMove)
                << "blow " << n << ": " << move;
        for (const char* move : {"MeleeSwingLeft", "MeleeSwingRight", "Melee"})
            EXPECT_EQ(rig.weaponAnimator->getTrigger(move), std::string(move) == b.weaponMove)
                << "blow " << n << ": " << move;
        for (const char* move : {"SwingLeft", "SwingRight", "OffhandMelee"})
            EXPECT_EQ(model->getTrigger(move), std::string(move) == b.modelMove)
                << "blow " << n << ": " << move;
        EXPECT_EQ(rig.weapon->swingSide, b.swingSideAfter) << "blow " << n;
        rig.stepSeconds(0.7f);
    }
}

}  // namespace
}  // namespace kw::test
