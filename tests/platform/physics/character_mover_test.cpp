#include <gtest/gtest.h>

#include <cmath>

#include "physics_scene.h"

namespace kw {
namespace {

using test::makeBox;
using test::makeFloor;
using test::physics;

constexpr float kFrame = 1.0f / 60.0f;

/// A player capsule (radius 0.5, 2 high, centred on its object) standing on a floor at y = 0.
struct Walker {
    test::TestWorld world;
    CharacterMover* mover = nullptr;

    explicit Walker(const Vec3& at = Vec3(0, 1.02f, 0)) {
        makeFloor(world);
        GameObject& o = world.createObject("Player");
        o.transform().setPosition(at);
        mover = &o.addComponent<CharacterMover>();
        world.step(1, kFrame);
    }
    Vec3 position() const { return mover->transform().position(); }
    /// Walks for `frames` frames at `speed` units per second along `direction`, falling under gravity.
    void walk(const Vec3& direction, float speed, int frames) {
        for (int i = 0; i < frames; ++i) {
            fall = mover->isGrounded() ? -1.0f : fall - 9.81f * kFrame;
            mover->move(direction * speed * kFrame + Vec3(0, fall * kFrame, 0));
            world.step(1, kFrame);
        }
    }
    float fall = 0.0f;
};

TEST(CharacterMover, StandsOnTheFloorAndFallsWhenLifted) {
    Walker w(Vec3(0, 3, 0));
    w.walk(Vec3(0), 0.0f, 60);
    EXPECT_TRUE(w.mover->isGrounded());
    EXPECT_TRUE(any(w.mover->collisionFlags(), CollisionFlags::Below));
    EXPECT_NEAR(w.position().y, 1.0f + w.mover->skinWidth, 0.01f);  // a skin above the floor, not in it
    EXPECT_NEAR(w.mover->groundNormal().y, 1.0f, 1e-3f);

    // Standing still still reads as standing; a jump leaves the ground.
    EXPECT_TRUE(any(w.mover->move(Vec3(0)), CollisionFlags::Below));
    EXPECT_TRUE(w.mover->isGrounded());
    w.mover->move(Vec3(0, 0.5f, 0));
    EXPECT_FALSE(w.mover->isGrounded());
    EXPECT_NEAR(w.position().y, 1.52f, 0.01f);
}

TEST(CharacterMover, StopsAtAWallAndSlidesAlongIt) {
    Walker w;
    makeBox(w.world, "Wall", Vec3(0, 2, 3), Vec3(10, 4, 1));  // its face at z = 2.5
    w.walk(axes::forward, 5.0f, 60);
    EXPECT_NEAR(w.position().z, 2.0f - w.mover->skinWidth, 0.01f);
    EXPECT_TRUE(any(w.mover->collisionFlags(), CollisionFlags::Sides));
    EXPECT_TRUE(w.mover->isGrounded());
    // Pressing into the wall at an angle keeps the sideways part of the walk.
    const float x0 = w.position().x;
    w.walk(glm::normalize(Vec3(1, 0, 1)), 5.0f, 30);
    EXPECT_NEAR(w.position().x - x0, 5.0f * 0.5f * 0.7071f, 0.05f);
    EXPECT_LT(w.position().z, 2.0f);
    // A ray still strikes the player's capsule.
    RaycastHit hit;
    ASSERT_TRUE(physics(w.world).raycast(w.position() + Vec3(5, 0, 0), -axes::right, hit, 10.0f));
    EXPECT_EQ(hit.collider.get(), w.mover);
}

TEST(CharacterMover, StepsOntoLowLedgesOnly) {
    struct Case {
        float ledge;
        bool climbs;
    };
    for (const Case c : {Case{0.2f, true}, Case{0.28f, true}, Case{0.45f, false}}) {
        Walker w;
        makeBox(w.world, "Ledge", Vec3(0, c.ledge * 0.5f, 5), Vec3(10, c.ledge, 6));  // from z = 2 to 8
        w.walk(axes::forward, 4.0f, 60);
        if (c.climbs) {
            EXPECT_GT(w.position().z, 3.0f) << c.ledge;
            EXPECT_NEAR(w.position().y, 1.0f + c.ledge + w.mover->skinWidth, 0.03f) << c.ledge;
        } else {
            // Held at the foot, and steady there frame after frame (no hopping at the ledge).
            for (int i = 0; i < 20; ++i) {
                w.walk(axes::forward, 4.0f, 1);
                ASSERT_LT(w.position().z, 2.0f) << c.ledge;
                ASSERT_NEAR(w.position().y, 1.0f + w.mover->skinWidth, 0.005f) << c.ledge << " frame " << i;
            }
        }
        EXPECT_TRUE(w.mover->isGrounded()) << c.ledge;
    }
}

TEST(CharacterMover, ClimbsGentleSlopesNotSteepOnes) {
    struct Case {
        float degrees;
        bool climbs;
    };
    for (const Case c : {Case{25.0f, true}, Case{60.0f, false}}) {
        Walker w;
        // A ramp rising along +z from z = 2.
        BoxCollider& ramp = makeBox(w.world, "Ramp", Vec3(0), Vec3(10, 0.2f, 20));
        const float a = c.degrees * kDeg2Rad;
        ramp.transform().setRotation(euler(-c.degrees, 0, 0));
        ramp.transform().setPosition(
            Vec3(0, 10.0f * std::sin(a) - 0.1f * std::cos(a), 2.0f + 10.0f * std::cos(a)));
        w.walk(axes::forward, 3.0f, 120);
        if (c.climbs) {
            EXPECT_GT(w.position().y, 2.0f) << c.degrees;
            EXPECT_TRUE(w.mover->isGrounded()) << c.degrees;
            EXPECT_NEAR(w.mover->groundNormal().y, std::cos(a), 0.02f) << c.degrees;
        } else {
            EXPECT_LT(w.position().y, 1.0f + 0.5f) << c.degrees;  // held at the foot of the slope
            EXPECT_LT(w.position().z, 2.5f) << c.degrees;
        }
    }
}

TEST(CharacterMover, WorksItsWayOutOfOverlapsAndPassesIgnoredAndTriggerColliders) {
    Walker w;
    BoxCollider& crate =
        makeBox(w.world, "Crate", Vec3(0.8f, 1, 0), Vec3(1, 2, 1));  // half inside the player
    w.mover->move(Vec3(0));
    EXPECT_LT(w.position().x, 0.8f - 1.0f + 1e-3f);  // pushed clear of the crate's face at x = 0.3
    crate.gameObject().setActive(false);

    BoxCollider& glass = makeBox(w.world, "Glass", Vec3(0, 1, 3), Vec3(10, 4, 0.2f));
    BoxCollider& zone = makeBox(w.world, "Zone", Vec3(0, 1, 6), Vec3(10, 4, 1));
    zone.isTrigger = true;
    physics(w.world).ignoreCollision(*w.mover, glass);
    w.walk(axes::forward, 5.0f, 120);
    EXPECT_GT(w.position().z, 8.0f);
}

TEST(CharacterMover, SwitchedOffItMovesFreely) {
    Walker w;
    makeBox(w.world, "Wall", Vec3(0, 2, 3), Vec3(10, 4, 1));
    w.mover->setEnabled(false);
    w.mover->move(Vec3(0, 0, 5));
    EXPECT_NEAR(w.position().z, 5.0f, 1e-5f);
    EXPECT_EQ(w.mover->collisionFlags(), CollisionFlags::None);
    EXPECT_FALSE(w.mover->isGrounded());
}

}  // namespace
}  // namespace kw
