#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/services/follow_camera.h"
#include "support/test_world.h"

namespace kw {
namespace {

/// A target at the origin facing north (+z) and a follow camera somewhere else, not yet switched on.
class FollowCameraTest : public ::testing::Test {
  protected:
    FollowCameraTest() {
        target = &world.createObject("Target");
        GameObject& eye = world.createObject("EndCamera");
        eye.transform().setPosition({30, 2, 30});
        follow = &eye.addComponent<FollowCamera>();
        follow->target = target;
        follow->distance = 4.0f;
        follow->height = 2.0f;
    }
    Vec3 eye() const { return follow->transform().position(); }
    /// Where the camera ends up once it has caught up: behind the target along its heading, above it.
    Vec3 restingPlace() const {
        const Transform& t = target->transform();
        const Vec3 behind = euler(0, t.eulerAngles().y, 0) * axes::forward * follow->distance;
        return Vec3{t.position().x - behind.x, t.position().y + follow->height, t.position().z - behind.z};
    }

    test::TestWorld world;
    GameObject* target = nullptr;
    FollowCamera* follow = nullptr;
};

TEST_F(FollowCameraTest, EasesFromWhereItStandsToBehindAndAboveTheTargetAndLooksAtIt) {
    world.step(1, 0.02f);
    // One frame in, it has left its place but is nowhere near the target yet: no cut.
    EXPECT_GT(glm::length(eye() - Vec3(30, 2, 30)), 0.01f);
    EXPECT_GT(glm::length(eye() - restingPlace()), 20.0f);
    float gap = glm::length(eye() - restingPlace());
    for (int i = 0; i < 20; ++i) {
        world.step(10, 0.02f);
        const float now = glm::length(eye() - restingPlace());
        EXPECT_LE(now, gap + 1e-4f) << "closes in steadily, second " << float(i) * 0.2f;
        gap = now;
    }
    world.step(300, 0.02f);
    EXPECT_LT(glm::length(eye() - Vec3(0, 2, -4)), 0.01f);
    const Vec3 toTarget = glm::normalize(target->transform().position() - eye());
    EXPECT_GT(glm::dot(follow->transform().forward(), toTarget), 0.9999f);
}

TEST_F(FollowCameraTest, CatchingUpTakesTheSameTimeAtAnyFrameRate) {
    world.step(30, 1.0f / 30.0f);  // one second at 30 frames a second
    const Vec3 slow = eye();
    test::TestWorld other;
    GameObject& t = other.createObject("Target");
    GameObject& e = other.createObject("EndCamera");
    e.transform().setPosition({30, 2, 30});
    FollowCamera& f = e.addComponent<FollowCamera>();
    f.target = &t;
    f.distance = 4.0f;
    f.height = 2.0f;
    other.step(120, 1.0f / 120.0f);  // the same second at 120
    EXPECT_LT(glm::length(slow - e.transform().position()), 0.05f);
    EXPECT_GT(glm::length(slow - restingPlace()), 1.0f) << "still on its way after a second";
}

TEST_F(FollowCameraTest, SwingsRoundTheShortWayWhenTheTargetTurns) {
    target->transform().setEulerAngles({0, 170, 0});
    follow->snap();
    EXPECT_LT(glm::length(eye() - restingPlace()), 1e-4f);
    // Turning on through south to -170: the camera goes on round by 20 degrees, not back by 340.
    target->transform().setEulerAngles({0, -170, 0});
    for (int i = 0; i < 100; ++i) {
        world.step(1, 0.02f);
        const float yaw = std::fmod(follow->currentYaw() + 720.0f, 360.0f);
        EXPECT_TRUE(yaw >= 169.9f && yaw <= 190.1f) << "yaw " << yaw << " at frame " << i;
    }
    world.step(300, 0.02f);
    EXPECT_LT(glm::length(eye() - restingPlace()), 0.01f);
}

TEST_F(FollowCameraTest, PullsBackSmoothlyWhenDistanceAndHeightChange) {
    follow->snap();
    // The end camera's reaction to an arriving bullet: further back and higher up.
    follow->distance = 15.0f;
    follow->height = 10.0f;
    world.step(1, 0.02f);
    EXPECT_GT(follow->currentDistance(), 4.0f);
    EXPECT_LT(follow->currentDistance(), 5.0f) << "no jump";
    world.step(400, 0.02f);
    EXPECT_NEAR(follow->currentDistance(), 15.0f, 0.01f);
    EXPECT_NEAR(follow->currentHeight(), 10.0f, 0.01f);
    EXPECT_LT(glm::length(eye() - Vec3(0, 10, -15)), 0.02f);
}

TEST_F(FollowCameraTest, StandsStillWithoutATargetOrOnAFrozenClockUnlessOnRealTime) {
    world.destroy(*target);
    world.step(1, 0.02f);  // destroyed at the end of this frame
    const Vec3 left = eye();
    world.step(20, 0.02f);
    EXPECT_EQ(eye(), left) << "its target gone, it stays";

    GameObject& other = world.createObject("Other");
    follow->target = &other;
    world.clock().setTimeScale(0.0f);
    world.step(20, 0.02f);
    EXPECT_EQ(eye(), left) << "paused";
    follow->unscaledTime = true;
    world.step(20, 0.02f);
    EXPECT_GT(glm::length(eye() - left), 1.0f) << "on real time it moves on";
}

}  // namespace
}  // namespace kw
