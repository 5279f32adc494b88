#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/collider.h"

class btStridingMeshInterface;

namespace kw {

/// Triangles for a mesh collider: vertex positions in the object's local space, three vertex indices
/// per triangle, and optionally one texture coordinate per vertex. Shared (read-only) between every
/// collider that uses it.
struct TriangleMesh {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;  ///< three per triangle; triangle i is indices[3i..3i+2]
    std::vector<Vec2> uvs;          ///< empty, or one per vertex

    size_t triangleCount() const { return indices.size() / 3; }
};

/// Level geometry given as triangles. Rays and casts report the struck triangle (`faceIndex`) and the
/// texture coordinate interpolated at the hit point. Triangle meshes are hollow and two-sided; they
/// suit static geometry and kinematic bodies (as a trigger, a hollow mesh feels only what touches its
/// surface). With `convex` the collider is the hull of the vertices instead, which a dynamic body can
/// use (its hits report no face).
///
/// Bad data (indices past the vertex list, a count that is not a multiple of three, a texture list
/// of the wrong length) is reported once; the good triangles are kept and the texture list dropped.
class MeshCollider : public Collider {
  public:
    MeshCollider();
    ~MeshCollider() override;

    std::shared_ptr<const TriangleMesh> mesh;
    bool convex = false;  ///< use the convex hull of the vertices

    /// Triangle `index` in world space as physics sees it now; false for an index the mesh lacks.
    bool worldTriangle(int index, Vec3& a, Vec3& b, Vec3& c) const;
    /// The texture coordinate at `point` (world space, on or near triangle `index`); (0, 0) without uvs.
    Vec2 textureCoordAt(int index, const Vec3& point) const;

  protected:
    void describeShape(ShapeKey& key, const Vec3& scale) const override;
    std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) override;

  private:
    bool prepareMesh();

    // Checked once per mesh; the shape built on it is rebuilt when the scale changes.
    std::shared_ptr<const TriangleMesh> preparedFor_;
    std::vector<uint32_t> goodIndices_;
    bool uvsUsable_ = false;
    std::unique_ptr<btStridingMeshInterface> meshInterface_;
    Vec3 builtScale_{1.0f};
};

}  // namespace kw
