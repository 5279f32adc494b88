#include <gtest/gtest.h>

#include "physics_scene.h"

namespace kw {
namespace {

using test::physics;

/// A 4 x 4 square in the x-z plane made of two triangles, with texture coordinates running 0..1 across.
std::shared_ptr<TriangleMesh> square() {
    auto m = std::make_shared<TriangleMesh>();
    m->vertices = {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}};
    m->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m->indices = {0, 2, 1, 0, 3, 2};  // triangle 0 holds the +x,-z corner, triangle 1 the -x,+z corner
    return m;
}

MeshCollider& placeMesh(World& world, std::shared_ptr<const TriangleMesh> mesh, const Vec3& at,
                        const Vec3& scale = Vec3(1.0f)) {
    GameObject& o = world.createObject("Ground");
    o.transform().setPosition(at);
    o.transform().setLocalScale(scale);
    MeshCollider& c = o.addComponent<MeshCollider>();
    c.mesh = std::move(mesh);
    return c;
}

TEST(MeshCollider, ReportsFaceIndexAndTextureCoordinate) {
    test::TestWorld world;
    placeMesh(world, square(), Vec3(0, 1, 0));
    struct Case {
        Vec3 from;
        int face;
        Vec2 uv;
    };
    const Case cases[] = {
        {{1, 5, -1}, 0, {0.75f, 0.25f}},
        {{-1, 5, 1}, 1, {0.25f, 0.75f}},
        {{0, 5, 0}, -2, {0.5f, 0.5f}},  // on the shared edge: either face, the same uv
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(physics(world).raycast(c.from, -axes::up, hit, 10.0f));
        if (c.face >= 0)
            EXPECT_EQ(hit.faceIndex, c.face);
        else
            EXPECT_TRUE(hit.faceIndex == 0 || hit.faceIndex == 1);
        EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-4f);
        EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-4f);
        EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    }
    // From below the hollow surface is struck too, its normal facing the caster.
    RaycastHit hit;
    ASSERT_TRUE(physics(world).raycast(Vec3(1, -3, -1), axes::up, hit, 10.0f));
    EXPECT_NEAR(hit.normal.y, -1.0f, 1e-4f);
    EXPECT_EQ(hit.faceIndex, 0);
    // A sphere cast names the face as well.
    ASSERT_TRUE(physics(world).sphereCast(Vec3(-1, 5, 1), 0.25f, -axes::up, hit, 10.0f));
    EXPECT_EQ(hit.faceIndex, 1);
}

TEST(MeshCollider, FollowsScaleAndMovementAndSharesItsMesh) {
    test::TestWorld world;
    auto mesh = square();
    MeshCollider& big = placeMesh(world, mesh, Vec3(0), Vec3(3, 1, 3));  // 12 x 12 now
    MeshCollider& moved = placeMesh(world, mesh, Vec3(100, 0, 0));
    RaycastHit hit;
    ASSERT_TRUE(physics(world).raycast(Vec3(5, 5, -5), -axes::up, hit, 10.0f));
    EXPECT_EQ(hit.collider.get(), &big);
    EXPECT_NEAR(hit.textureCoord.x, (5.0f / 3.0f + 2.0f) / 4.0f, 1e-4f);
    moved.transform().setPosition(Vec3(100, 2, 0));
    ASSERT_TRUE(physics(world).raycast(Vec3(101, 5, 0), -axes::up, hit, 10.0f));
    EXPECT_EQ(hit.collider.get(), &moved);
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-4f);
}

TEST(MeshCollider, BadDataIsReportedAndTheGoodTrianglesKept) {
    test::TestWorld world;
    auto mesh = square();
    mesh->indices = {0, 2, 1, 0, 9, 2, 3, 2};  // second triangle points past the vertices, two spare indices
    mesh->uvs.pop_back();                      // one short
    placeMesh(world, mesh, Vec3(0));
    RaycastHit hit;
    EXPECT_TRUE(physics(world).raycast(Vec3(1, 5, -1), -axes::up, hit, 10.0f));
    EXPECT_EQ(hit.faceIndex, 0);
    EXPECT_EQ(hit.textureCoord, Vec2(0.0f));  // the uvs are not used
    EXPECT_FALSE(physics(world).raycast(Vec3(-1, 5, 1), -axes::up, hit, 10.0f));
    EXPECT_TRUE(Log::contains("indices past its 4 vertices"));
    EXPECT_TRUE(Log::contains("not a multiple of three"));
    EXPECT_TRUE(Log::contains("texture coordinates for 4 vertices"));

    // No mesh at all: the collider just takes no part.
    GameObject& empty = world.createObject("Empty");
    empty.addComponent<MeshCollider>();
    world.step(1, 0.02f);
    EXPECT_TRUE(Log::contains("has no triangles"));
}

TEST(MeshCollider, ConvexHullCanCarryADynamicBody) {
    test::TestWorld world;
    test::makeFloor(world);
    auto cube = std::make_shared<TriangleMesh>();
    for (int i = 0; i < 8; ++i)
        cube->vertices.push_back(Vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
    cube->indices = {0, 1, 2};
    MeshCollider& hull = placeMesh(world, cube, Vec3(0, 3, 0));
    hull.convex = true;
    RigidBody& body = hull.gameObject().addComponent<RigidBody>();
    world.step(150, 0.02f);
    EXPECT_EQ(body.mainCollider(), &hull);
    EXPECT_NEAR(hull.transform().position().y, 0.5f, 0.05f);
    RaycastHit hit;
    ASSERT_TRUE(physics(world).raycast(Vec3(0, 5, 0), -axes::up, hit, 10.0f));
    EXPECT_EQ(hit.faceIndex, -1);  // a hull has no faces to name

    // A hollow mesh on a body is reported; the body falls on without it.
    MeshCollider& hollow = placeMesh(world, square(), Vec3(10, 3, 0));
    RigidBody& other = hollow.gameObject().addComponent<RigidBody>();
    world.step(5, 0.02f);
    EXPECT_TRUE(Log::contains("cannot be a body's shape"));
    EXPECT_EQ(other.mainCollider(), nullptr);
}

}  // namespace
}  // namespace kw
