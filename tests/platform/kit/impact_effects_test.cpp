/*
 * Fires rays at tagged walls and checks what the impact effects make of the hits: particles from
 * the emitter of the struck surface, bullet marks on hard surfaces, and tracer lines in flight.
 * The fixture takes the effects component from the player's rig and gives it a small pool of mark
 * objects. Wall hits come from a real physics raycast, so the collider, point and normal passed on
 * are the ones a shot would produce. Tracers need no wall and are stepped frame by frame.
 */
#include <gtest/gtest.h>

#include "kit_fixture.h"
#include "platform/graphics/line_renderer.h"
#include "platform/graphics/particle_emitter.h"
#include "platform/kit/effect_pool.h"
#include "platform/kit/impact_effects.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/raycast_hit.h"

namespace kw {
namespace {

using test::KitWorld;
using Surface = ImpactEffects::Surface;

class ImpactEffectsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The player stands at z = -10, behind the start of the test ray at z = -5, and so is out
        // of its way.
        world.addPlayer(Vec3(0.0f, 0.9f, -10.0f));
        effects = world.rig.impacts;
        World::LifecycleHold hold(world);
        EffectPool& pool = world.spawn<EffectPool>("Pool");
        pool.entries.push_back({"mark", [](GameObject& o) { o.name = "Mark"; }, 2});
        // Points the effects at the pool's only entry; without the index and the pool there would
        // be no mark objects to place.
        effects->bulletMarkPoolIndex = 0;
        effects->pool = &pool;
    }
    /// A wall facing the player with `tag`, and the hit a shot along +z makes on it.
    RaycastHit shoot(const char* tag) {
        // The wall is 0.2 thick and centred on z = 0, so its near face is at z = -0.1 and the ray
        // from z = -5 meets it after 4.9 of its 10 metres.
        GameObject& wall =
            test::addBox(world, std::string(tag) + "Wall", Vec3(0.0f, 1.0f, 0.0f), Vec3(4.0f, 2.0f, 0.2f))
                .gameObject();
        wall.tag = tag;
        RaycastHit hit;
        EXPECT_TRUE(PhysicsWorld::of(world).raycast(Vec3(0.0f, 1.0f, -5.0f), axes::forward, hit, 10.0f));
        return hit;
    }
    int particles(Surface s) const { return effects->emitter(s)->particleCount(); }

    KitWorld world;
    ImpactEffects* effects = nullptr;
};

TEST_F(ImpactEffectsTest, ImpactsBurstFromTheStruckSurfacesEmitterAndMarksStickOnlyToHardSurfaces) {
    struct Case {
        const char* tag;
        Surface surface;
        bool melee;
        bool marked;
    };
    const Case cases[] = {
        {"Untagged", Surface::Dirt, false, true}, {"Metal", Surface::Metal, false, true},
        {"Flesh", Surface::Flesh, false, false},  {"Water", Surface::Water, false, false},
        {"Wood", Surface::Wood, true, false},  // blows leave no marks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const RaycastHit hit = shoot(c.tag);
        GameObject* wall = hit.gameObject();
        ASSERT_NE(wall, nullptr);
        // The cases share one world, so the burst is measured as a difference and not as a total.
        const int before = particles(c.surface);
        effects->spawnImpact(*hit.collider, hit.point, false, c.melee, hit.normal);
        EXPECT_EQ(particles(c.surface) - before,
                  c.melee ? effects->meleeParticles : effects->impactParticles);
        effects->spawnBulletMark(hit, c.melee);
        // A mark is attached to the wall it hits, and the wall starts with no children, so the
        // child count tells whether one was placed.
        const bool marked = wall->transform().childCount() == 1;
        EXPECT_EQ(marked, c.marked);
        if (marked) {
            const Transform& mark = *wall->transform().child(0);
            EXPECT_NEAR(mark.position().z, -0.1f - effects->bulletMarkOffset,
                        1e-3f);                                               // on the face, just off it
            EXPECT_NEAR(glm::dot(mark.forward(), hit.normal), -1.0f, 1e-3f);  // its face turned out
        }
        // Each wall is put in the same place, so this one has to be gone before the next case
        // shoots.
        world.destroy(*wall);
        world.frame();
    }
    // An NPC's shot raises half the dust.
    const RaycastHit hit = shoot("Untagged");
    const int before = particles(Surface::Dirt);
    effects->spawnImpact(*hit.collider, hit.point, true, false, hit.normal);
    // Integer division: an odd impactParticles is expected to round down.
    EXPECT_EQ(particles(Surface::Dirt) - before, effects->impactParticles / 2);
}

TEST_F(ImpactEffectsTest, ATracerFliesFromItsOffsetAlongTheShotAndGoesOut) {
    effects->tracerSpeed = 100.0f;
    effects->tracerLength = 2.0f;
    effects->tracerRange = 30.0f;
    // The direction has length 3 but must not affect the speed. The tracer starts 1 m along it, so
    // after 0.02 s at 100 m/s the head is at 1 + 2 = 3 and the tail, 2 m behind, at 1.
    effects->spawnTracer(Vec3(0.0f, 0.0f, 3.0f), Vec3(0.0f, 1.0f, 0.0f), 1.0f, 0.0f, true);
    EXPECT_EQ(effects->activeTracers(), 1);
    const LineRenderer* line = nullptr;
    // Finds the tracer's line as the one that is enabled. The pointer is used again after the
    // tracer has gone out, so the renderer has to outlive the flight.
    for (const auto& o : world.objects())
        if (const LineRenderer* l = o->getComponent<LineRenderer>(); l && l->enabled()) line = l;
    ASSERT_NE(line, nullptr);
    world.frame(0.02f);                              // 2 m on
    EXPECT_NEAR(line->positions[0].z, 3.0f, 1e-4f);  // the head
    EXPECT_NEAR(line->positions[1].z, 1.0f, 1e-4f);  // the tail has not left the offset yet
    world.frame(0.02f);
    EXPECT_NEAR(line->positions[0].z, 5.0f, 1e-4f);
    EXPECT_NEAR(line->positions[1].z, 3.0f, 1e-4f);
    // With the two frames before it this makes 0.34 s, or 34 m of flight, which is beyond the 30 m
    // range.
    world.run(0.3f);
    EXPECT_EQ(effects->activeTracers(), 0);
    EXPECT_FALSE(line->enabled());
    effects->spawnTracer(Vec3(0.0f), Vec3(0.0f), 1.0f, 0.0f, true);  // no direction: nothing to draw
    EXPECT_EQ(effects->activeTracers(), 0);
}

}  // namespace
}  // namespace kw
