/*
 * Runs enemy guards against a dummy target on a small firing range and checks what they see, when
 * they shoot and how they stop. Range builds the guards, target and walls; the tests step the
 * world in fixed ticks and then read the brain's state and the hits the target noted. Hits arrive
 * by two ways: the target's own damage call, and the static shotHit event, which also reports
 * shots that strike something else. That event is shared by all weapons, so its listeners must be
 * cleared before the next test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/enemy_ai/enemy_brain.h"
#include "platform/enemy_ai/enemy_death.h"
#include "platform/enemy_ai/enemy_health.h"
#include "platform/enemy_ai/enemy_hit_box.h"
#include "platform/enemy_ai/enemy_target.h"
#include "platform/enemy_ai/enemy_weapon.h"
#include "platform/physics/collider.h"
#include "support/test_world.h"

namespace kw {
namespace {

// Shots can only fall on these 10 ms ticks, so checks on shot times allow for one and a half of
// them.
constexpr float kDt = 0.01f;

/// The player as the enemies see it: a body on its own, noting every shot that hurts it.
class Dummy : public Component, public EnemyTarget {
  public:
    void TakeEnemyDamage(float amount, const Vec3& attackerPosition) override {
        // The three lists grow together, so one index means the same hit in each.
        damage.push_back(amount);
        attackers.push_back(attackerPosition);
        times.push_back(time().time());
    }
    std::vector<float> damage;
    std::vector<Vec3> attackers;
    std::vector<float> times;
};

// Plain pointers to components that belong to the range's world; they are good only while that
// world and the guard's objects exist.
struct Guard {
    EnemyBrain* brain;
    EnemyHealth* health;
    EnemyHitBox* body;
    EnemyWeapon* gun;
    EnemyDeathFall* fall;
};

/// A firing range: guards, a target and walls in a world of their own.
struct Range {
    // Listeners capture the test's local variables by reference, so one left behind would write to
    // variables that are gone. This body runs before the world member is destroyed.
    ~Range() { EnemyWeapon::shotHit.clear(); }

    /// A guard at `position` facing `yaw` degrees: feet at the origin of its root, a body capsule, a gun
    /// at chest height.
    Guard addGuard(const Vec3& position, float yaw = 0.0f) {
        // Declared first and released on return, so the hold covers the building of the whole
        // guard, down to the gun's spread.
        World::LifecycleHold hold(world);
        GameObject& root = world.createObject("Guard");
        root.transform().setPosition(position);
        root.transform().setEulerAngles(Vec3(0.0f, yaw, 0.0f));
        Guard g{};
        g.brain = &root.addComponent<EnemyBrain>();
        g.health = &root.addComponent<EnemyHealth>();
        g.fall = &root.addComponent<EnemyDeathFall>();
        GameObject& body = world.createObject("Body", &root);
        body.setLayer(13);
        CapsuleCollider& capsule = body.addComponent<CapsuleCollider>();
        capsule.radius = 0.3f;
        capsule.height = 1.8f;
        // Half of the 1.8 height, so the capsule reaches from 0 to 1.8 above the root and the feet
        // stand at its origin.
        capsule.center = Vec3(0.0f, 0.9f, 0.0f);
        g.body = &body.addComponent<EnemyHitBox>();
        GameObject& gun = world.createObject("Gun", &root);
        // Half a unit forward puts the gun outside the guard's own 0.3 capsule.
        gun.transform().setLocalPosition(Vec3(0.2f, 1.4f, 0.5f));
        g.gun = &gun.addComponent<EnemyWeapon>();
        // Without spread a shot goes where it is aimed, so a test can name what it must strike.
        g.gun->spread = 0.0f;
        return g;
    }
    Dummy& addTarget(const Vec3& position) {
        World::LifecycleHold hold(world);
        GameObject& player = world.createObject("Player");
        player.tag = "Player";
        player.transform().setPosition(position);
        player.addComponent<CapsuleCollider>().radius = 0.35f;
        return player.addComponent<Dummy>();
    }
    void addWall(const Vec3& centre, const Vec3& size) {
        GameObject& wall = world.createObject("Wall");
        wall.transform().setPosition(centre);
        wall.addComponent<BoxCollider>().size = size;
    }
    /// Degrees between the guard's heading and the way to `point`.
    static float offBearing(const EnemyBrain& b, const Vec3& point) {
        const Vec3 to = point - b.transform().position();
        // Yaw 0 faces +z and grows towards +x, hence atan2(x, z): a point at (1, 0, 1) lies at 45
        // degrees. The plain difference will not do, as atan2 gives -180 to 180 while the same
        // heading may be stated a full turn away, such as 350 for -10. Height plays no part.
        return std::fabs(deltaAngle(b.transform().eulerAngles().y, std::atan2(to.x, to.z) * kRad2Deg));
    }

    test::TestWorld world;
};

class EnemyBrainTest : public ::testing::Test, public Range {};

TEST_F(EnemyBrainTest, AGuardSeesWhatIsInRangeInItsViewAndNotBehindCover) {
    struct Case {
        const char* what;
        Vec3 target;
        bool wall, friendInTheWay, targetOff;
        bool seen;
    };
    // The cases at 50 and 70 degrees lie at the same distance, so only the angle decides between
    // them: the edge of the view must fall in between.
    const Case cases[] = {
        {"ahead", {0, 0.9f, 12}, false, false, false, true},
        {"50 degrees aside",
         {10 * std::sin(50 * kDeg2Rad), 0.9f, 10 * std::cos(50 * kDeg2Rad)},
         false,
         false,
         false,
         true},
        {"70 degrees aside",
         {10 * std::sin(70 * kDeg2Rad), 0.9f, 10 * std::cos(70 * kDeg2Rad)},
         false,
         false,
         false,
         false},
        {"behind", {0, 0.9f, -8}, false, false, false, false},
        {"out of range", {0, 0.9f, 60}, false, false, false, false},
        {"behind a wall", {0, 0.9f, 12}, true, false, false, false},
        {"behind another guard", {0, 0.9f, 12}, false, true, false, false},
        {"switched off", {0, 0.9f, 12}, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh range for each case, so no wall or guard from an earlier one stands in the way.
        Range t;
        Guard g = t.addGuard(Vec3(0.0f));
        // Keeps the guard's heading at yaw 0; a sweeping guard could bring the target at 70
        // degrees into view.
        g.brain->guardSweep = 0.0f;
        Dummy& target = t.addTarget(c.target);
        // The wall spans x -2 to 2 and y 0 to 2 at z 6, across the straight line to the target at
        // z 12.
        if (c.wall) t.addWall({0, 1, 6}, {4, 2, 0.4f});
        if (c.friendInTheWay) t.addGuard({0, 0, 6}, 180.0f);
        if (c.targetOff) target.gameObject().setActive(false);
        t.world.step(2, kDt);
        EXPECT_EQ(g.brain->canSee(target.gameObject()), c.seen);
    }
}

TEST_F(EnemyBrainTest, ASpottedTargetIsFacedAndShotAfterTheReactionWithRandomDamage) {
    Guard g = addGuard(Vec3(0.0f));
    g.gun->minDamage = 4.0f;
    g.gun->maxDamage = 9.0f;
    const Vec3 at{12 * std::sin(45 * kDeg2Rad), 0.9f, 12 * std::cos(45 * kDeg2Rad)};
    Dummy& target = addTarget(at);
    std::vector<float> offAtShot;
    EnemyWeapon::shotHit.add([&](EnemyWeapon&, const RaycastHit& hit) {
        EXPECT_EQ(hit.gameObject(), &target.gameObject());
        // Taken at the moment of the shot, as the heading at the end of the run would not show how
        // well the guard was aimed when it fired.
        offAtShot.push_back(offBearing(*g.brain, at));
    });
    // Too short for the reaction to be over: the guard has noticed the target but must not have
    // hit it yet.
    world.stepSeconds(0.3f, kDt);
    EXPECT_EQ(g.brain->state(), EnemyBrain::State::Alert);
    EXPECT_TRUE(target.damage.empty());
    world.stepSeconds(3.0f, kDt);
    EXPECT_EQ(g.brain->state(), EnemyBrain::State::Attack);
    ASSERT_GE(target.damage.size(), 3u);
    // The target stands in view from time zero, so the time of the first hit can be compared with
    // the reaction time directly.
    EXPECT_GE(target.times.front(), g.brain->reactionTime);
    for (float off : offAtShot) EXPECT_LE(off, g.brain->aimTolerance);
    float lo = 1e9f, hi = -1e9f;
    for (size_t i = 0; i < target.damage.size(); ++i) {
        lo = std::min(lo, target.damage[i]);
        hi = std::max(hi, target.damage[i]);
        // The attacker's position is the guard's root, not the gun, which sits off to the side and
        // higher.
        EXPECT_EQ(target.attackers[i], Vec3(0.0f));
    }
    EXPECT_GE(lo, 4.0f);
    EXPECT_LE(hi, 9.0f);
    EXPECT_LT(lo, hi) << "the damage varies from shot to shot";
}

TEST_F(EnemyBrainTest, AShotInTheBackTurnsTheGuardToTheShooter) {
    Guard g = addGuard(Vec3(0.0f));
    Dummy& target = addTarget({0, 0.9f, -15});
    world.stepSeconds(1.0f, kDt);
    // A full second without alarm shows that the guard does not notice the target by itself, so
    // the turn that follows comes from the hit.
    EXPECT_EQ(g.brain->state(), EnemyBrain::State::Guard);
    g.body->Damage(10.0f, 1.0f, Vec3(0, 0, 1));  // fired from behind, along +z
    world.stepSeconds(3.0f, kDt);
    EXPECT_LE(offBearing(*g.brain, target.transform().position()), g.brain->aimTolerance);
    EXPECT_FALSE(target.damage.empty());
}

TEST_F(EnemyBrainTest, ShotsComeInBurstsOfTheirSizeWithPausesBetween) {
    Guard g = addGuard(Vec3(0.0f));
    g.gun->burstShots = 2;
    g.gun->randomShots = 3;  // 2 to 4 shots
    g.gun->fireRate = 0.1f;
    g.gun->burstPause = 0.8f;
    Dummy& target = addTarget({0, 0.9f, 10});
    world.stepSeconds(12.0f, kDt);
    const std::vector<float>& t = target.times;
    ASSERT_GE(t.size(), 10u);
    // Starts at 1 because the first shot has no gap before it.
    std::vector<int> bursts{1};
    for (size_t i = 1; i < t.size(); ++i) {
        const float gap = t[i] - t[i - 1];
        // Lies between the 0.1 s fire rate and the 0.8 s pause, so each gap falls clearly on one
        // side.
        if (gap < 0.5f) {
            EXPECT_NEAR(gap, 0.1f, kDt * 1.5f);
            ++bursts.back();
        } else {
            EXPECT_NEAR(gap, 0.8f, kDt * 1.5f);
            bursts.push_back(1);
        }
    }
    bursts.pop_back();  // the last may have been cut short by the end of the run
    bool sizesVary = false;
    for (int b : bursts) {
        EXPECT_GE(b, 2);
        EXPECT_LE(b, 4);
        sizesVary |= b != bursts.front();
    }
    // Sizes are random, so this needs many bursts: at 0.9 to 1.1 s for shots and pause together,
    // 12 s hold about ten.
    EXPECT_TRUE(sizesVary);
}

TEST_F(EnemyBrainTest, ALostTargetIsWatchedForThenTheGuardGoesBackToItsPost) {
    Guard g = addGuard(Vec3(0.0f));
    g.brain->searchTime = 2.0f;
    Dummy& target = addTarget({0, 0.9f, 10});
    world.stepSeconds(2.0f, kDt);
    ASSERT_EQ(g.brain->state(), EnemyBrain::State::Attack);
    target.gameObject().setActive(false);
    world.stepSeconds(0.5f, kDt);
    EXPECT_EQ(g.brain->state(), EnemyBrain::State::Search);
    // The remembered point is 0.3 above the target's origin at 0.9.
    EXPECT_EQ(g.brain->lastSeenPosition(), Vec3(0, 1.2f, 10));
    // Back in sight while searching: it fires again at once.
    target.gameObject().setActive(true);
    const size_t before = target.damage.size();
    // Shorter than the 0.3 s in which a newly alerted guard has still not hit anything in the
    // reaction test, so a hit here means the reaction is not waited for again.
    world.stepSeconds(0.2f, kDt);
    EXPECT_GT(target.damage.size(), before);
    target.gameObject().setActive(false);
    // Covers the 2 s search with 0.6 s to spare.
    world.stepSeconds(2.6f, kDt);
    EXPECT_EQ(g.brain->state(), EnemyBrain::State::Guard);
}

TEST_F(EnemyBrainTest, ADeadGuardFallsAndStopsShootingAndAStoodDownOneHoldsFire) {
    Guard dead = addGuard(Vec3(0.0f));
    Guard calm = addGuard(Vec3(3, 0, 0));
    // Halfway between the two guards, so both have it at the same distance and angle.
    Dummy& target = addTarget({1.5f, 0.9f, 10});
    world.stepSeconds(2.0f, kDt);
    ASSERT_FALSE(target.damage.empty());
    // Far more than the 100 health a guard starts with. The shot flies along -z into the guard's
    // front, so its up axis must tip towards -z.
    dead.body->Damage(500.0f, 1.0f, Vec3(0, 0, -1));
    calm.brain->standDown();
    const size_t shots = target.damage.size();
    world.stepSeconds(3.0f, kDt);
    EXPECT_LE(target.damage.size(), shots + 1) << "at most a shot already under way";
    // The target is still in plain view, so standing down must override sight.
    EXPECT_EQ(calm.brain->state(), EnemyBrain::State::Guard);
    EXPECT_TRUE(dead.fall->fallen());
    EXPECT_NEAR(angleBetween(dead.brain->transform().up(), axes::up), 85.0f, 1.0f);
    EXPECT_LT(dead.brain->transform().up().z, 0.0f) << "it topples backwards";
    EXPECT_FALSE(dead.body->getComponent<CapsuleCollider>()->enabled());
}

TEST_F(EnemyBrainTest, AnotherGuardInTheLineOfFireStopsTheShotUnharmed) {
    Guard shooter = addGuard(Vec3(0.0f));
    Guard friendly = addGuard({0, 0, 5}, 180.0f);
    Dummy& target = addTarget({0, 0.9f, 10});
    // With both brains off nobody fires unasked, and the single Fire below is the only shot to
    // count.
    shooter.brain->setEnabled(false);
    friendly.brain->setEnabled(false);
    int struckFriend = 0;
    EnemyWeapon::shotHit.add([&](EnemyWeapon&, const RaycastHit& hit) {
        // The collider sits on the Body child, so the hit is matched through the guard's root.
        struckFriend += hit.transform()->isChildOf(friendly.brain->transform());
    });
    world.step(1, kDt);
    // The line from the gun at (0.2, 1.4, 0.5) to this point passes z 5 at about x 0.11 and y
    // 1.31, inside the other guard's 0.3 capsule. Fire still reports true, as the shot was made.
    ASSERT_TRUE(shooter.gun->Fire({0, 1.2f, 10}));
    EXPECT_EQ(struckFriend, 1);
    EXPECT_FLOAT_EQ(friendly.health->health, 100.0f);
    EXPECT_TRUE(target.damage.empty());
}

}  // namespace
}  // namespace kw
