#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/graphics/material.h"

namespace kw {

/// The flat-shaded shapes everything in the game is built from. Each fits a unit box around its origin
/// before the transform's scale, except where noted.
enum class PrimitiveShape : uint8_t {
    Box,       ///< 1 x 1 x 1 cube
    Sphere,    ///< diameter 1
    Capsule,   ///< diameter 1, height 2 along y (ends are half spheres)
    Cylinder,  ///< diameter 1, height 2 along y
    Plane,     ///< 1 x 1 on the xz plane, facing up (+y)
    Quad,      ///< 1 x 1 on the xy plane, facing -z (towards a camera that looks along +z): marks, panels
    Cone,      ///< apex at the origin, opening along +z to a base of diameter 1 at z = 1 (light cones)
};
inline constexpr int kPrimitiveShapeCount = 7;

/// One piece of a compound mesh: a primitive placed relative to the renderer's object.
struct MeshPart {
    PrimitiveShape shape = PrimitiveShape::Box;
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1.0f};
    Color color = colors::white;  ///< multiplies the renderer's material colour
};

/// A shape built from primitives (a rifle from boxes and cylinders, a tree from a cylinder and a cone).
/// Immutable once built and shared between every renderer that shows it.
struct Mesh {
    std::vector<MeshPart> parts;

    Mesh& add(PrimitiveShape shape, const Vec3& position, const Vec3& scale,
              const Color& color = colors::white, const Quat& rotation = Quat{1, 0, 0, 0}) {
        parts.push_back(MeshPart{shape, position, rotation, scale, color});
        return *this;
    }
    /// Corners of the box that holds every part, in the mesh's own space (zero box for an empty mesh).
    void bounds(Vec3& lo, Vec3& hi) const;
};

/// Draws a primitive, or a compound mesh, with a material at its object's transform.
/// Switch it off (`setEnabled(false)`) to hide the shape but keep the object.
class MeshRenderer : public Component {
  public:
    PrimitiveShape shape = PrimitiveShape::Box;  ///< drawn when `mesh` is empty
    std::shared_ptr<const Mesh> mesh;            ///< compound shape; replaces `shape` when set
    Material material;

    /// Corners of the box in world space that holds the drawn shape (for culling and picking).
    void worldBounds(Vec3& lo, Vec3& hi) const;

    void onEnable() override;
    void onDisable() override;
};

}  // namespace kw
