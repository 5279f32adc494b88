/*
 * Checks rays, sphere casts, line casts and overlap tests against small scenes whose answers can
 * be worked out by hand. Each test builds its own world, places colliders and asks the
 * PhysicsWorld directly. Most scenes lie along +z, where a box's near face is at its centre minus
 * half its size, and that gives the expected distance. The world is stepped only in the last three
 * tests, so the others also show that a new collider is found before any step. Those last three
 * move, resize, switch off or destroy a collider between queries.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics_scene.h"

namespace kw {
namespace {

using test::makeBox;
using test::makeSphere;
using test::physics;

TEST(Raycast, FindsTheClosestColliderWithItsHitRecord) {
    test::TestWorld world;
    BoxCollider& near = makeBox(world, "Near", Vec3(0, 0, 5), Vec3(2, 2, 2), 3);
    near.gameObject().tag = "Wall";
    makeBox(world, "Far", Vec3(0, 0, 10), Vec3(2, 2, 2));
    RigidBody& body = near.gameObject().addComponent<RigidBody>();
    body.isKinematic = true;

    RaycastHit hit;
    ASSERT_TRUE(
        physics(world).raycast(Vec3(0, 0, 0), Vec3(0, 0, 2), hit, 100.0f));  // direction need not be unit
    // The near face is at 5 - 1 = 4. The direction passed in has length 2, so a distance counted
    // in multiples of it would read 2 here; 4 shows that it is in world units.
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    EXPECT_EQ(hit.collider.get(), &near);
    EXPECT_EQ(hit.gameObject(), &near.gameObject());
    EXPECT_EQ(hit.transform(), &near.transform());
    EXPECT_EQ(hit.layer(), 3);
    EXPECT_EQ(hit.tag(), "Wall");
    EXPECT_TRUE(hit.compareTag("Wall"));
    EXPECT_EQ(hit.rigidbody(), &body);
    EXPECT_EQ(hit.getComponent<RigidBody>(), &body);
    // Only a mesh hit can name a triangle; a box reports -1.
    EXPECT_EQ(hit.faceIndex, -1);

    // Too short to reach it, or pointing away: nothing.
    EXPECT_FALSE(physics(world).raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), hit, 3.9f));
    EXPECT_FALSE(physics(world).raycast(Vec3(0, 0, 0), Vec3(0, 0, -1), hit));
}

TEST(Raycast, MasksAndTriggerChoice) {
    test::TestWorld world;
    makeBox(world, "OnLayer1", Vec3(0, 0, 3), Vec3(1, 1, 1), 1);
    BoxCollider& zone = makeBox(world, "Zone", Vec3(0, 0, 5), Vec3(1, 1, 1), 4);
    zone.isTrigger = true;
    makeBox(world, "OnLayer2", Vec3(0, 0, 7), Vec3(1, 1, 1), 2);  // "ignore raycast"
    makeBox(world, "OnLayer13", Vec3(0, 0, 9), Vec3(1, 1, 1), 13);
    PhysicsWorld& p = physics(world);

    struct Case {
        LayerMask mask;
        QueryTriggers triggers;
        const char* expected;  // nullptr: no hit
    };
    // The four boxes stand in one line at z = 3, 5, 7 and 9, so each row expects the nearest one
    // that its mask and trigger choice let through. In the fifth row layers 1 and 4 are taken out
    // and triggers are allowed, yet the ray passes the box on layer 2 at z = 7 and strikes layer
    // 13 at z = 9: the default mask already leaves layer 2 out.
    const Case cases[] = {
        {LayerMask::defaultRaycast(), QueryTriggers::UseGlobal, "OnLayer1"},
        {LayerMask::of({4, 13}), QueryTriggers::UseGlobal, "Zone"},
        {LayerMask::of({4, 13}), QueryTriggers::Ignore, "OnLayer13"},
        {LayerMask::of({2}), QueryTriggers::UseGlobal, "OnLayer2"},
        {LayerMask::defaultRaycast().without(1).without(4), QueryTriggers::Collide, "OnLayer13"},
        {LayerMask::of({5}), QueryTriggers::Collide, nullptr},
        {LayerMask::nothing(), QueryTriggers::Collide, nullptr},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool found = p.raycast(Vec3(0), axes::forward, hit, 50.0f, c.mask, c.triggers);
        // A row that expects no hit ends here, because the lines below read the struck object's
        // name.
        if (!c.expected) {
            EXPECT_FALSE(found) << "mask " << c.mask.bits;
            continue;
        }
        ASSERT_TRUE(found) << "mask " << c.mask.bits;
        EXPECT_EQ(hit.gameObject()->name, c.expected) << "mask " << c.mask.bits;
    }
    // The global switch decides for UseGlobal.
    p.queriesHitTriggers = false;
    RaycastHit hit;
    // Same mask as the second row, which struck the trigger. With the trigger choice left at its
    // default the ray now passes the zone at z = 5 and goes on to the box at z = 9.
    ASSERT_TRUE(p.raycast(Vec3(0), axes::forward, hit, 50.0f, LayerMask::of({4, 13})));
    EXPECT_EQ(hit.gameObject()->name, "OnLayer13");
}

TEST(Raycast, StartingInsideOrWithBadInputFindsNothing) {
    test::TestWorld world;
    makeBox(world, "Box", Vec3(0), Vec3(2, 2, 2));
    PhysicsWorld& p = physics(world);
    RaycastHit hit;
    // The box reaches from -1 to 1 on each axis, so this ray starts at its centre and leaves
    // through a face from within, which does not count as a hit.
    EXPECT_FALSE(p.raycast(Vec3(0), axes::forward, hit, 10.0f));         // inside the box
    EXPECT_FALSE(p.raycast(Vec3(0, 0, -5), Vec3(0), hit, 10.0f));        // no direction
    EXPECT_FALSE(p.raycast(Vec3(0, 0, -5), axes::forward, hit, -1.0f));  // negative length
    // The box lies ahead on z, but one bad component is enough for the whole query to be refused
    // and logged.
    EXPECT_FALSE(p.raycast(Vec3(0, 0, -5), Vec3(NAN, 0, 1), hit, 10.0f));
    EXPECT_TRUE(Log::contains("not a number"));
    // An endless ray still reaches it.
    EXPECT_TRUE(p.raycast(Vec3(0, 0, -5), axes::forward, hit));
}

TEST(Raycast, AllHitsNearestFirstEachColliderOnce) {
    test::TestWorld world;
    // Made far to near, so registration order is not distance order.
    makeBox(world, "C", Vec3(0, 0, 9), Vec3(1, 1, 1));
    makeBox(world, "B", Vec3(0, 0, 6), Vec3(1, 1, 1));
    makeBox(world, "A", Vec3(0, 0, 3), Vec3(1, 1, 1));
    // Its x range is 4.5 to 5.5, well off the ray, so it must not be among the four hits.
    makeBox(world, "Aside", Vec3(5, 0, 3), Vec3(1, 1, 1));
    auto mesh = std::make_shared<TriangleMesh>();
    // Two parallel squares one unit apart, both crossed by the ray: still one hit for the collider.
    mesh->vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0},
                      {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    // Four triangles, two for each square. With the object at z = 11 the squares stand at 11 and
    // 12, and the one hit kept for this collider is the nearer, at distance 11.
    mesh->indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    GameObject& m = world.createObject("Mesh");
    m.transform().setPosition(Vec3(0, 0, 11));
    m.addComponent<MeshCollider>().mesh = mesh;

    std::vector<RaycastHit> hits;
    // The count is asserted, not just expected, because the loop and the checks below index up to
    // hits[3].
    ASSERT_EQ(physics(world).raycastAll(Vec3(0), axes::forward, hits, 20.0f), 4);
    const char* order[] = {"A", "B", "C", "Mesh"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(hits[size_t(i)].gameObject()->name, order[i]);
    EXPECT_NEAR(hits[0].distance, 2.5f, 1e-4f);
    EXPECT_NEAR(hits[3].distance, 11.0f, 1e-4f);
    // Reused with a shorter reach: emptied first.
    EXPECT_EQ(physics(world).raycastAll(Vec3(0), axes::forward, hits, 4.0f), 1);
    // Only A, with its face at 2.5, is within 4; B starts at 5.5. Had the list been added to, it
    // would hold five entries.
    EXPECT_EQ(hits.size(), 1u);
}

TEST(SphereCast, ReportsTravelAndContactAndPassesWhatItStartsIn) {
    test::TestWorld world;
    makeBox(world, "Wall", Vec3(0, 0, 10), Vec3(4, 4, 1));
    SphereCollider& around = makeSphere(world, "Around", Vec3(0), 2.0f);
    PhysicsWorld& p = physics(world);

    RaycastHit hit;
    ASSERT_TRUE(p.sphereCast(Vec3(0), 0.5f, axes::forward, hit, 20.0f));
    EXPECT_EQ(hit.gameObject()->name, "Wall");  // the sphere it began inside is passed by
    // The distance is how far the centre travels, 9.5 - 0.5 = 9, while the hit point lies on the
    // wall itself at z = 9.5.
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);     // centre stops half a unit before the face at 9.5
    EXPECT_NEAR(hit.point.z, 9.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    // Off to the side by less than the radius: the sphere still grazes the wall, a ray would miss.
    EXPECT_TRUE(p.sphereCast(Vec3(2.3f, 0, 0), 0.5f, axes::forward, hit, 20.0f));
    // The wall ends at x = 2, so the line at 2.3 passes 0.3 beside it, within the sphere's 0.5.
    // The mask takes in every layer so that a miss here can only come from the geometry.
    EXPECT_FALSE(p.raycast(Vec3(2.3f, 0, 0), axes::forward, hit, 20.0f, LayerMask::everything()));
    EXPECT_FALSE(p.sphereCast(Vec3(0), -1.0f, axes::forward, hit, 20.0f));
    (void)around;
}

TEST(Linecast, BetweenTwoPoints) {
    test::TestWorld world;
    makeBox(world, "Wall", Vec3(0, 0, 5), Vec3(4, 4, 1));
    PhysicsWorld& p = physics(world);
    RaycastHit hit;
    EXPECT_TRUE(p.linecast(Vec3(0), Vec3(0, 0, 10), hit));
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f);
    // The wall's near face is at z = 4.5, half a unit past this end point.
    EXPECT_FALSE(p.linecast(Vec3(0), Vec3(0, 0, 4)));  // stops short of it
    EXPECT_FALSE(p.linecast(Vec3(0), Vec3(0)));        // no length
}

TEST(Overlap, SphereBoxAndChecks) {
    test::TestWorld world;
    BoxCollider& a = makeBox(world, "A", Vec3(0), Vec3(1, 1, 1), 1);
    SphereCollider& b = makeSphere(world, "B", Vec3(2, 0, 0), 0.5f, 2);
    BoxCollider& zone = makeBox(world, "Zone", Vec3(0, 2, 0), Vec3(1, 1, 1), 1);
    zone.isTrigger = true;
    makeBox(world, "Far", Vec3(20, 0, 0), Vec3(1, 1, 1));
    PhysicsWorld& p = physics(world);

    std::vector<Collider*> out;
    // From (1, 0.5, 0) the gap to A is 0.5, to B about 1.12 - 0.5 = 0.62 and to the zone about
    // 1.12, all under 1.6. The trigger counts because the default choice lets it in.
    EXPECT_EQ(p.overlapSphere(Vec3(1, 0.5f, 0), 1.6f, out), 3);
    EXPECT_EQ(out, (std::vector<Collider*>{&a, &b, &zone}));  // registration order
    // Layer 1 holds both A and the zone; ignoring triggers leaves A alone. The list is refilled,
    // not added to.
    EXPECT_EQ(p.overlapSphere(Vec3(1, 0.5f, 0), 1.6f, out, LayerMask::of({1}), QueryTriggers::Ignore), 1);
    EXPECT_EQ(out, (std::vector<Collider*>{&a}));
    // A box turned 45 degrees about y reaches further along x than its half width.
    EXPECT_EQ(p.overlapBox(Vec3(3.1f, 0, 0), Vec3(0.5f, 0.5f, 0.5f), euler(0, 45, 0), out), 1);
    EXPECT_EQ(out, (std::vector<Collider*>{&b}));
    // The second argument holds half sizes, unlike the full size given to makeBox. B's surface
    // reaches x = 2.5. Unturned, this box starts at 3.1 - 0.5 = 2.6 and misses; turned by 45
    // degrees its edge comes to about 3.1 - 0.71 = 2.39 and overlaps.
    EXPECT_EQ(p.overlapBox(Vec3(3.1f, 0, 0), Vec3(0.5f, 0.5f, 0.5f), kIdentity, out), 0);

    // A's face is at z = 0.5. This sphere reaches in to 0.4; the next one, 0.2 further off, stops
    // at 0.6.
    EXPECT_TRUE(p.checkSphere(Vec3(0, 0, 0.9f), 0.5f));
    EXPECT_FALSE(p.checkSphere(Vec3(0, 0, 1.1f), 0.5f));
    EXPECT_TRUE(p.checkCapsule(Vec3(-3, 0, 0), Vec3(-1, 0, 0), 0.6f));  // end sphere reaches the box
    // The rounded end reaches x = -1.2 + 0.2 = -1, short of the face at -0.5. The capsule above
    // reached -0.4.
    EXPECT_FALSE(p.checkCapsule(Vec3(-3, 0, 0), Vec3(-1.2f, 0, 0), 0.2f));
}

TEST(Queries, SeeTransformsMovedSinceTheLastStepAndSwitchedOffColliders) {
    test::TestWorld world;
    BoxCollider& box = makeBox(world, "Box", Vec3(0, 0, 5), Vec3(1, 1, 1));
    PhysicsWorld& p = physics(world);
    RaycastHit hit;
    ASSERT_TRUE(p.raycast(Vec3(0), axes::forward, hit, 20.0f));
    box.transform().setPosition(Vec3(0, 0, 8));  // no step in between
    ASSERT_TRUE(p.raycast(Vec3(0), axes::forward, hit, 20.0f));
    // Centre 8 less half a unit. A position left over from the first query would give 4.5 again.
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
    box.transform().setLocalScale(Vec3(4, 4, 4));
    world.step(1, 0.02f);  // a size change is taken in at the step
    ASSERT_TRUE(p.raycast(Vec3(0), axes::forward, hit, 20.0f));
    // Scaled by 4 the box is 4 deep, so its near face moves to 8 - 2 = 6.
    EXPECT_NEAR(hit.distance, 6.0f, 1e-4f);

    // The object's active flag and the collider's own enabled flag are tried in turn. Either one
    // hides the collider from the very next query, with no step between.
    box.gameObject().setActive(false);
    EXPECT_FALSE(p.raycast(Vec3(0), axes::forward, hit, 20.0f));
    box.gameObject().setActive(true);
    box.setEnabled(false);
    EXPECT_FALSE(p.raycast(Vec3(0), axes::forward, hit, 20.0f));
    box.setEnabled(true);
    EXPECT_TRUE(p.raycast(Vec3(0), axes::forward, hit, 20.0f));
}

TEST(Queries, SeeBodiesMovedByTheirTransformSinceTheLastStep) {
    for (const bool kinematic : {false, true}) {
        test::TestWorld world;
        BoxCollider& box = makeBox(world, "Crate", Vec3(0, 0, 5), Vec3(1, 1, 1));
        RigidBody& body = box.gameObject().addComponent<RigidBody>();
        body.useGravity = false;
        body.isKinematic = kinematic;
        PhysicsWorld& p = physics(world);
        // This step comes before the move, so the body has been through the simulation at its old
        // place. Gravity is off, so the dynamic body does not drop meanwhile.
        world.step(1, 0.02f);
        RaycastHit hit;
        // Put aside, off the line it stood on: found where it is, not where it was.
        box.transform().setPosition(Vec3(3, 0, 5));
        EXPECT_FALSE(p.raycast(Vec3(0), axes::forward, hit, 20.0f)) << kinematic;
        ASSERT_TRUE(p.raycast(Vec3(3, 0, 0), axes::forward, hit, 20.0f)) << kinematic;
        EXPECT_EQ(hit.collider.get(), &box);
        EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
        std::vector<Collider*> near;
        // The sphere reaches z = 4.6, just past the near face at 4.5. Measured to the crate's old
        // place the gap would be about 2.9, so a stale position would give 0.
        EXPECT_EQ(p.overlapSphere(Vec3(3, 0, 3), 1.6f, near), 1) << kinematic;
    }
}

TEST(RaycastHit, OutlivesTheStruckColliderSafely) {
    test::TestWorld world;
    BoxCollider& box = makeBox(world, "Box", Vec3(0, 0, 5), Vec3(1, 1, 1), 7);
    box.gameObject().tag = "Crate";
    RaycastHit kept;
    ASSERT_TRUE(physics(world).raycast(Vec3(0), axes::forward, kept, 20.0f));
    const RaycastHit copy = kept;  // passed by value
    world.destroy(box.gameObject());
    // The checks on the kept hits come after a step that follows the destroy call.
    world.step(1, 0.02f);
    // The cast gives both pointers the same type; a braced list of one plain and one const pointer
    // would not compile here.
    for (const RaycastHit* h : {static_cast<const RaycastHit*>(&kept), &copy}) {
        EXPECT_FALSE(h->valid());
        EXPECT_EQ(h->gameObject(), nullptr);
        EXPECT_EQ(h->transform(), nullptr);
        EXPECT_EQ(h->layer(), -1);
        EXPECT_EQ(h->tag(), "");
        EXPECT_EQ(h->rigidbody(), nullptr);
        EXPECT_EQ(h->getComponent<BoxCollider>(), nullptr);
        EXPECT_NEAR(h->point.z, 4.5f, 1e-4f);  // the numbers stay
    }
    // A fresh ray along the same line also finds nothing, so the box is gone from the physics
    // world as well as from the kept records.
    EXPECT_FALSE(physics(world).raycast(Vec3(0), axes::forward, kept, 20.0f));
}

}  // namespace
}  // namespace kw
