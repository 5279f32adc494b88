// Keeping Bullet in line with the scene as colliders, bodies and movers come and go or change parents,
// and what that costs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics_scene.h"

namespace kw {
namespace {

using test::makeBox;
using test::makeSphere;
using test::physics;

constexpr float kStep = 0.02f;

/// What a ray straight down at `x, z` strikes first: its collider and the body the hit reaches.
struct Struck {
    Collider* collider = nullptr;
    RigidBody* body = nullptr;
};
Struck strikeDown(World& world, float x, float z) {
    RaycastHit hit;
    if (!physics(world).raycast(Vec3(x, 10, z), -axes::up, hit, 20.0f)) return {};
    return {hit.collider.get(), hit.rigidbody()};
}

/// A crate held still (a kinematic body with a box), and a handle (a small sphere) on a mount that has
/// no collider of its own, standing apart from the crate.
struct Workshop {
    test::TestWorld world;
    BoxCollider* crateBox = nullptr;
    RigidBody* crate = nullptr;
    GameObject* mount = nullptr;
    SphereCollider* handle = nullptr;

    Workshop() {
        crateBox = &makeBox(world, "Crate", Vec3(0), Vec3(1, 1, 1));
        crate = &crateBox->gameObject().addComponent<RigidBody>();
        crate->isKinematic = true;
        mount = &world.createObject("Mount");
        mount->transform().setPosition(Vec3(4, 0, 0));
        handle = &makeSphere(world, "Handle", Vec3(4, 1, 0), 0.2f);
        handle->transform().setParent(&mount->transform());
        world.step(1, kStep);
    }
};

TEST(PhysicsSync, AColliderFollowsItsAncestorsIntoAndOutOfABody) {
    Workshop w;
    EXPECT_EQ(strikeDown(w.world, 4, 0).body, nullptr);
    // Only the mount changes parent; the handle's own parent stays the same.
    w.mount->transform().setParent(&w.crate->transform());
    const Struck under = strikeDown(w.world, 4, 0);
    EXPECT_EQ(under.collider, w.handle);
    EXPECT_EQ(under.body, w.crate);  // seen by the very next query
    w.world.step(1, kStep);
    EXPECT_EQ(w.handle->attachedRigidbody(), w.crate);

    w.mount->transform().setParent(nullptr);
    EXPECT_EQ(strikeDown(w.world, 4, 0).body, nullptr);
    w.world.step(1, kStep);
    EXPECT_EQ(w.handle->attachedRigidbody(), nullptr);
    EXPECT_EQ(w.crate->mainCollider(), w.crateBox);
}

TEST(PhysicsSync, BodiesAndMoversTakeAndReleaseTheCollidersBelowThemAsTheyComeAndGo) {
    struct Case {
        const char* name;
        bool mover;        ///< a character mover on the mount instead of a body
        bool byDisabling;  ///< the component switched off rather than the whole object
    };
    const Case cases[] = {
        {"body switched off and on", false, true},
        {"body's object switched off and on", false, false},
        {"mover switched off and on", true, true},
    };
    for (const Case& c : cases) {
        Workshop w;
        Component* holder;
        if (c.mover) {
            CharacterMover& m = w.mount->addComponent<CharacterMover>();
            m.radius = 0.3f;
            m.height = 0.8f;
            holder = &m;
        } else {
            RigidBody& b = w.mount->addComponent<RigidBody>();
            b.isKinematic = true;
            holder = &b;
        }
        auto owner = [&] {
            return c.mover ? static_cast<Component*>(w.handle->attachedMover())
                           : static_cast<Component*>(w.handle->attachedRigidbody());
        };
        strikeDown(w.world, 4, 0);
        EXPECT_EQ(owner(), holder) << c.name;

        if (c.byDisabling)
            holder->setEnabled(false);
        else
            w.mount->setActive(false);
        const Struck off = strikeDown(w.world, 4, 0);
        if (c.byDisabling) {
            EXPECT_EQ(off.collider, w.handle) << c.name;
            EXPECT_EQ(off.body, nullptr) << c.name;
            EXPECT_EQ(owner(), nullptr) << c.name;  // level geometry now
        } else {
            EXPECT_EQ(off.collider, nullptr) << c.name;  // gone with its object
        }
        w.world.step(2, kStep);

        if (c.byDisabling)
            holder->setEnabled(true);
        else
            w.mount->setActive(true);
        const Struck on = strikeDown(w.world, 4, 0);
        EXPECT_EQ(on.collider, w.handle) << c.name;
        EXPECT_EQ(owner(), holder) << c.name;
        if (!c.mover) {
            EXPECT_EQ(on.body, holder) << c.name;
        }
        w.world.step(2, kStep);
        EXPECT_EQ(owner(), holder) << c.name;
    }
}

TEST(PhysicsSync, ABodyTakesItsNextSolidColliderWhenItsShapeLeavesOrTurnsTrigger) {
    struct Case {
        const char* name;
        void (*change)(BoxCollider&);
    };
    const Case cases[] = {
        {"shape switched off", [](BoxCollider& box) { box.setEnabled(false); }},
        {"shape destroyed", [](BoxCollider& box) { box.world().destroy(box); }},
        {"shape made a trigger", [](BoxCollider& box) { box.isTrigger = true; }},
    };
    for (const Case& c : cases) {
        Workshop w;
        // A wider second shape, struck where the box is not.
        SphereCollider& sphere = w.crate->gameObject().addComponent<SphereCollider>();
        sphere.radius = 1.5f;
        w.world.step(1, kStep);
        ASSERT_EQ(w.crate->mainCollider(), w.crateBox) << c.name;

        const Ref<BoxCollider> box(w.crateBox);  // reads absent once the box is destroyed
        c.change(*w.crateBox);
        w.world.step(1, kStep);  // a trigger flag is taken in at the step, a destroyed collider after it
        const Struck edge = strikeDown(w.world, 1.2f, 0);
        EXPECT_EQ(edge.collider, &sphere) << c.name;
        EXPECT_EQ(edge.body, w.crate) << c.name;
        EXPECT_EQ(w.crate->mainCollider(), &sphere) << c.name;

        if (!box) continue;
        // Back as it was: the box is the body's shape again, and the sphere one of its parts.
        w.crateBox->setEnabled(true);
        w.crateBox->isTrigger = false;
        w.world.step(1, kStep);
        EXPECT_EQ(w.crate->mainCollider(), w.crateBox) << c.name;
        EXPECT_EQ(sphere.attachedRigidbody(), w.crate) << c.name;
        EXPECT_EQ(strikeDown(w.world, 0, 0).body, w.crate) << c.name;
    }
}

TEST(PhysicsSync, SwitchingAPooledBodyOnAndOffWorksOnlyOnIt) {
    constexpr int kProps = 200;
    test::TestWorld world;
    for (int i = 0; i < kProps; ++i)
        makeBox(world, "Prop" + std::to_string(i),
                Vec3(float(i % 20) * 3.0f, 0, float(i / 20) * 3.0f + 10.0f), Vec3(1, 1, 1));
    GameObject& gun = world.createObject("Gun");
    gun.transform().setPosition(Vec3(0, 1, 0));
    // A spent casing as the effect pool keeps it: a tiny box with a body, off until it is fired.
    BoxCollider& casingBox = makeBox(world, "Casing", Vec3(0), Vec3(0.3f, 0.3f, 0.3f));
    GameObject& casing = casingBox.gameObject();
    casing.addComponent<RigidBody>().useGravity = false;
    casing.setActive(false);
    PhysicsWorld& p = physics(world);
    world.step(3, kStep);

    constexpr int kShots = 10;
    const uint64_t before = p.colliderSyncs();
    for (int shot = 0; shot < kShots; ++shot) {
        // Taken from the pool, put at the weapon, fired: as a shot does it, between two queries.
        casing.setActive(false);
        casing.transform().setParent(&gun.transform(), false);
        casing.transform().setLocalPosition(Vec3(float(shot), 0, 0));
        casing.setActive(true);
        gun.transform().translate(Vec3(0, 0, 0.01f), Space::World);
        const Struck hit = strikeDown(world, float(shot), 0.01f * float(shot + 1));
        ASSERT_EQ(hit.collider, &casingBox) << "shot " << shot;
        ASSERT_NE(hit.body, nullptr) << "shot " << shot;
        casing.transform().setParent(nullptr);  // dropped out of the weapon's space
        ASSERT_EQ(strikeDown(world, float(shot), 0.01f * float(shot + 1)).collider, &casingBox);
    }
    // Its own collider, looked at a few times a shot; a pass over the level would be hundreds.
    EXPECT_LE(p.colliderSyncs() - before, uint64_t(kShots) * 6);
}

}  // namespace
}  // namespace kw
