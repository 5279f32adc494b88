/*
 * Puts three pieces of the kit through a KitWorld: an ejected casing, the third-person body and a
 * weapon picked up off the ground. Each test adds a player whose slots hold recording weapons,
 * spawns the piece under test, runs a frame, then sets state by hand and checks what the
 * components made of it. The world's rig is the link between them: its camera rig is given the
 * body model, and its status is given the weapon to pick up.
 */
#include <gtest/gtest.h>

#include "kit_fixture.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/character_model.h"
#include "platform/kit/effect_pool.h"
#include "platform/kit/field_weapon.h"
#include "platform/kit/player_status.h"
#include "platform/kit/shell_casing.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/physics/rigid_body.h"

namespace kw {
namespace {

using test::KitWorld;

TEST(ShellCasingTest, TumblesInTheWeaponsSpaceThenDropsIntoTheWorldAndGoesBackToThePool) {
    KitWorld world;
    world.addPlayer(Vec3(0.0f, 0.9f, 0.0f), 1);
    test::RecordingWeapon& gun = world.weapon(0);
    // Casing lifetime in seconds. The runs below add up to one second plus 1.5 times detachTime,
    // so they outlast it.
    gun.shellDuration = 1;
    EffectPool* pool = nullptr;
    {
        // The pool gets its entry while the hold is in force, so the template is in place before
        // the first frame and the spawn below.
        World::LifecycleHold hold(world);
        pool = &world.spawn<EffectPool>("Pool");
        pool->entries.push_back({"casing",
                                 [](GameObject& o) {
                                     o.addComponent<BoxCollider>().size = Vec3(0.01f, 0.01f, 0.03f);
                                     o.addComponent<RigidBody>().mass = 0.01f;
                                     o.addComponent<ShellCasing>();
                                 },
                                 2});
    }
    world.frame();
    const Vec3 port = gun.transform().position();
    GameObject& casing = pool->spawn(0, port, kIdentity, gun, "shellRBPoolIndex");
    casing.transform().setParent(&gun.transform(), true);
    ShellCasing& shell = *casing.getComponent<ShellCasing>();
    // Nothing fires the gun in this test, so the links to weapon and player are filled in by hand
    // before the shell is started.
    shell.weapon = &gun;
    shell.playerObj = world.rig.player;
    shell.InitializeShell();
    EXPECT_TRUE(shell.inFlight());
    EXPECT_GT(glm::length(casing.getComponent<RigidBody>()->angularVelocity()), 0.0f);  // tumbling

    // Half of detachTime leaves the casing on the gun; the full detachTime run next brings the
    // total to 1.5 times, past the point where it lets go.
    world.run(shell.detachTime * 0.5f);
    EXPECT_EQ(casing.transform().parent(), &gun.transform());
    world.run(shell.detachTime);
    EXPECT_EQ(casing.transform().parent(), nullptr);
    EXPECT_TRUE(casing.activeSelf());
    world.run(1.0f);  // the weapon's casing lifetime
    EXPECT_FALSE(casing.activeSelf());
    EXPECT_FALSE(shell.inFlight());
}

TEST(CharacterModelTest, ShowsTheBodyAndTheSelectedWeaponInThirdPersonOnlyAndSlingsTheOthers) {
    KitWorld world;
    world.addPlayer(Vec3(0.0f, 0.9f, 0.0f), 3);
    // Gives three different slots: 0 is owned and selected, 1 is owned but not selected, 2 is not
    // owned.
    world.weapon(2).haveWeapon = false;
    CharacterModel* model = nullptr;
    // Both lists are indexed by slot, in step with model->weapons.
    std::vector<GameObject*> inHands, onBack;
    {
        World::LifecycleHold hold(world);
        model = &world.spawn<CharacterModel>("Body");
        model->bodyObj = &world.createObject("Mesh", &model->gameObject());
        for (int i = 0; i < 3; ++i) {
            MultiDimensionalWeapons w;
            inHands.push_back(&world.createObject("Hands" + std::to_string(i), &model->gameObject()));
            onBack.push_back(&world.createObject("Back" + std::to_string(i), &model->gameObject()));
            w.weaponObject = inHands.back();
            w.weaponObjectBack = onBack.back();
            model->weapons.push_back(w);
        }
        world.rig.cameraRig->characterModel = model;
    }
    // The view starts in first person, where the body and the hand models stay hidden.
    world.frame();
    EXPECT_FALSE(model->bodyObj->activeSelf());
    for (GameObject* o : inHands) EXPECT_FALSE(o->activeSelf());

    world.rig.cameraRig->setThirdPerson(true);
    world.frame();
    EXPECT_TRUE(model->bodyObj->activeSelf());
    EXPECT_TRUE(inHands[0]->activeSelf());
    EXPECT_FALSE(inHands[1]->activeSelf());
    EXPECT_FALSE(onBack[0]->activeSelf());
    EXPECT_TRUE(onBack[1]->activeSelf());   // owned, not in the hands
    EXPECT_FALSE(onBack[2]->activeSelf());  // not owned
    // It follows the player's place and heading.
    world.rig.player->transform().setPosition(Vec3(3.0f, 0.9f, 1.0f));
    world.frame();
    EXPECT_NEAR(model->transform().position().x, 3.0f, 1e-3f);
    EXPECT_NEAR(model->transform().position().y, 0.9f + model->offset.y, 0.05f);
}

TEST(FieldWeaponTest, AWeaponLyingInTheLevelBringsItsBulletsAlong) {
    KitWorld world;
    world.addPlayer(Vec3(0.0f, 0.9f, 0.0f), 2);
    world.weapon(1).haveWeapon = false;
    // Rounds already held for a weapon the player lacks. The pickup adds the 40 lying there to
    // them, 10 + 40 = 50, rather than replacing them.
    world.weapon(1).ammo = 10;
    FieldWeapon& lying = world.spawn<FieldWeapon>("Rifle");
    lying.weaponNumber = 1;
    lying.ammo = 40;
    world.frame();
    world.rig.status->usableFieldWeapon = &lying;
    world.rig.status->PickUpGun();
    EXPECT_TRUE(world.weapon(1).haveWeapon);
    EXPECT_EQ(world.weapon(1).ammo, 50);
    // The selection has changed as soon as PickUpGun returns; no frame runs in between.
    EXPECT_EQ(world.rig.inventory->currentWeapon, 1);
}

}  // namespace
}  // namespace kw
