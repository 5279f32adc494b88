/*
 * Checks the camera's mapping between world and viewport, its projection matrix and its layer
 * mask. Points are projected to the viewport and viewport points are turned back into rays, so
 * each direction tests the other. The aspect ratio is passed in with each call that needs it.
 */
#include <gtest/gtest.h>

#include "platform/graphics/camera.h"
#include "support/test_world.h"

namespace kw {
namespace {

constexpr float kAspect = 16.0f / 9.0f;

TEST(Camera, ViewportPointsAndRaysAgreeWithTheWorldAxes) {
    test::TestWorld world;
    auto& cam = world.spawn<Camera>("Eye");
    cam.transform().setPosition({1, 2, 3});

    // Straight ahead lands in the middle, +x to the right, +y up, depth in metres.
    const Vec3 ahead = cam.worldToViewportPoint({1, 2, 13}, kAspect);
    EXPECT_NEAR(ahead.x, 0.5f, 1e-5f);
    EXPECT_NEAR(ahead.y, 0.5f, 1e-5f);
    // Depth is the distance along the view, 13 - 3 = 10, not a value squeezed into 0 to 1.
    EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
    EXPECT_GT(cam.worldToViewportPoint({3, 2, 13}, kAspect).x, 0.5f);
    EXPECT_GT(cam.worldToViewportPoint({1, 4, 13}, kAspect).y, 0.5f);

    // Turned to the right by 90 degrees, the camera looks along +x.
    cam.transform().setEulerAngles({0, 90, 0});
    const ViewRay centre = cam.viewportPointToRay({0.5f, 0.5f}, kAspect);
    EXPECT_NEAR(centre.direction.x, 1.0f, 1e-5f);

    // Any viewport point maps back onto itself along its ray.
    for (Vec2 v : {Vec2(0.1f, 0.2f), Vec2(0.9f, 0.7f), Vec2(0.5f, 0.0f)}) {
        const ViewRay ray = cam.viewportPointToRay(v, kAspect);
        // The distance along the ray is arbitrary: every point on it must project to the same
        // viewport position.
        const Vec3 back = cam.worldToViewportPoint(ray.origin + ray.direction * 25.0f, kAspect);
        EXPECT_NEAR(back.x, v.x, 1e-4f);
        EXPECT_NEAR(back.y, v.y, 1e-4f);
    }
}

TEST(Camera, AScaledParentDoesNotStretchTheView) {
    test::TestWorld world;
    GameObject& rig = world.createObject("Rig");
    rig.transform().setLocalScale({3, 3, 3});
    auto& cam = world.createObject("Eye", &rig).addComponent<Camera>();
    const Vec3 p = cam.worldToViewportPoint({0, 0, 10}, kAspect);
    // If the rig's scale of 3 leaked into the view, this depth would come out as 10 / 3, about
    // 3.33.
    EXPECT_NEAR(p.z, 10.0f, 1e-4f);
    EXPECT_NEAR(p.x, 0.5f, 1e-5f);
}

TEST(Camera, BadSettingsStillGiveAUsableProjection) {
    test::TestWorld world;
    auto& cam = world.spawn<Camera>("Eye");
    cam.fieldOfView = 0.0f;
    cam.nearClip = -1.0f;
    cam.farClip = -5.0f;
    // A zero angle and a zero aspect would each lead to a division by zero in a plain perspective
    // formula. The check covers all 16 entries and rejects both infinity and NaN.
    const Mat4 m = cam.projectionMatrix(0.0f);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(m[c][r]));
}

TEST(Camera, CullingMaskSelectsLayers) {
    Camera cam;
    cam.cullingMask = 1u << 9;
    EXPECT_TRUE(cam.drawsLayer(9));
    EXPECT_FALSE(cam.drawsLayer(0));
    // Shifting a 32-bit value by 32 or by a negative count is undefined in C++, so layers outside
    // 0 to 31 have to be answered without the shift.
    EXPECT_FALSE(cam.drawsLayer(32));
    EXPECT_FALSE(cam.drawsLayer(-1));
}

}  // namespace
}  // namespace kw
