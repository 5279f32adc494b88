/*
 * Checks two aids that act on the player's input state: automatic fire at an enemy in the
 * crosshair, and sprinting from a hard push on the touch stick. The fixture places a player and
 * boxes in a KitWorld, and each world.frame() works out the input anew from what stands in the
 * line of sight. Results are read from fireHeld and sprintHeld, and from the crosshair's colour.
 * Automatic fire depends on a stored setting, the box's layer, its hit box, the enemy's health,
 * the distance and a clear view.
 */
#include <gtest/gtest.h>

#include "kit_fixture.h"
#include "platform/enemy_ai/enemy_brain.h"
#include "platform/enemy_ai/enemy_health.h"
#include "platform/enemy_ai/enemy_hit_box.h"
#include "platform/kit/input_state.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"
#include "platform/kit/props.h"
#include "platform/ui/graphic.h"

namespace kw {
namespace {

using test::KitWorld;

/// The player looks along +z from a height of 1.6 m; what stands at `distance` is in the crosshair.
class AutoShootTest : public ::testing::Test {
  protected:
    // The range of 20 m puts the targets at 8 m well within reach; the range test sets its own.
    void SetUp() override {
        world.addPlayer(Vec3(0.0f, 0.9f, 0.0f), 1);
        status = world.rig.status;
        status->crosshairImage = &world.createObject("Cross").addComponent<Image>();
        world.weapon(0).range = 20.0f;
    }
    /// A box the size of a head at eye height.
    GameObject& target(float distance, int layer) {
        GameObject& o =
            test::addBox(world, "Target", Vec3(0.0f, 1.6f, distance), Vec3(0.5f), layer).gameObject();
        return o;
    }
    // Both components sit on the same box, and the hit box points to the health beside it. Without
    // that link a hit box has no health to judge the enemy by.
    EnemyHealth& makeEnemy(GameObject& box) {
        EnemyHealth& health = box.addComponent<EnemyHealth>();
        box.addComponent<EnemyHitBox>().health = &health;
        return health;
    }
    // Not a plain query: every call advances the world by one frame, so the answer reflects
    // changes made just before it.
    bool fires() {
        world.frame();
        return world.rig.input->fireHeld;
    }
    Color cross() const { return status->crosshairImage->color; }

    KitWorld world;
    PlayerStatus* status = nullptr;
};

TEST_F(AutoShootTest, HoldsFireOnlyOnALivingEnemyHitBoxOnTheEnemyLayerWithTheSwitchOn) {
    struct Case {
        const char* what;
        int stored;  // -1: the key is absent
        int layer;
        bool hitBox;
        float health;
        bool expected;
    };
    // The first row meets every condition and each later row breaks one of them, so a wrong result
    // points to a single rule.
    const Case cases[] = {
        {"living enemy, switch on", 1, 13, true, 100.0f, true},
        {"switch off", 0, 13, true, 100.0f, false},
        {"never switched", -1, 13, true, 100.0f, false},
        {"dead enemy", 1, 13, true, 0.0f, false},
        {"hit box off the enemy layer", 1, 0, true, 100.0f, false},
        {"a prop on the enemy layer", 1, 13, false, 100.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stored < 0)
            world.settings().deleteKey(PlayerStatus::kAutoShootKey);
        else
            world.settings().setInt(PlayerStatus::kAutoShootKey, c.stored);
        GameObject& o = target(8.0f, c.layer);
        if (c.hitBox)
            makeEnemy(o).health = c.health;
        else
            o.addComponent<Breakable>();
        world.frame();  // the new box wakes
        EXPECT_EQ(fires(), c.expected);
        EXPECT_EQ(status->autoShootOnTarget, c.expected);
        EXPECT_EQ(cross(), c.expected ? status->crosshairEnemyColor : status->crosshairColor);
        world.destroy(o);
        world.frame();
        // The stored switch is left as it was, so in the first row this false can come only from
        // the target being gone.
        EXPECT_FALSE(fires());  // nothing in the sights any more: the cross is back to normal
        EXPECT_EQ(cross(), status->crosshairColor);
    }
}

TEST_F(AutoShootTest, TheRayReachesTheWeaponsRangeAndThePlayersHeightModifierAndNoWall) {
    world.settings().setInt(PlayerStatus::kAutoShootKey, 1);
    world.weapon(0).range = 10.0f;
    // A reach of 10 m falls short of the box at 12 m; the height modifier of 2.5 set below extends
    // it to 12.5 m.
    EnemyHealth& enemy = makeEnemy(target(12.0f, 13));
    world.frame();
    EXPECT_FALSE(fires());
    world.rig.motion->playerHeightMod = 2.5f;
    EXPECT_TRUE(fires());

    // The wall stands halfway to the enemy and spans heights 0 to 3 m, so it crosses the sight
    // line at 1.6 m.
    test::addBox(world, "Wall", Vec3(0.0f, 1.5f, 6.0f), Vec3(4.0f, 3.0f, 0.2f));
    world.frame();
    EXPECT_FALSE(fires());
    // The enemy is still alive, so it was the wall that stopped the fire and not its death.
    EXPECT_GT(enemy.health, 0.0f);

    // A player who is dead aims at nothing.
    world.destroy(*world.find("Wall"));
    world.frame();
    // Confirms that the aim works again, so that the false after the damage can be put down to the
    // player's death.
    EXPECT_TRUE(fires());
    status->ApplyDamage(500.0f);
    EXPECT_FALSE(fires());
}

TEST_F(AutoShootTest, TheSprintAidHoldsSprintWhenTheTouchStickIsPushedBeyondFourFifths) {
    // 0.8 itself must not sprint, as the comparison is strict; 0.81 is the first value here that
    // does.
    for (float forward : {0.5f, 0.8f, 0.81f, 1.0f}) {
        SCOPED_TRACE(forward);
        world.stick(0.0f, forward);
        world.frame();
        EXPECT_EQ(world.rig.input->sprintHeld, forward > 0.8f);
    }
    // Centres the touch stick so that it adds nothing to the sources tried next.
    world.stick(0.0f, 0.0f);

    // Walking forward on the keys, a pad's stick or a script walks; their sprint is the sprint button.
    for (InputSource source : {InputSource::Keyboard, InputSource::GamePad, InputSource::Script}) {
        SCOPED_TRACE(int(source));
        world.controls().setMove(source, Vec2(0.0f, 1.0f));
        world.frame();
        // The movement is past the sprint threshold, which shows that the aid goes by the source
        // of the push and not by its strength alone.
        EXPECT_GT(world.rig.input->moveY, 0.8f);
        EXPECT_FALSE(world.rig.input->sprintHeld);
        // Back to zero, so that the next source is measured on its own.
        world.controls().setMove(source, Vec2(0.0f));
    }
    world.hold(Control::Sprint);  // the button itself still works
    world.frame();
    EXPECT_TRUE(world.rig.input->sprintHeld);
}

}  // namespace
}  // namespace kw
