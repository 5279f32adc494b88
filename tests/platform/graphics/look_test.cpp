/*
 * Checks the values that decide how things look: material colours, light fall-off, fog and
 * renderer bounds. Most tests set fields directly and compare the computed result with a
 * hand-worked number. One loads two scenes in turn to show that render settings do not carry over.
 */
#include <gtest/gtest.h>

#include "platform/graphics/light.h"
#include "platform/graphics/material.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/render_settings.h"
#include "support/test_world.h"

namespace kw {
namespace {

TEST(Material, ColoursByPropertyNameAndUnknownNamesRefused) {
    Material m;
    EXPECT_TRUE(m.setColor("_TintColor", {1, 1, 1, 0.5f}));
    EXPECT_TRUE(m.setColor("_Color", {0.5f, 0.5f, 0.5f, 1}));
    EXPECT_TRUE(m.setColor("_EmissionColor", {0, 1, 0, 1}));
    // Tint and colour combine by component: alpha is 0.5 * 1 and red is 1 * 0.5.
    EXPECT_FLOAT_EQ(m.finalColor().w, 0.5f);
    EXPECT_FLOAT_EQ(m.finalColor().x, 0.5f);
    EXPECT_EQ(m.getColor("_EmissionColor"), Color(0, 1, 0, 1));

    // The log is shared, so it is emptied first to make the count below cover only the two refused
    // calls.
    Log::clear();
    EXPECT_FALSE(m.setColor("_Colour", colors::red));
    EXPECT_FALSE(m.setColor("_Colour", colors::red));
    EXPECT_EQ(m.getColor("_TintColor").w, 0.5f);
    EXPECT_EQ(Log::lines().size(), 1u);  // reported once
}

TEST(Light, FallOffEndsAtTheRangeAndSpotsLightOnlyTheirCone) {
    test::TestWorld world;
    auto& lamp = world.spawn<Light>("Torch");
    lamp.type = LightType::Spot;
    lamp.range = 10.0f;
    lamp.spotAngle = 40.0f;
    lamp.intensity = 2.0f;
    const float near = lamp.contributionAt({0, 0, 1}).x;
    EXPECT_GT(near, 1.5f);
    EXPECT_LT(lamp.contributionAt({0, 0, 8}).x, near);
    EXPECT_EQ(lamp.contributionAt({0, 0, 10.5f}).x, 0.0f);
    EXPECT_EQ(lamp.contributionAt({5, 0, 5}).x, 0.0f);  // 45 degrees off the axis: outside a 40 degree cone
    lamp.type = LightType::Point;
    // The point is about 7.07 away, inside the range of 10, so only the cone kept it dark before.
    EXPECT_GT(lamp.contributionAt({5, 0, 5}).x, 0.0f);
    lamp.type = LightType::Directional;
    // A directional light ignores both distance and range: 500 away it still gives the full
    // intensity of 2.
    EXPECT_FLOAT_EQ(lamp.contributionAt({500, 0, 0}).x, 2.0f);
}

TEST(RenderSettings, FogRisesBetweenStartAndEnd) {
    test::TestWorld world;
    auto& rs = world.system<RenderSettings>();
    rs.fogStart = 10.0f;
    rs.fogEnd = 30.0f;
    EXPECT_EQ(rs.fogAmount(20.0f), 0.0f);  // fog off
    rs.fog = true;
    struct Case {
        float distance, amount;
    };
    // Between the two limits the amount is linear: at 20 it is (20 - 10) / (30 - 10) = 0.5.
    // Outside them it stays at 0 or 1.
    for (Case c : {Case{0, 0}, Case{10, 0}, Case{20, 0.5f}, Case{30, 1}, Case{1000, 1}})
        EXPECT_FLOAT_EQ(rs.fogAmount(c.distance), c.amount) << c.distance;
    rs.fogEnd = rs.fogStart;  // a wall of fog instead of a division by zero
    EXPECT_EQ(rs.fogAmount(9.0f), 0.0f);
    EXPECT_EQ(rs.fogAmount(10.0f), 1.0f);
}

TEST(RenderSettings, EachSceneStartsFromTheDefaults) {
    test::TestWorld world;
    world.setSceneList({{"Foggy",
                         [](World& w) {
                             auto& rs = w.system<RenderSettings>();
                             rs.fog = true;
                             rs.skyTopColor = colors::red;
                             auto& sun = w.createObject("Sun").addComponent<Light>();
                             // This light belongs to the scene being built, so the setting has to
                             // be empty again once another scene replaces it.
                             rs.sun = &sun;
                         }},
                        {"Clear", [](World&) {}}});
    ASSERT_TRUE(world.loadSceneNow(0));
    auto& rs = world.system<RenderSettings>();
    EXPECT_TRUE(rs.fog);
    EXPECT_TRUE(rs.sun);
    // The reference rs is kept across this load, so the settings object must survive while its
    // values go back to the defaults.
    ASSERT_TRUE(world.loadSceneNow(1));
    EXPECT_FALSE(rs.fog);
    EXPECT_NE(rs.skyTopColor, colors::red);
    EXPECT_FALSE(rs.sun);
}

TEST(MeshRenderer, WorldBoundsFollowTheShapeAndTheTransform) {
    test::TestWorld world;
    auto& r = world.spawn<MeshRenderer>("Pillar");
    r.shape = PrimitiveShape::Cylinder;
    r.transform().setPosition({0, 1, 0});
    r.transform().setLocalScale({2, 1, 2});
    Vec3 lo, hi;
    r.worldBounds(lo, hi);
    // The unscaled cylinder is 1 wide and 2 high. Scaled by 2 across and centred at y = 1, it
    // spans -1 to 1 sideways and 0 to 2 upwards.
    EXPECT_EQ(lo, Vec3(-1, 0, -1));
    EXPECT_EQ(hi, Vec3(1, 2, 1));

    auto gun = std::make_shared<Mesh>();
    gun->add(PrimitiveShape::Box, {0, 0, 0.5f}, {0.1f, 0.1f, 1.0f})
        .add(PrimitiveShape::Cone, {0, 0, 1}, {0.2f, 0.2f, 0.2f});
    // The shape is still Cylinder, but the mesh takes over once set. Its box covers z from 0 to 1,
    // and the cone placed at z = 1 reaches its full 0.2 further, giving 1.2.
    r.mesh = gun;
    r.transform().setLocalScale({1, 1, 1});
    r.transform().setPosition({0, 0, 0});
    r.worldBounds(lo, hi);
    EXPECT_NEAR(lo.z, 0.0f, 1e-6f);
    EXPECT_NEAR(hi.z, 1.2f, 1e-6f);
}

}  // namespace
}  // namespace kw
