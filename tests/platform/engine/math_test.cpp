/*
 * Checks the number, angle, rotation, transform and random helpers against values worked out by
 * hand. The cases sit mostly at the edges, where conventions differ: halves, overflow, NaN, angles
 * across 360 and ranges with equal ends. Rotations follow one left-handed convention throughout,
 * and the transform tests build on it. Random draws come from fixed seeds, so a failure repeats on
 * the next run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/math.h"
#include "platform/engine/random.h"
#include "platform/engine/transform.h"
#include "support/test_world.h"

namespace kw {
namespace {

// Compares component by component with a tolerance, because rotations built from sines and cosines
// rarely give exact zeros and ones.
void expectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, RoundingHalvesToEvenAndTruncation) {
    struct Case {
        float value;
        int rounded;
        int truncated;
    };
    // Halves go to the even neighbour, so 80.5 gives 80 but 81.5 gives 82. Truncation drops the
    // fraction towards zero, so -2.9 gives -2. Values beyond the int range stop at its ends, where
    // a plain C++ cast would be undefined.
    for (const Case& c : {Case{80.0f, 80, 80}, Case{80.5f, 80, 80}, Case{81.5f, 82, 81}, Case{80.6f, 81, 80},
                          Case{-0.5f, 0, 0}, Case{-1.5f, -2, -1}, Case{-2.9f, -3, -2}, Case{2.9f, 3, 2},
                          Case{1e12f, INT32_MAX, INT32_MAX}, Case{-1e12f, INT32_MIN, INT32_MIN}}) {
        EXPECT_EQ(roundToInt(c.value), c.rounded) << c.value;
        EXPECT_EQ(truncToInt(c.value), c.truncated) << c.value;
    }
    // NaN has no nearest integer and a plain cast of it is undefined, so the helper settles on 0.
    EXPECT_EQ(truncToInt(std::numeric_limits<float>::quiet_NaN()), 0);
    // Signed overflow is undefined in C++, so the sum stops at the limit instead of wrapping
    // round.
    EXPECT_EQ(saturatingAdd(INT32_MAX - 5, 10), INT32_MAX);
    EXPECT_EQ(saturatingAdd(INT32_MIN + 5, -10), INT32_MIN);
    EXPECT_EQ(saturatingAdd(-70, 100), 30);
}

TEST(Math, ScalarHelpers) {
    // lerp limits the factor to 1 and stops at 10, while the unclamped form carries on to 15.
    EXPECT_FLOAT_EQ(lerp(0, 10, 1.5f), 10);
    EXPECT_FLOAT_EQ(lerpUnclamped(0, 10, 1.5f), 15);
    EXPECT_FLOAT_EQ(inverseLerp(2, 4, 3), 0.5f);
    EXPECT_FLOAT_EQ(moveTowards(0, 10, 3), 3);
    // A step of 3 would pass the target at distance 1, so the result is the target itself.
    EXPECT_FLOAT_EQ(moveTowards(9, 10, 3), 10);
    // Gives the signed short way round: 350 to 10 is +20, not -340. 540 is one full turn plus 180,
    // and a half turn comes out positive.
    EXPECT_FLOAT_EQ(deltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(deltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(deltaAngle(0, 540), 180);
    // Half of the +20 way is added to 350. The result is not wrapped, so it reads 360 and not 0.
    EXPECT_FLOAT_EQ(lerpAngle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(repeat(-1, 360), 359);
    EXPECT_FLOAT_EQ(clamp(5, 0, 3), 3);
    // Zero counts as positive here, so the result is never used as a "no direction" value.
    EXPECT_FLOAT_EQ(sign(0), 1);
}

TEST(Math, SmoothDampSettlesWithoutOvershoot) {
    float v = 0, x = 0, peak = 0;
    for (int i = 0; i < 200; ++i) {
        // v carries the speed from one call to the next and has to be kept by the caller. 200
        // calls of 0.02 s cover 4 s, many times the 0.3 s smoothing time.
        x = smoothDamp(x, 10, v, 0.3f, 0.02f);
        peak = std::max(peak, x);
    }
    EXPECT_NEAR(x, 10, 1e-3f);
    EXPECT_LE(peak, 10.0f);
    float av = 0, a = 350;
    for (int i = 0; i < 200; ++i) a = smoothDampAngle(a, 10, av, 0.2f, 0.02f);
    EXPECT_NEAR(deltaAngle(a, 10), 0, 1e-2f) << "takes the short way through 360";
    // The angle climbs past 360 towards 370. Going the long way down to 10 would also satisfy the
    // difference check, but not this one.
    EXPECT_GT(a, 350.0f);
}

TEST(Math, RotationConvention) {
    // Left-handed, y up, z forward: positive yaw turns right, positive pitch looks down.
    expectVec(euler(0, 90, 0) * axes::forward, axes::right);
    expectVec(euler(90, 0, 0) * axes::forward, -axes::up);
    expectVec(euler(0, 0, 90) * axes::right, axes::up);
    const Vec3 angles(30, 200, 10);
    expectVec(eulerAngles(euler(angles)), angles, 1e-3f);
    // Angles are read back in the range from 0 to 360, so a pitch of -10 returns as 350.
    expectVec(eulerAngles(euler(-10, 0, 0)), Vec3(350, 0, 0), 1e-3f);
    expectVec(lookRotation(Vec3(1, 0, 1)) * axes::forward, glm::normalize(Vec3(1, 0, 1)));
    expectVec(lookRotation(Vec3(0, 1, 0)) * axes::forward, axes::up);  // straight up still works
    EXPECT_NEAR(angleBetween(euler(0, 0, 0), euler(0, 90, 0)), 90, 1e-3f);
    // The sign depends on the axis: seen about up, turning from forward to right is positive.
    EXPECT_NEAR(signedAngle(axes::forward, axes::right, axes::up), 90, 1e-3f);
    expectVec(moveTowards(Vec3(0), Vec3(10, 0, 0), 4), Vec3(4, 0, 0));
}

TEST(Math, TransformsWithParents) {
    test::TestWorld world;
    GameObject& parent = world.createObject("parent");
    GameObject& child = world.createObject("child", &parent);
    parent.transform().setPosition(Vec3(10, 0, 0));
    parent.transform().setEulerAngles(Vec3(0, 90, 0));
    parent.transform().setLocalScale(Vec3(2));
    child.transform().setLocalPosition(Vec3(0, 0, 1));
    // The local (0, 0, 1) is doubled by the scale to (0, 0, 2), turned by the yaw to (2, 0, 0) and
    // then moved by the parent's 10.
    expectVec(child.transform().position(), Vec3(12, 0, 0));
    expectVec(child.transform().forward(), axes::right);
    expectVec(child.transform().inverseTransformPoint(Vec3(12, 0, 0)), Vec3(0));

    child.transform().setPosition(Vec3(0, 5, 0));
    expectVec(child.transform().position(), Vec3(0, 5, 0));
    child.transform().setParent(nullptr);  // keeps its world placement
    expectVec(child.transform().position(), Vec3(0, 5, 0));
    // The scale inherited from the parent is kept as well, so detaching does not shrink the child.
    expectVec(child.transform().lossyScale(), Vec3(2));

    GameObject& orbiter = world.createObject("orbiter");
    orbiter.transform().setPosition(Vec3(1, 0, 0));
    // A quarter turn that takes forward to right also takes right to backward, hence (0, 0, -1).
    orbiter.transform().rotateAround(Vec3(0), axes::up, 90);
    expectVec(orbiter.transform().position(), Vec3(0, 0, -1));
    orbiter.transform().lookAt(Vec3(0, 0, 5));
    expectVec(orbiter.transform().forward(), axes::forward);
    orbiter.transform().rotate(Vec3(0, 90, 0), Space::Self);
    expectVec(orbiter.transform().forward(), axes::right);

    EXPECT_FALSE(parent.transform().setParent(&parent.transform())) << "cannot be its own parent";
    GameObject& grandchild = world.createObject("gc", &child);
    // Hanging an object below its own descendant would close a loop that no walk up the parents
    // could leave, so the call is refused.
    EXPECT_FALSE(child.transform().setParent(&grandchild.transform()));
    EXPECT_EQ(child.transform().find("gc"), &grandchild.transform());
}

TEST(RandomNumbers, ConventionsAndRepeatability) {
    Random a(7), b(7), c(8);
    bool differs = false;
    int lowest = 10, highest = -10;
    float fmin = 1, fmax = 0;
    for (int i = 0; i < 20000; ++i) {
        const int x = a.range(-3, 3);
        EXPECT_EQ(x, b.range(-3, 3));
        differs |= x != c.range(-3, 3);
        lowest = std::min(lowest, x);
        highest = std::max(highest, x);
        const float f = a.value();
        // The value is thrown away, but b must draw as often as a or their next integers would no
        // longer match.
        b.value();
        fmin = std::min(fmin, f);
        fmax = std::max(fmax, f);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(lowest, -3);
    EXPECT_EQ(highest, 2) << "integer ranges exclude the upper bound";
    EXPECT_GE(fmin, 0.0f);
    EXPECT_LE(fmax, 1.0f);
    // An upper bound that is excluded leaves nothing to choose from here, and the lower bound is
    // returned.
    EXPECT_EQ(a.range(5, 5), 5);
    const float r = a.range(2.0f, 2.0f);
    EXPECT_EQ(r, 2.0f) << "float ranges include both ends";
    EXPECT_LE(glm::length(a.insideUnitSphere()), 1.0f);
}

}  // namespace
}  // namespace kw
