/*
 * Checks how trails collect and drop points, and how line points are turned into world positions.
 * Trail tests pass the time straight to record, so they control a point's age without stepping the
 * world.
 */
#include <gtest/gtest.h>

#include "platform/graphics/line_renderer.h"
#include "support/test_world.h"

namespace kw {
namespace {

TrailRenderer& makeTrail(test::TestWorld& world, int maxPoints) {
    GameObject& o = world.createObject("Bullet");
    // The hold lasts until the function returns, so the limits below are all set while it is in
    // force.
    World::LifecycleHold hold(world);
    auto& t = o.addComponent<TrailRenderer>();
    t.maxPoints = maxPoints;
    t.minVertexDistance = 0.5f;
    t.time = 0.1f;
    return t;
}

TEST(TrailRenderer, LeavesPointsAsItMovesAndForgetsOldOnes) {
    test::TestWorld world;
    auto& trail = makeTrail(world, 8);
    trail.record(0.0f);
    trail.transform().setPosition({0.2f, 0, 0});
    trail.record(0.01f);  // closer than minVertexDistance: no point
    EXPECT_EQ(trail.pointCount(), 1u);
    trail.transform().setPosition({1, 0, 0});
    trail.record(0.05f);
    EXPECT_EQ(trail.pointCount(), 2u);
    trail.record(0.12f);  // the first point (left at 0) is older than 0.1 s
    // At 0.12 the first point is 0.12 s old and goes, while the one left at 0.05 is 0.07 s old and
    // stays. The object has not moved, so nothing is added.
    ASSERT_EQ(trail.pointCount(), 1u);
    EXPECT_FLOAT_EQ(trail.point(0).position.x, 1.0f);
}

TEST(TrailRenderer, AFullTrailDropsItsOldestPointAndReEnablingClearsIt) {
    test::TestWorld world;
    auto& trail = makeTrail(world, 3);
    for (int i = 0; i < 5; ++i) {
        trail.transform().setPosition({float(i), 0, 0});
        // Points are 1 apart and share one time, so neither distance nor age interferes. With room
        // for three, x = 0 and 1 are dropped and 2, 3, 4 remain, oldest first.
        trail.record(0.0f);
    }
    ASSERT_EQ(trail.pointCount(), 3u);
    EXPECT_FLOAT_EQ(trail.point(0).position.x, 2.0f);
    EXPECT_FLOAT_EQ(trail.point(2).position.x, 4.0f);
    trail.setEnabled(false);
    trail.setEnabled(true);
    EXPECT_EQ(trail.pointCount(), 0u);
}

TEST(LineRenderer, LocalPointsMoveWithTheObject) {
    test::TestWorld world;
    auto& line = world.spawn<LineRenderer>("Laser");
    line.setSegment({0, 0, 0}, {0, 0, 2});
    line.useWorldSpace = false;
    line.transform().setPosition({5, 0, 0});
    EXPECT_EQ(line.worldPosition(1), Vec3(5, 0, 2));
    line.useWorldSpace = true;
    // Switching back gives the original numbers, so the stored points are not rewritten when the
    // space changes.
    EXPECT_EQ(line.worldPosition(1), Vec3(0, 0, 2));
}

}  // namespace
}  // namespace kw
