/*
 * Computes axis-aligned boxes around primitives, compound meshes and placed renderers by
 * transforming the eight corners of a local box and growing the limits to hold them. A renderer
 * with a mesh is boxed twice, first its parts in mesh space and then that box in world space, so
 * the result can be larger than the tightest fit.
 */
#include "platform/graphics/mesh_renderer.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/graphics/graphics_scene.h"

namespace kw {

namespace {
// Half extents of each primitive in its own space.
Vec3 halfExtents(PrimitiveShape shape) {
    switch (shape) {
        case PrimitiveShape::Capsule:
        case PrimitiveShape::Cylinder:
            return {0.5f, 1.0f, 0.5f};
        case PrimitiveShape::Plane:
            return {0.5f, 0.0f, 0.5f};
        case PrimitiveShape::Quad:
            return {0.5f, 0.5f, 0.0f};
        default:
            return {0.5f, 0.5f, 0.5f};
    }
}
Vec3 centre(PrimitiveShape shape) {
    // The cone starts at the origin instead of surrounding it, so its box is shifted to span z
    // from 0 to 1.
    return shape == PrimitiveShape::Cone ? Vec3(0, 0, 0.5f) : Vec3(0.0f);
}

void growByBox(const Mat4& m, const Vec3& c, const Vec3& h, Vec3& lo, Vec3& hi) {
    for (int i = 0; i < 8; ++i) {
        // The low three bits of i choose the signs: i = 5 is +x, -y, +z.
        const Vec3 corner = c + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        const Vec3 p = Vec3(m * Vec4(corner, 1.0f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
}
}  // namespace

void Mesh::bounds(Vec3& lo, Vec3& hi) const {
    if (parts.empty()) {
        lo = hi = Vec3(0.0f);
        return;
    }
    // Starts inside out so that the first corner sets both limits.
    lo = Vec3(1e30f);
    hi = Vec3(-1e30f);
    for (const MeshPart& p : parts) {
        const Mat4 m = glm::translate(Mat4(1.0f), p.position) * glm::mat4_cast(p.rotation) *
                       glm::scale(Mat4(1.0f), p.scale);
        growByBox(m, centre(p.shape), halfExtents(p.shape), lo, hi);
    }
}

void MeshRenderer::worldBounds(Vec3& lo, Vec3& hi) const {
    const Mat4& m = transform().localToWorldMatrix();
    lo = Vec3(1e30f);
    hi = Vec3(-1e30f);
    if (mesh) {
        Vec3 mlo, mhi;
        mesh->bounds(mlo, mhi);
        growByBox(m, (mlo + mhi) * 0.5f, (mhi - mlo) * 0.5f, lo, hi);
    } else {
        growByBox(m, centre(shape), halfExtents(shape), lo, hi);
    }
}

void MeshRenderer::onEnable() {
    world().system<GraphicsScene>().add(*this);
}
void MeshRenderer::onDisable() {
    world().system<GraphicsScene>().remove(*this);
}

}  // namespace kw
