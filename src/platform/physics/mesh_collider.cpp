/*
 * Turns a shared triangle list into a Bullet collision shape and answers questions about its
 * single triangles. buildShape has prepareMesh check the mesh and fill goodIndices_, then makes
 * either a hull from the vertices or a triangle tree over those indices. worldTriangle and
 * textureCoordAt later read the same list, so a triangle number from a Bullet hit finds the
 * triangle that was struck. For a mesh not yet prepared they give false and (0, 0).
 */
#include "platform/physics/mesh_collider.h"

#include "platform/engine/log.h"
#include "platform/physics/physics_internal.h"

namespace kw {

MeshCollider::MeshCollider() : Collider(Shape::Mesh) {}
// Defined here because the header only forward-declares btStridingMeshInterface, and destroying
// the unique_ptr to it needs the full type.
MeshCollider::~MeshCollider() = default;

void MeshCollider::describeShape(ShapeKey& key, const Vec3& scale) const {
    key.add(mesh.get());
    key.add(convex ? 1.0f : 0.0f);
    key.add(scale);
    key.add(center);
}

bool MeshCollider::prepareMesh() {
    // Switching convex off for an already prepared mesh finds no meshInterface_ and runs the whole
    // check again, which is how the interface gets made.
    if (preparedFor_ == mesh && (meshInterface_ || convex)) return !goodIndices_.empty();
    preparedFor_ = mesh;
    meshInterface_.reset();
    goodIndices_.clear();
    uvsUsable_ = false;
    if (!mesh || mesh->vertices.empty()) {
        Log::errorOnce("mesh-empty/" + describeField("mesh"),
                       describeField("mesh") + " has no triangles; it takes no part");
        return false;
    }
    const size_t n = mesh->vertices.size();
    const std::vector<uint32_t>& idx = mesh->indices;
    if (idx.size() % 3 != 0)
        Log::errorOnce("mesh-count/" + describeField("mesh"),
                       describeField("mesh") + " has " + std::to_string(idx.size()) +
                           " indices, not a multiple of three; the last triangle is left out");
    bool badIndex = false;
    // With 7 indices t takes 0 and 3, and the seventh index is not read.
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        if (idx[t] >= n || idx[t + 1] >= n || idx[t + 2] >= n) {
            badIndex = true;
            // Keep the numbering of the good triangles: a bad one becomes a point, which nothing strikes.
            goodIndices_.insert(goodIndices_.end(), {0u, 0u, 0u});
            continue;
        }
        goodIndices_.insert(goodIndices_.end(), {idx[t], idx[t + 1], idx[t + 2]});
    }
    if (badIndex)
        Log::errorOnce("mesh-index/" + describeField("mesh"),
                       describeField("mesh") + " has indices past its " + std::to_string(n) +
                           " vertices; those triangles are left out");
    if (!mesh->uvs.empty() && mesh->uvs.size() != n)
        Log::errorOnce("mesh-uv/" + describeField("mesh"),
                       describeField("mesh") + " has " + std::to_string(mesh->uvs.size()) +
                           " texture coordinates for " + std::to_string(n) + " vertices; they are not used");
    uvsUsable_ = mesh->uvs.size() == n;
    if (goodIndices_.empty()) {
        Log::errorOnce("mesh-empty/" + describeField("mesh"),
                       describeField("mesh") + " has no triangles; it takes no part");
        return false;
    }
    // Bullet reads indices and vertices in place through these pointers, so goodIndices_ must not
    // be resized while the interface is in use. preparedFor_ keeps the vertices alive even if the
    // public mesh pointer changes.
    if (!convex)
        meshInterface_ = std::make_unique<btTriangleIndexVertexArray>(
            int(goodIndices_.size() / 3), reinterpret_cast<int*>(goodIndices_.data()),
            int(3 * sizeof(uint32_t)), int(n), const_cast<float*>(&mesh->vertices[0].x), int(sizeof(Vec3)));
    return true;
}

std::unique_ptr<btCollisionShape> MeshCollider::buildShape(const Vec3& scale) {
    if (!prepareMesh()) return nullptr;
    builtScale_ = scale;
    if (convex) {
        auto hull = std::make_unique<btConvexHullShape>(&mesh->vertices[0].x, int(mesh->vertices.size()),
                                                        int(sizeof(Vec3)));
        hull->setLocalScaling(toBt(scale));
        hull->optimizeConvexHull();
        return hull;
    }
    // The tree is built for the scale it is used at: Bullet walks a plain tree along rays and sweeps,
    // where a scaled wrapper would have it test every triangle under the cast's whole box.
    auto tree = std::make_unique<btBvhTriangleMeshShape>(meshInterface_.get(), true, true);
    if (scale != Vec3(1.0f)) tree->setLocalScaling(toBt(scale));  // rebuilds the tree at that scale
    return tree;
}

bool MeshCollider::worldTriangle(int index, Vec3& a, Vec3& b, Vec3& c) const {
    // The test is on the triangle's last index: with 6 indices, triangle 1 ends at 5 and passes,
    // triangle 2 would end at 8 and fails.
    if (!mesh || preparedFor_ != mesh || index < 0 || size_t(index) * 3 + 2 >= goodIndices_.size())
        return false;
    const detail::ColliderInternals* in = internals();
    if (!in || in->role == detail::Role::None) return false;
    const btTransform& pose = in->current()->getWorldTransform();
    const size_t t = size_t(index) * 3;
    // The pose holds only rotation and position, so the scale the shape was built for is applied
    // first.
    auto place = [&](uint32_t v) { return toKw(pose * toBt(mesh->vertices[v] * builtScale_)); };
    a = place(goodIndices_[t]);
    b = place(goodIndices_[t + 1]);
    c = place(goodIndices_[t + 2]);
    return true;
}

Vec2 MeshCollider::textureCoordAt(int index, const Vec3& point) const {
    Vec3 a, b, c;
    if (!uvsUsable_ || !worldTriangle(index, a, b, c)) return Vec2(0.0f);
    // Barycentric weights of the point in the triangle's plane.
    const Vec3 e0 = b - a, e1 = c - a, p = point - a;
    const float d00 = glm::dot(e0, e0), d01 = glm::dot(e0, e1), d11 = glm::dot(e1, e1);
    const float d20 = glm::dot(p, e0), d21 = glm::dot(p, e1);
    const float denom = d00 * d11 - d01 * d01;
    // denom is the square of twice the triangle's area: 0 for a bad triangle stored as one point,
    // about 1e-20 for a right angle with legs of 1e-5.
    if (std::abs(denom) < 1e-20f) return Vec2(0.0f);
    // For a = (0, 0, 0), b = (2, 0, 0), c = (0, 2, 0) and the point (1, 0.5, 0), denom is 16, v =
    // 8 / 16 = 0.5, w = 4 / 16 = 0.25, and u is the remaining 0.25.
    const float v = (d11 * d20 - d01 * d21) / denom;
    const float w = (d00 * d21 - d01 * d20) / denom;
    const float u = 1.0f - v - w;
    const size_t t = size_t(index) * 3;
    return mesh->uvs[goodIndices_[t]] * u + mesh->uvs[goodIndices_[t + 1]] * v +
           mesh->uvs[goodIndices_[t + 2]] * w;
}

}  // namespace kw
