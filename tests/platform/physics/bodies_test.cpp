#include <gtest/gtest.h>

#include <cmath>

#include "physics_scene.h"

namespace kw {
namespace {

using test::makeBox;
using test::makeFloor;
using test::makeSphere;
using test::physics;

constexpr float kStep = 0.02f;

RigidBody& dropBall(World& world, const Vec3& at, float radius = 0.5f) {
    SphereCollider& s = makeSphere(world, "Ball", at, radius);
    return s.gameObject().addComponent<RigidBody>();
}

TEST(RigidBody, FallsUnderGravityAndComesToRestOnTheFloor) {
    test::TestWorld world;
    makeFloor(world);
    RigidBody& ball = dropBall(world, Vec3(0, 10, 0));
    world.step(25, kStep);  // half a second of free fall
    const float fallen = 10.0f - ball.transform().position().y;
    EXPECT_NEAR(fallen, 0.5f * 9.81f * 0.25f, 0.1f);
    EXPECT_NEAR(ball.velocity().y, -9.81f * 0.5f, 0.1f);
    world.step(200, kStep);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f);  // resting on the floor, not in it
    EXPECT_NEAR(glm::length(ball.velocity()), 0.0f, 0.05f);
}

TEST(RigidBody, GravityOffKinematicAndMassIn) {
    test::TestWorld world;
    RigidBody& floating = dropBall(world, Vec3(0, 5, 0));
    floating.useGravity = false;
    RigidBody& held = dropBall(world, Vec3(3, 5, 0));
    held.isKinematic = true;
    world.step(50, kStep);
    EXPECT_FLOAT_EQ(floating.transform().position().y, 5.0f);
    EXPECT_FLOAT_EQ(held.transform().position().y, 5.0f);

    // An impulse changes the speed by impulse / mass at once; a velocity change ignores the mass.
    floating.mass = 2.0f;
    world.step(1, kStep);
    floating.addForce(Vec3(4, 0, 0), ForceMode::Impulse);
    EXPECT_NEAR(floating.velocity().x, 2.0f, 1e-5f);
    floating.addForce(Vec3(1, 0, 0), ForceMode::VelocityChange);
    EXPECT_NEAR(floating.velocity().x, 3.0f, 1e-5f);
    // A force acts over the next step: 100 N on 2 kg for 0.02 s adds 1 m/s.
    floating.addForce(Vec3(100, 0, 0));
    EXPECT_NEAR(floating.velocity().x, 3.0f, 1e-5f);
    world.step(1, kStep);
    EXPECT_NEAR(floating.velocity().x, 4.0f, 1e-4f);
    // Forces on a kinematic body do nothing.
    held.addForce(Vec3(100, 0, 0), ForceMode::Impulse);
    EXPECT_EQ(held.velocity(), Vec3(0.0f));
}

TEST(RigidBody, SpinIsHeldBelowItsMaximum) {
    test::TestWorld world;
    RigidBody& spinner = dropBall(world, Vec3(0, 5, 0));
    spinner.useGravity = false;
    spinner.angularDrag = 0.0f;
    spinner.maxAngularVelocity = 10.0f;
    world.step(1, kStep);
    spinner.addRelativeTorque(Vec3(0, 1000, 0), ForceMode::VelocityChange);
    EXPECT_NEAR(glm::length(spinner.angularVelocity()), 1000.0f, 1e-2f);  // held at the step
    world.step(1, kStep);
    EXPECT_NEAR(glm::length(spinner.angularVelocity()), 10.0f, 1e-3f);
    spinner.setAngularVelocity(Vec3(50, 0, 0));
    EXPECT_NEAR(glm::length(spinner.angularVelocity()), 10.0f, 1e-3f);
    // Raising the maximum lets it spin faster (casings are thrown with 1000).
    spinner.maxAngularVelocity = 1000.0f;
    spinner.setAngularVelocity(Vec3(500, 0, 0));
    world.step(1, kStep);
    EXPECT_NEAR(glm::length(spinner.angularVelocity()), 500.0f, 1.0f);
}

TEST(RigidBody, ForceAtAPointPushesAndTurns) {
    test::TestWorld world;
    BoxCollider& box = makeBox(world, "Crate", Vec3(0, 5, 0), Vec3(1, 1, 1));
    RigidBody& body = box.gameObject().addComponent<RigidBody>();
    body.useGravity = false;
    world.step(1, kStep);
    body.addForceAtPosition(Vec3(0, 0, 1), Vec3(0.5f, 5, 0),
                            ForceMode::Impulse);  // on the right edge, forward
    EXPECT_GT(body.velocity().z, 0.0f);
    EXPECT_LT(body.angularVelocity().y, 0.0f);  // turns left about y (left-handed: +y turns right)
}

TEST(RigidBody, SettingTheTransformTeleportsAndSwitchingOffRemovesIt) {
    test::TestWorld world;
    makeFloor(world);
    RigidBody& ball = dropBall(world, Vec3(0, 0.5f, 0));
    world.step(10, kStep);
    ball.transform().setPosition(Vec3(0, 20, 0));
    world.step(1, kStep);
    EXPECT_GT(ball.transform().position().y, 19.9f);
    ball.setVelocity(Vec3(0));

    // Switched off, it neither falls nor is struck; back on, it carries on from where it was put.
    ball.gameObject().setActive(false);
    world.step(20, kStep);
    EXPECT_GT(ball.transform().position().y, 19.9f);
    EXPECT_FALSE(physics(world).raycast(Vec3(0, 30, 0), -axes::up, 15.0f));
    ball.transform().setPosition(Vec3(4, 5, 0));
    ball.gameObject().setActive(true);
    world.step(1, kStep);
    EXPECT_NEAR(ball.transform().position().x, 4.0f, 1e-4f);
    EXPECT_LT(ball.transform().position().y, 5.0f);
}

TEST(RigidBody, KinematicBodyPushesDynamicOnes) {
    test::TestWorld world;
    BoxCollider& pusher = makeBox(world, "Pusher", Vec3(-2, 1, 0), Vec3(1, 2, 2));
    RigidBody& kin = pusher.gameObject().addComponent<RigidBody>();
    kin.isKinematic = true;
    RigidBody& ball = dropBall(world, Vec3(0, 1, 0));
    ball.useGravity = false;
    world.step(1, kStep);
    for (int i = 0; i < 50; ++i) {
        pusher.transform().translate(Vec3(0.05f, 0, 0), Space::World);
        world.step(1, kStep);
    }
    EXPECT_NEAR(pusher.transform().position().x, 0.5f, 1e-4f);
    EXPECT_GT(ball.transform().position().x, 1.0f);  // shoved ahead of the pusher's face
}

TEST(RigidBody, ASleepingBodyWakesWhenItsSupportMovesOrGoes) {
    struct Case {
        const char* name;
        void (*change)(BoxCollider&);
    };
    const Case cases[] = {
        {"floor switched off", [](BoxCollider& f) { f.gameObject().setActive(false); }},
        {"floor collider destroyed", [](BoxCollider& f) { f.world().destroy(f); }},
        {"floor moved down", [](BoxCollider& f) { f.transform().translate(Vec3(0, -3, 0), Space::World); }},
    };
    for (const Case& c : cases) {
        test::TestWorld world;
        BoxCollider& floor = makeFloor(world);
        RigidBody& ball = dropBall(world, Vec3(0, 0.6f, 0));
        world.step(250, kStep);
        ASSERT_TRUE(ball.isSleeping()) << c.name;
        c.change(floor);
        world.step(30, kStep);
        EXPECT_FALSE(ball.isSleeping()) << c.name;
        EXPECT_LT(ball.transform().position().y, 0.0f) << c.name;
    }
}

TEST(RigidBody, BadMassIsReportedAndMadeSafe) {
    test::TestWorld world;
    RigidBody& ball = dropBall(world, Vec3(0, 5, 0));
    ball.mass = 0.0f;
    world.step(5, kStep);
    EXPECT_TRUE(Log::contains("field 'mass' is 0"));
    EXPECT_LT(ball.transform().position().y, 5.0f);  // still a falling body
    EXPECT_TRUE(std::isfinite(ball.transform().position().y));
}

/// A few boxes tumbling onto a slope and into each other.
uint64_t tumble(uint64_t seed, int steps, uint64_t* physicsHash = nullptr) {
    test::TestWorld world(seed);
    BoxCollider& ramp = makeBox(world, "Ramp", Vec3(0, 0, 0), Vec3(20, 1, 20));
    ramp.transform().setRotation(euler(0, 0, 20));
    for (int i = 0; i < 12; ++i) {
        BoxCollider& b =
            makeBox(world, "Box" + std::to_string(i),
                    Vec3(float(i % 4) - 1.5f, 3.0f + float(i), float(i / 4)), Vec3(0.8f, 0.8f, 0.8f));
        b.transform().setRotation(euler(float(i) * 10.0f, float(i) * 17.0f, 0));
        b.gameObject().addComponent<RigidBody>().mass = 1.0f + float(i % 3);
    }
    world.step(steps, 1.0f / 60.0f);
    if (physicsHash) *physicsHash = physics(world).stateHash();
    return world.stateHash();
}

TEST(PhysicsWorld, SameSceneSameInputsSameStateBitForBit) {
    uint64_t p1 = 0, p2 = 0, early = 0;
    const uint64_t first = tumble(5, 300, &p1);
    EXPECT_EQ(first, tumble(5, 300, &p2));
    EXPECT_EQ(p1, p2);
    tumble(5, 150, &early);
    EXPECT_NE(p1, early);  // the hash does follow the bodies
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

void buildTumbleScene(World& world) {
    test::makeFloor(world);
    for (int i = 0; i < 6; ++i) {
        BoxCollider& b = test::makeBox(world, "Box" + std::to_string(i),
                                       Vec3(float(i) * 0.3f, 2.0f + float(i), 0), Vec3(0.8f, 0.8f, 0.8f));
        b.transform().setRotation(euler(float(i) * 13.0f, float(i) * 7.0f, 0));
        b.gameObject().addComponent<RigidBody>();
    }
}

std::vector<float> boxPoses(World& world) {
    std::vector<float> out;
    for (const auto& o : world.objects()) {
        if (o->name.rfind("Box", 0) != 0 || o->destroying()) continue;
        const Vec3 p = o->transform().position();
        const Quat q = o->transform().rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

TEST(PhysicsWorld, EachSceneLoadStartsAFreshWorldThatPlaysTheSame) {
    test::TestWorld world;
    world.setSceneList({{"Tumble", buildTumbleScene}});
    // Something that outlives scene loads and still takes part afterwards.
    BoxCollider& keeper = test::makeBox(world, "Keeper", Vec3(50, 0, 0), Vec3(1, 1, 1));
    world.dontDestroyOnLoad(keeper.gameObject());

    ASSERT_TRUE(world.loadSceneNow(0));
    world.step(120, 0.02f);
    const std::vector<float> first = boxPoses(world);
    ASSERT_EQ(first.size(), 6u * 7u);
    ASSERT_TRUE(world.loadSceneNow(0));  // a restart of the level, after a different history
    world.step(120, 0.02f);
    EXPECT_EQ(boxPoses(world), first);                                            // bit for bit
    EXPECT_TRUE(test::physics(world).raycast(Vec3(50, 5, 0), -axes::up, 10.0f));  // the keeper is still there
    EXPECT_EQ(test::physics(world).colliders().size(), 8u);                       // floor, six boxes, keeper
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

TEST(RigidBody, ChildCollidersMoveWithTheBodyAndFollowReparenting) {
    test::TestWorld world;
    test::makeFloor(world);
    BoxCollider& crate = test::makeBox(world, "Crate", Vec3(0, 5, 0), Vec3(1, 1, 1));
    RigidBody& body = crate.gameObject().addComponent<RigidBody>();
    SphereCollider& handle = test::makeSphere(world, "Handle", Vec3(3, 5, 0), 0.2f);
    world.step(1, 0.02f);
    EXPECT_EQ(handle.attachedRigidbody(), nullptr);
    EXPECT_EQ(crate.attachedRigidbody(), &body);
    EXPECT_EQ(body.mainCollider(), &crate);

    handle.transform().setParent(&crate.transform());
    handle.transform().setLocalPosition(Vec3(0, 0.7f, 0));
    RaycastHit hit;
    ASSERT_TRUE(test::physics(world).raycast(Vec3(0, 20, 0), -axes::up, hit, 30.0f));
    EXPECT_EQ(hit.collider.get(), &handle);
    EXPECT_EQ(hit.rigidbody(), &body);  // the hit reaches the body through the part
    world.step(100, 0.02f);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);  // the part did not hold the body up
    ASSERT_TRUE(test::physics(world).raycast(Vec3(0, 20, 0), -axes::up, hit, 30.0f));
    EXPECT_NEAR(hit.point.y, 1.4f, 0.05f);  // and it came down with it

    handle.transform().setParent(nullptr);
    world.step(1, 0.02f);
    EXPECT_EQ(handle.attachedRigidbody(), nullptr);
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// A pooled object is switched on and pushed in the same frame, before any physics step: the push must
// act on its own mass, not on a default one.
TEST(RigidBody, APushBeforeTheFirstStepUsesTheBodysMass) {
    struct Case {
        const char* what;
        bool pooled;  ///< switched off and on again first, as the effect pool does
    };
    for (const Case& c : {Case{"fresh", false}, Case{"from a pool", true}}) {
        SCOPED_TRACE(c.what);
        test::TestWorld world;
        GameObject& o = world.createObject("casing");
        o.addComponent<BoxCollider>().size = Vec3(0.01f, 0.01f, 0.03f);
        RigidBody& body = o.addComponent<RigidBody>();
        body.mass = 0.01f;
        body.useGravity = false;
        if (c.pooled) {
            world.step(1, 0.02f);
            o.setActive(false);
            world.step(1, 0.02f);
            body.mass = 0.02f;
            o.setActive(true);
        }
        body.addForce(Vec3(0.001f, 0, 0), ForceMode::Impulse);
        EXPECT_NEAR(body.velocity().x, 0.001f / body.mass, 1e-4f);
    }
}

}  // namespace
}  // namespace kw
