// The handling loop's own decisions: fire modes, the dry click, receivers by layer, marks, third person.

#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/audio_source.h"
#include "platform/enemy_ai/enemy_health.h"
#include "platform/enemy_ai/enemy_hit_box.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/particle_emitter.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/effect_pool.h"
#include "platform/kit/impact_effects.h"
#include "platform/kit/input_state.h"
#include "platform/kit/npc_body_part.h"
#include "platform/kit/npc_controller.h"
#include "platform/kit/npc_health.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"
#include "platform/kit/props.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/physics/collider.h"
#include "weapon_rig.h"

namespace kw::test {
namespace {

// Puts the weapon in a chosen situation, presses a button or fires one shot, and checks what the
// weapon decided. Mode changes and dry clicks are counted through long sounds that are still
// playing when the count is taken. Targets are built from components on a chosen layer, and the
// outcome is read from those components and from the player's hit time. New objects are given a
// step before the shot, and results tied to the current time are read before another step is run.
enum class Mode { Automatic, Single, Burst };

// The order matters: semiAuto wins over burstFire, so a weapon with both flags set counts as
// single shot.
Mode modeOf(const WeaponBehavior& w) {
    if (w.semiAuto) return Mode::Single;
    return w.burstFire ? Mode::Burst : Mode::Automatic;
}

TEST(WeaponHandling, TheFireModeButtonCyclesTheModesWithAClick) {
    struct Case {
        const char* name;
        bool selectable, burstAndAuto, startBurst;
        // Entry 0 checks the starting mode, so a list of n entries stands for n - 1 presses. Lists
        // that return to their first mode show that the cycle closes.
        std::vector<Mode> cycle;  ///< the mode before the first press, then after each press
    };
    const Case cases[] = {
        {"burst and auto", true, true, false, {Mode::Automatic, Mode::Single, Mode::Burst, Mode::Automatic}},
        {"auto and single", true, false, false, {Mode::Automatic, Mode::Single, Mode::Automatic}},
        {"burst and single", true, false, true, {Mode::Burst, Mode::Single, Mode::Burst}},
        {"not selectable", false, true, false, {Mode::Automatic, Mode::Automatic}},
    };
    for (const Case& c : cases) {
        WeaponRig rig([&](WeaponRig& r) {
            r.weapon->fireModeSelectable = c.selectable;
            r.weapon->burstAndAuto = c.burstAndAuto;
            r.weapon->burstFire = c.startBurst;
            // At 5 s the clip outlasts the whole test, so the one-shots still playing add up to
            // the number of clicks.
            r.weapon->noammoSnd = synth::tone("long click", 2000.0f, 5.0f);
        });
        WeaponBehavior& w = *rig.weapon;
        ASSERT_EQ(modeOf(w), c.cycle[0]) << c.name;
        for (size_t i = 1; i < c.cycle.size(); ++i) {
            // Set again before each press, so the check below sees the press itself end the burst.
            // It holds in the "not selectable" case too, where the mode stays as it was.
            w.burstState = true;
            rig.press(&InputState::fireModePressed);
            rig.step(1);  // let go: the button arms again
            EXPECT_EQ(modeOf(w), c.cycle[i]) << c.name << ", press " << i;
            EXPECT_FALSE(w.burstState) << "a press always ends a running burst";
        }
        // One click per press: four entries in "burst and auto" mean three clicks. A weapon
        // without selectable modes stays silent.
        EXPECT_EQ(rig.source(1).oneShotsPlaying(), c.selectable ? int(c.cycle.size()) - 1 : 0)
            << c.name << ": the selector click";
    }
}

TEST(WeaponHandling, TheDryClickPlaysOncePerPressAfterTheWeaponsMovePassedItsLastThird) {
    WeaponRig rig([](WeaponRig& r) {
        auto controller = std::make_shared<AnimatorController>("Rifle pose");
        // A move one second long makes its normalised time equal to seconds, so the 0.65 mark is
        // passed 0.65 s after the selection.
        controller->addState("Draw", 1.0f);
        r.poseAnimator->controller = controller;
        // With both counts at zero there is nothing to fire, so a press can at most click.
        r.weapon->bulletsLeft = 0;
        r.weapon->ammo = 0;
        r.weapon->noammoSnd = synth::tone("long click", 2000.0f, 5.0f);
    });
    // The selection restarted the move 0.5 s ago: not yet past 0.65 of it.
    AudioSource& other = rig.source(1);
    // Reaches about 0.5 + 0.1 = 0.6 s into the move, just short of the mark.
    EXPECT_TRUE(rig.holdFire(0.1f).empty());
    EXPECT_EQ(other.oneShotsPlaying(), 0) << "the weapon is still coming up";
    // Fire has stayed held since the call above, so this is the same press: it clicks when the
    // move passes 0.65, and then no more.
    rig.holdFire(1.0f);
    EXPECT_EQ(other.oneShotsPlaying(), 1) << "one click however long fire is held";
    rig.releaseFire();
    // One step with fire up, so that the weapon sees the release and takes the next hold as a new
    // press.
    rig.step(1);
    rig.holdFire(0.2f);
    EXPECT_EQ(other.oneShotsPlaying(), 2) << "a new press clicks again";
}

/// A hit location on `o` whose NPC (health and brain) is a body of its own below it.
void addBodyPart(GameObject& o, bool brainOn) {
    GameObject& body = o.world().createObject("NpcBody", &o);
    NpcController& brain = body.addComponent<NpcController>();
    brain.setEnabled(brainOn);
    NpcHealth& health = body.addComponent<NpcHealth>();
    health.hitPoints = 1000.0f;
    health.controller = &brain;
    // The struck object carries nothing but this part; the health is reached through it, and the
    // brain through the health's controller.
    o.addComponent<NpcBodyPart>().health = &health;
}

// Passing a health of 0 builds an enemy that is already down but can still be struck.
void addEnemyBox(GameObject& o, float health) {
    EnemyHealth& h = o.addComponent<EnemyHealth>();
    h.health = health;
    o.addComponent<EnemyHitBox>().health = &h;
}

// Meant for objects made by addBodyPart: the part and its health are dereferenced unchecked, and
// 1000 must match the hit points given there.
bool bodyPartHurt(GameObject& o) {
    return o.getComponent<NpcBodyPart>()->health->hitPoints < 1000.0f;
}

TEST(WeaponHandling, HitsGoToTheReceiversOfTheStruckLayer) {
    struct Case {
        const char* name;
        int layer;
        std::function<void(GameObject&)> add;
        // Tells whether the expected outcome came about, not whether damage was done. In the cases
        // where nothing should happen it returns true for an untouched target.
        std::function<bool(GameObject&)> damaged;
        // Whether the hit must reach the player's hit marker; false in the cases where the target
        // takes no damage.
        bool reported;
    };
    const auto breakableHurt = [](GameObject& o) { return o.getComponent<Breakable>()->hitPoints < 1000.0f; };
    const auto addBreakable = [](GameObject& o) { o.addComponent<Breakable>().hitPoints = 1000.0f; };
    const Case cases[] = {
        {"breakable on the prop layer", WeaponBehavior::kPropLayer, addBreakable, breakableHurt, true},
        {"breakable on the default layer", WeaponBehavior::kDefaultLayer, addBreakable, breakableHurt, true},
        {"breakable on another layer", 5, addBreakable, [&](GameObject& o) { return !breakableHurt(o); },
         false},
        {"a breakable comes before an explosive", WeaponBehavior::kDefaultLayer,
         [&](GameObject& o) {
             addBreakable(o);
             o.addComponent<ExplosiveProp>().hitPoints = 1000.0f;
         },
         [&](GameObject& o) {
             // Both receivers could take a hit on this layer, so the explosive's full 1000 points
             // show that the breakable took it alone.
             return breakableHurt(o) && o.getComponent<ExplosiveProp>()->hitPoints == 1000.0f;
         },
         true},
        {"a hanging prop drops and breaks", WeaponBehavior::kDefaultLayer,
         [&](GameObject& o) {
             // Unlike the explosive above, dropping does not use up the hit: the same shot must
             // release the prop and damage it.
             o.addComponent<DropOnHit>();
             addBreakable(o);
         },
         [&](GameObject& o) { return o.getComponent<DropOnHit>()->dropped() && breakableHurt(o); }, true},
        {"an NPC whose brain is on", WeaponBehavior::kCharacterLayer,
         [](GameObject& o) {
             o.addComponent<NpcController>();
             o.addComponent<NpcHealth>().hitPoints = 1000.0f;
         },
         [](GameObject& o) { return o.getComponent<NpcHealth>()->hitPoints < 1000.0f; }, true},
        {"an NPC whose brain is off", WeaponBehavior::kCharacterLayer,
         [](GameObject& o) {
             // The character is whole apart from its disabled brain, so that alone accounts for
             // the lack of damage and of a hit marker.
             o.addComponent<NpcController>().setEnabled(false);
             o.addComponent<NpcHealth>().hitPoints = 1000.0f;
         },
         [](GameObject& o) { return o.getComponent<NpcHealth>()->hitPoints == 1000.0f; }, false},
        {"an explosive on the prop layer is no target there", WeaponBehavior::kPropLayer,
         [](GameObject& o) { o.addComponent<ExplosiveProp>().hitPoints = 1000.0f; },
         [](GameObject& o) { return o.getComponent<ExplosiveProp>()->hitPoints == 1000.0f; }, false},
        {"a body part of an NPC whose brain is on", WeaponBehavior::kCharacterLayer,
         [](GameObject& o) { addBodyPart(o, true); }, bodyPartHurt, true},
        {"a body part of an NPC whose brain is off", WeaponBehavior::kCharacterLayer,
         [](GameObject& o) { addBodyPart(o, false); }, [&](GameObject& o) { return !bodyPartHurt(o); },
         false},
        {"an enemy hit box", WeaponBehavior::kCharacterLayer, [](GameObject& o) { addEnemyBox(o, 1000.0f); },
         [](GameObject& o) { return o.getComponent<EnemyHealth>()->health < 1000.0f; }, true},
        {"the hit box of an enemy already down", WeaponBehavior::kCharacterLayer,
         [](GameObject& o) { addEnemyBox(o, 0.0f); },
         [](GameObject& o) { return o.getComponent<EnemyHealth>()->health == 0.0f; }, false},
        {"a mine on the default layer", WeaponBehavior::kDefaultLayer,
         [](GameObject& o) { o.addComponent<Mine>().explosion.radius = 0.5f; },
         [](GameObject& o) { return o.getComponent<Mine>()->hasDetonated(); }, true},
        {"a mine on the prop layer is no target there", WeaponBehavior::kPropLayer,
         [](GameObject& o) { o.addComponent<Mine>().explosion.radius = 0.5f; },
         [](GameObject& o) { return !o.getComponent<Mine>()->hasDetonated(); }, false},
    };
    for (const Case& c : cases) {
        // A new rig for each case, so that neither a hit time nor a target from the case before
        // can affect the result.
        WeaponRig rig;
        GameObject& target = rig.addBox("Target", Vec3(0.0f, 1.6f, 8.0f), Vec3(2.0f, 2.0f, 0.5f), c.layer);
        // The receivers are in place before the step, so they are ready when the shot arrives.
        c.add(target);
        rig.step(1);
        ASSERT_EQ(rig.holdFire(WeaponRig::kDt).size(), 1u) << c.name;
        EXPECT_TRUE(c.damaged(target)) << c.name;
        // An exact comparison works here because the shot is fired in the step just run: the
        // stored time is the current time itself. One more step would make it fail for real hits.
        EXPECT_EQ(rig.kit.status->lastHitTime == rig.world.time().time(), c.reported)
            << c.name << ": hit marker";
    }
}

TEST(WeaponHandling, ATriggerShowsTheImpactButTakesNoBulletMark) {
    for (bool trigger : {true, false}) {
        EffectPool* pool = nullptr;
        WeaponRig rig([&](WeaponRig& r) {
            // Kept outside the callback so that the marks can be counted after the shot.
            pool = &r.world.createObject("Pool").addComponent<EffectPool>();
            pool->entries.push_back({"mark", [](GameObject& o) { o.addComponent<MeshRenderer>(); }, 4});
            r.kit.impacts->pool = pool;
            r.kit.impacts->bulletMarkPoolIndex = 0;
        });
        GameObject& wall = rig.addBox("Wall", Vec3(0.0f, 1.6f, 6.0f), Vec3(4.0f, 4.0f, 0.5f), 0);
        wall.getComponent<BoxCollider>()->isTrigger = trigger;
        rig.step(1);
        ASSERT_EQ(rig.holdFire(WeaponRig::kDt).size(), 1u);
        int marks = 0;
        // Adds 1 for each mark that exists and is active; empty references and marks still waiting
        // in the pool add nothing.
        for (const Ref<GameObject>& mark : pool->objects(0)) marks += mark && mark->activeSelf();
        EXPECT_EQ(marks, trigger ? 0 : 1) << (trigger ? "trigger" : "solid");
        // Checked for both kinds of wall: the dirt burst appears in full even on a trigger, so the
        // mark is the one thing the trigger goes without.
        EXPECT_EQ(rig.kit.impacts->emitter(ImpactEffects::Surface::Dirt)->particleCount(),
                  rig.kit.impacts->impactParticles);
    }
}

TEST(WeaponHandling, ThirdPersonShrinksTheModelAndAimsUnderTheViewsCentre) {
    for (bool disableFiring : {false, true}) {
        MeshRenderer* thirdPersonFlash = nullptr;
        WeaponRig rig([&](WeaponRig& r) {
            thirdPersonFlash = &r.world.createObject("TPFlash", r.kit.player).addComponent<MeshRenderer>();
            r.weapon->TPmuzzleRenderer = thirdPersonFlash;
            r.weapon->disableFiring = disableFiring;
        });
        EnemyHealth& enemy = rig.addEnemy(Vec3(0.0f, 1.6f, 10.0f), Vec3(1.0f, 1.0f, 0.5f), 100.0f);
        // Switched on after the rig is built, so the weapon has to notice the change in its own
        // update during the next step.
        rig.kit.cameraRig->thirdPerson = true;
        rig.step(1);
        EXPECT_TRUE(rig.weapon->thirdpersonState);
        // The first-person model is scaled almost to nothing, not switched off.
        EXPECT_FLOAT_EQ(rig.mesh->transform().localScale().x, 0.001f);
        EXPECT_FLOAT_EQ(rig.weapon->readyTimeAmt, rig.weapon->readyTime * 0.2f);
        const auto shots = rig.holdFire(WeaponRig::kDt);
        // The view change above applies to such a weapon as well; the shot is what it refuses, so
        // the checks on hit and flash are skipped.
        if (disableFiring) {
            EXPECT_TRUE(shots.empty()) << "this weapon does not fire in third person";
            continue;
        }
        ASSERT_EQ(shots.size(), 1u);
        // The loss equals one shot's damage, which shows that the aim from the third-person view
        // still meets the enemy straight ahead.
        EXPECT_FLOAT_EQ(enemy.health, 100.0f - float(rig.weapon->damage));
        EXPECT_TRUE(thirdPersonFlash->enabled()) << "the third-person model flashes";
        EXPECT_FALSE(rig.flashRenderer->enabled());

        // The way back is tested too: the model must return to full scale, or it would stay
        // invisibly small in first person.
        rig.kit.cameraRig->thirdPerson = false;
        rig.step(1);
        EXPECT_FALSE(rig.weapon->thirdpersonState);
        EXPECT_FLOAT_EQ(rig.mesh->transform().localScale().x, 1.0f);
    }
}

}  // namespace
}  // namespace kw::test
