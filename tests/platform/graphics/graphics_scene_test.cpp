/*
 * Checks that the scene's lists hold just the renderers, lights and cameras that are currently
 * switched on, and that cameras come out in a stable drawing order. Components are never
 * registered by hand here: creating, enabling, deactivating and destroying them is what changes
 * the lists. The choice of main camera and the seeds for effects are tested as well.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/camera.h"
#include "platform/graphics/graphics_scene.h"
#include "platform/graphics/light.h"
#include "platform/graphics/mesh_renderer.h"
#include "support/test_world.h"

namespace kw {
namespace {

TEST(GraphicsScene, ListsFollowEnablingSwitchingOffAndDestroying) {
    test::TestWorld world;
    auto& scene = world.system<GraphicsScene>();
    GameObject& crate = world.createObject("Crate");
    auto& box = crate.addComponent<MeshRenderer>();
    GameObject& lamp = world.createObject("Lamp", &crate);
    lamp.addComponent<Light>();
    EXPECT_EQ(scene.meshRenderers().size(), 1u);
    EXPECT_EQ(scene.lights().size(), 1u);

    box.setEnabled(false);
    EXPECT_TRUE(scene.meshRenderers().empty());
    box.setEnabled(true);
    crate.setActive(false);  // the child's light goes out with its parent
    EXPECT_TRUE(scene.meshRenderers().empty());
    EXPECT_TRUE(scene.lights().empty());
    crate.setActive(true);
    EXPECT_EQ(scene.lights().size(), 1u);

    world.destroy(crate);
    // Destroying the parent must take the child lamp with it, and the lists are read only after a
    // step has passed.
    world.step(1, 0.02f);
    EXPECT_TRUE(scene.meshRenderers().empty());
    EXPECT_TRUE(scene.lights().empty());
}

TEST(GraphicsScene, CamerasDrawByDepthThenByTheOrderTheyWereSwitchedOn) {
    test::TestWorld world;
    auto& player = world.spawn<Camera>("Player");
    auto& weapon = world.spawn<Camera>("WeaponCamera");
    // Depth is set after the camera has been spawned, so the order cannot be settled at the moment
    // a camera joins the scene.
    weapon.depth = 1.0f;
    auto& death = world.spawn<Camera>("DeathCam");
    death.setEnabled(false);

    std::vector<Camera*> order;
    world.system<GraphicsScene>().camerasInDrawOrder(order);
    EXPECT_EQ(order, (std::vector<Camera*>{&player, &weapon}));

    death.setEnabled(true);  // same depth as the player's view, switched on later: drawn after it
    // The same vector is passed again and exactly three cameras are expected, so the call must
    // replace old contents instead of appending.
    world.system<GraphicsScene>().camerasInDrawOrder(order);
    EXPECT_EQ(order, (std::vector<Camera*>{&player, &death, &weapon}));
    EXPECT_EQ(Camera::main(world), &weapon);  // no tagged camera: the one drawn last

    player.gameObject().tag = "MainCamera";
    EXPECT_EQ(Camera::main(world), &player);
    // The tag counts only while its camera is enabled; otherwise the choice falls back to the
    // camera drawn last.
    player.setEnabled(false);
    EXPECT_EQ(Camera::main(world), &weapon);
}

TEST(GraphicsScene, EffectSeedsRepeatForTheSameWorldSeedAndDifferBetweenEmitters) {
    test::TestWorld a(7), b(7), c(8);
    const uint64_t a1 = a.system<GraphicsScene>().nextEffectSeed();
    const uint64_t a2 = a.system<GraphicsScene>().nextEffectSeed();
    EXPECT_NE(a1, a2);
    EXPECT_EQ(b.system<GraphicsScene>().nextEffectSeed(), a1);
    EXPECT_NE(c.system<GraphicsScene>().nextEffectSeed(), a1);
    // Effects keep their own numbers: the game's sequence is untouched.
    EXPECT_EQ(a.random().state(), b.random().state());
}

}  // namespace
}  // namespace kw
