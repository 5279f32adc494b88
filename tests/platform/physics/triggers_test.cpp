#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics_scene.h"

namespace kw {
namespace {

using test::makeBox;
using test::makeFloor;
using test::makeSphere;
using test::physics;

constexpr float kStep = 0.02f;

/// Writes down every trigger call it gets, with the other object's name and the physics step.
class Recorder : public Component {
  public:
    std::vector<std::string>* log = nullptr;
    void onTriggerEnter(Collider& other) override { note("enter", other); }
    void onTriggerStay(Collider& other) override { note("stay", other); }
    void onTriggerExit(Collider& other) override { note("exit", other); }
    int stays = 0;

  private:
    void note(const char* what, Collider& other) {
        if (std::string(what) == "stay") {
            ++stays;
            if (stays > 1) return;  // one line for a run of stays keeps the expectations readable
        } else {
            stays = 0;
        }
        log->push_back(gameObject().name + ":" + what + ":" + other.gameObject().name);
    }
};

struct Scene {
    test::TestWorld world;
    std::vector<std::string> log;
    BoxCollider* zone = nullptr;
    RigidBody* ball = nullptr;

    /// A trigger zone at the origin and a ball above it that falls through.
    Scene() {
        zone = &makeBox(world, "Zone", Vec3(0), Vec3(2, 2, 2));
        zone->isTrigger = true;
        zone->gameObject().addComponent<Recorder>().log = &log;
        SphereCollider& s = makeSphere(world, "Ball", Vec3(0, 2, 0), 0.25f);
        ball = &s.gameObject().addComponent<RigidBody>();
        s.gameObject().addComponent<Recorder>().log = &log;
    }
};

TEST(Triggers, EnterStayExitOnBothObjectsAndTheZoneBlocksNothing) {
    Scene s;
    s.world.step(100, kStep);
    const std::vector<std::string> expected = {"Zone:enter:Ball", "Ball:enter:Zone", "Zone:stay:Ball",
                                               "Ball:stay:Zone",  "Zone:exit:Ball",  "Ball:exit:Zone"};
    EXPECT_EQ(s.log, expected);
    EXPECT_LT(s.ball->transform().position().y, -2.0f);  // fell through
}

TEST(Triggers, NothingBetweenTwoStaticCollidersOrIgnoredOnes) {
    {
        // A piece of level geometry inside a zone: neither moves, so neither hears of the other.
        Scene s;
        makeBox(s.world, "Rock", Vec3(0), Vec3(0.5f, 0.5f, 0.5f)).gameObject().addComponent<Recorder>().log =
            &s.log;
        s.ball->gameObject().setActive(false);
        s.world.step(10, kStep);
        EXPECT_TRUE(s.log.empty());
    }
    {
        Scene s;
        physics(s.world).ignoreLayerCollision(0, 0);
        s.world.step(100, kStep);
        EXPECT_TRUE(s.log.empty());
        physics(s.world).ignoreLayerCollision(0, 0, false);
    }
    {
        Scene s;
        physics(s.world).ignoreCollision(*s.zone, *s.ball->getComponent<Collider>());
        s.world.step(100, kStep);
        EXPECT_TRUE(s.log.empty());
    }
}

TEST(Triggers, LeavingPhysicsEndsTheOverlapAtOnce) {
    struct Case {
        const char* name;
        void (*leave)(Scene&);
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"ball switched off", [](Scene& s) { s.ball->gameObject().setActive(false); }, {"Zone:exit:Ball"}},
        {"ball collider disabled",
         [](Scene& s) { s.ball->getComponent<Collider>()->setEnabled(false); },
         {"Zone:exit:Ball", "Ball:exit:Zone"}},
        {"ball destroyed", [](Scene& s) { s.world.destroy(s.ball->gameObject()); }, {"Zone:exit:Ball"}},
        {"zone switched off", [](Scene& s) { s.zone->gameObject().setActive(false); }, {"Ball:exit:Zone"}},
        {"collision ignored",
         [](Scene& s) { physics(s.world).ignoreCollision(*s.zone, *s.ball->getComponent<Collider>()); },
         {"Zone:exit:Ball", "Ball:exit:Zone"}},
    };
    for (const Case& c : cases) {
        Scene s;
        s.ball->useGravity = false;
        s.ball->transform().setPosition(Vec3(0));
        s.world.step(3, kStep);
        ASSERT_EQ(s.log.size(), 4u) << c.name;  // entered and staying
        s.log.clear();
        c.leave(s);
        s.world.step(1, 0.0f);  // deferred destroys happen at the end of a frame
        EXPECT_EQ(s.log, c.expected) << c.name;
        s.log.clear();
        s.world.step(5, kStep);
        EXPECT_TRUE(s.log.empty()) << c.name << ": " << (s.log.empty() ? "" : s.log[0]);
    }
}

TEST(Triggers, AChildTriggerOfAMoverTellsTheMoverToo) {
    test::TestWorld world;
    std::vector<std::string> log;
    makeFloor(world);
    GameObject& player = world.createObject("Player");
    player.transform().setPosition(Vec3(0, 1.05f, 0));
    player.addComponent<CharacterMover>();
    player.addComponent<Recorder>().log = &log;
    GameObject& reach = world.createObject("Reach", &player);
    reach.transform().setLocalPosition(Vec3(0, 0.5f, 0));  // clear of the floor
    SphereCollider& sense = reach.addComponent<SphereCollider>();
    sense.radius = 1.0f;
    sense.isTrigger = true;
    makeBox(world, "Pickup", Vec3(5, 1, 0), Vec3(0.5f, 0.5f, 0.5f))
        .gameObject()
        .addComponent<Recorder>()
        .log = &log;
    world.step(2, kStep);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(sense.attachedMover(), player.getComponent<CharacterMover>());
    player.getComponent<CharacterMover>()->move(Vec3(4, 0, 0));
    world.step(1, kStep);
    // The static pickup does not trip the mover's own capsule (it is in the way of nothing), but the
    // sensing sphere reports to its object and to the player.
    const std::vector<std::string> expected = {"Player:enter:Pickup", "Pickup:enter:Reach"};
    EXPECT_EQ(log, expected);
}

/// A mine: whatever enters it is switched off, and the mine destroys itself.
class Mine : public Component {
  public:
    void onTriggerEnter(Collider& other) override {
        other.setEnabled(false);
        world().destroy(gameObject());
    }
};

TEST(Triggers, HandlersMaySwitchOffOrDestroyWhatTheyAreToldAbout) {
    Scene s;
    s.zone->gameObject().addComponent<Mine>();
    // A second ball enters in the same step.
    SphereCollider& other = makeSphere(s.world, "Other", Vec3(0.5f, 2, 0), 0.25f);
    other.gameObject().addComponent<RigidBody>();
    other.gameObject().addComponent<Recorder>().log = &s.log;
    const Ref<BoxCollider> zone(s.zone);
    s.world.step(100, kStep);
    EXPECT_FALSE(zone);
    EXPECT_FALSE(s.ball->getComponent<Collider>()->enabled());
    // The first ball is switched off while the zone hears of it: the zone hears the end at once, and the
    // ball, never told it was inside, hears nothing. The zone, being destroyed by then, hears nothing of
    // the second ball, which is told of the zone and then of its end when the zone goes.
    const std::vector<std::string> expected = {"Zone:enter:Ball", "Zone:exit:Ball", "Other:enter:Zone",
                                               "Other:exit:Zone"};
    EXPECT_EQ(s.log, expected);
}

TEST(IgnoreCollision, LetsABodyPassThroughAndCanBeLifted) {
    test::TestWorld world;
    BoxCollider& floor = makeFloor(world);
    SphereCollider& s = makeSphere(world, "Ball", Vec3(0, 2, 0), 0.25f);
    RigidBody& ball = s.gameObject().addComponent<RigidBody>();
    PhysicsWorld& p = physics(world);
    p.ignoreCollision(floor, s);
    EXPECT_TRUE(p.getIgnoreCollision(s, floor));
    world.step(50, kStep);
    EXPECT_LT(ball.transform().position().y, -1.0f);  // through the floor
    // Rays are not affected by ignored pairs.
    EXPECT_TRUE(p.raycast(Vec3(0, 5, 0), -axes::up, 10.0f));

    p.ignoreCollision(floor, s, false);
    ball.transform().setPosition(Vec3(0, 2, 0));
    ball.setVelocity(Vec3(0));
    world.step(100, kStep);
    EXPECT_NEAR(ball.transform().position().y, 0.25f, 0.03f);
}

TEST(IgnoreCollision, LiftedBetweenOverlappingBodiesPushesThemApart) {
    test::TestWorld world;
    BoxCollider& slab = makeBox(world, "Slab", Vec3(0, 0.5f, 0), Vec3(4, 1, 4));
    slab.gameObject().addComponent<RigidBody>().isKinematic = true;
    BoxCollider& crate = makeBox(world, "Crate", Vec3(0, 1, 0), Vec3(1, 1, 1));
    RigidBody& body = crate.gameObject().addComponent<RigidBody>();
    body.useGravity = false;
    PhysicsWorld& p = physics(world);
    p.ignoreCollision(slab, crate);
    world.step(20, kStep);
    EXPECT_FLOAT_EQ(crate.transform().position().y, 1.0f);  // half inside, untouched
    // Nothing moves, so nothing but the lifted ignore can bring them together.
    p.ignoreCollision(crate, slab, false);
    world.step(20, kStep);
    EXPECT_GT(crate.transform().position().y, 1.4f);
}

TEST(LayerMatrix, DecidesWhichLayersTouch) {
    test::TestWorld world;
    PhysicsWorld& p = physics(world);
    makeFloor(world).gameObject().setLayer(8);
    SphereCollider& s = makeSphere(world, "Ball", Vec3(0, 2, 0), 0.25f, 9);
    RigidBody& ball = s.gameObject().addComponent<RigidBody>();
    p.ignoreLayerCollision(8, 9);
    EXPECT_TRUE(p.getIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(p.layerCollisionMask(8).contains(9));
    EXPECT_TRUE(p.layerCollisionMask(8).contains(8));
    world.step(50, kStep);
    EXPECT_LT(ball.transform().position().y, -1.0f);
    // Moving the ball to a layer that does collide brings the floor back.
    s.gameObject().setLayer(10);
    ball.transform().setPosition(Vec3(0, 2, 0));
    ball.setVelocity(Vec3(0));
    world.step(100, kStep);
    EXPECT_NEAR(ball.transform().position().y, 0.25f, 0.03f);
    p.ignoreLayerCollision(40, 1);
    EXPECT_TRUE(Log::contains("layers are 0 to 31"));
}

TEST(LayerMatrix, BodiesAlreadyTouchingPartWhenTheirLayersStopColliding) {
    test::TestWorld world;
    BoxCollider& stand = makeBox(world, "Stand", Vec3(0, 0.5f, 0), Vec3(1, 1, 1), 8);
    stand.gameObject().addComponent<RigidBody>().isKinematic = true;
    BoxCollider& crate = makeBox(world, "Crate", Vec3(0, 1.5f, 0), Vec3(1, 1, 1), 9);
    crate.gameObject().addComponent<RigidBody>();
    world.step(100, kStep);
    ASSERT_NEAR(crate.transform().position().y, 1.5f, 0.05f);  // resting on the stand
    physics(world).ignoreLayerCollision(8, 9);
    world.step(50, kStep);
    EXPECT_LT(crate.transform().position().y, 0.0f);  // falls through it
}

}  // namespace
}  // namespace kw
