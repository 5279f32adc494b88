/*
 * Checks two pieces of the death scene in small worlds built from box colliders. The orbiting lens
 * has to slide in along its own line when a wall blocks it and return to its full offset once the
 * wall is gone. The fallen body has to be laid on whatever is below the view, or at the search
 * depth when nothing is.
 */
#include <gtest/gtest.h>

#include "content/level_behaviours.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "support/test_world.h"

namespace kw {
namespace {

GameObject& box(World& world, const char* name, const Vec3& at, const Vec3& size, int layer = 0) {
    GameObject& o = world.createObject(name);
    o.transform().setPosition(at);
    o.setLayer(layer);
    o.addComponent<BoxCollider>().size = size;
    return o;
}

TEST(DeathCamOrbit, TheLensComesInFrontOfAWallAndGoesBackOutBeyondIt) {
    test::TestWorld world;
    box(world, "Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(40.0f, 1.0f, 40.0f));
    GameObject& pivot = world.createObject("DeathCam");
    pivot.transform().setPosition(Vec3(0.0f, 0.9f, 0.0f));
    GameObject& lens = world.createObject("Lens", &pivot);
    DeathCamOrbit& orbit = pivot.addComponent<DeathCamOrbit>();
    orbit.lens = &lens;
    orbit.lensOffset = Vec3(0.0f, 3.2f, -4.5f);
    // Without turning, the offset keeps its direction, so the positions below can be compared with
    // fixed numbers.
    orbit.degreesPerSecond = 0.0f;
    world.step(2, 0.02f);
    EXPECT_NEAR(glm::length(lens.transform().localPosition() - orbit.lensOffset), 0.0f, 1e-4f);

    // A wall 2 m behind the body, and a guard (on a layer left out) nearer still.
    GameObject& wall = box(world, "Wall", Vec3(0.0f, 2.0f, -2.0f), Vec3(10.0f, 4.0f, 0.4f));
    // The line from pivot to lens passes through both boxes: it is at height 1.6 at z = -1, inside
    // the guard, and at about 2.2 at z = -1.8, the wall's near face. The lens must therefore end
    // between those depths.
    box(world, "Guard", Vec3(0.0f, 1.8f, -1.0f), Vec3(0.6f, 1.8f, 0.4f), 13);
    orbit.wallMask = LayerMask::defaultRaycast().without(13);
    world.step(2, 0.02f);
    const Vec3 at = lens.transform().position();
    EXPECT_GT(at.z, -1.8f) << "in front of the wall's near face";
    EXPECT_LT(at.z, -1.0f) << "the guard does not push it in";
    EXPECT_NEAR(glm::dot(glm::normalize(at - pivot.transform().position()), glm::normalize(orbit.lensOffset)),
                1.0f, 1e-4f)
        << "still looking at the body along the same line";

    world.destroy(wall);
    world.step(2, 0.02f);
    EXPECT_NEAR(glm::length(lens.transform().localPosition() - orbit.lensOffset), 0.0f, 1e-4f);
}

TEST(LieOnGround, TheBodyLiesOnWhatIsBelowOrAtTheSearchDepth) {
    struct Case {
        const char* what;
        bool floor;
        float expectedY;
    };
    // The crate is 1.2 high around a centre at 0.6, so its top is at 1.2. With no floor the body
    // ends 3 m below the view: 2.1 - 3.0 = -0.9.
    for (const Case c : {Case{"on a crate top", true, 1.2f}, Case{"nothing below", false, 2.1f - 3.0f}}) {
        SCOPED_TRACE(c.what);
        test::TestWorld world;
        if (c.floor) box(world, "Crate", Vec3(0.0f, 0.6f, 0.0f), Vec3(2.0f, 1.2f, 2.0f));
        GameObject& view = world.createObject("DeathCamViewObj");
        GameObject& body = world.createObject("FallenPlayer", &view);
        LieOnGround& lie = view.addComponent<LieOnGround>();
        lie.body = &body;
        view.setActive(false);
        world.step(2, 0.02f);
        view.transform().setPosition(Vec3(0.0f, 2.1f, 0.0f));  // the player's centre, 0.9 m up
        // No step runs between this and the checks, so the body has to be laid during activation,
        // from the position set just before.
        view.setActive(true);
        EXPECT_NEAR(body.transform().position().y, c.expectedY, 1e-3f);
        EXPECT_NEAR(body.transform().position().x, 0.0f, 1e-4f);
    }
}

}  // namespace
}  // namespace kw
