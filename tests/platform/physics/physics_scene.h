/*
 * Makes the colliders the physics tests work with. Each maker creates an object, sets its layer
 * and position, adds one collider and returns that collider, through which a test reaches the
 * object, its transform and any RigidBody it adds; none is added here.
 */
#pragma once

// Small scene pieces shared by the physics tests.

#include <string>

#include "platform/physics/character_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "support/test_world.h"

namespace kw::test {

inline BoxCollider& makeBox(World& world, const std::string& name, const Vec3& position, const Vec3& size,
                            int layer = 0) {
    GameObject& o = world.createObject(name);
    o.setLayer(layer);
    o.transform().setPosition(position);
    BoxCollider& box = o.addComponent<BoxCollider>();
    box.size = size;
    return box;
}

inline SphereCollider& makeSphere(World& world, const std::string& name, const Vec3& position, float radius,
                                  int layer = 0) {
    GameObject& o = world.createObject(name);
    o.setLayer(layer);
    o.transform().setPosition(position);
    SphereCollider& s = o.addComponent<SphereCollider>();
    s.radius = radius;
    return s;
}

/// A flat floor whose top face is at y = `top`.
inline BoxCollider& makeFloor(World& world, float top = 0.0f, float extent = 50.0f) {
    // The slab is 1 thick, so its centre lies 0.5 below `top`: with the defaults it fills y from
    // -1 to 0, and x and z from -50 to 50.
    return makeBox(world, "Floor", Vec3(0, top - 0.5f, 0), Vec3(extent * 2.0f, 1.0f, extent * 2.0f));
}

inline PhysicsWorld& physics(World& world) {
    return PhysicsWorld::of(world);
}

}  // namespace kw::test
