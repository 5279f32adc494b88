#pragma once

#include <vector>

#include "platform/engine/math.h"
#include "platform/graphics/mesh_renderer.h"

namespace kw {

/// A vertex of a flat-shaded shape: every triangle has its own three vertices carrying the face's normal.
struct FlatVertex {
    Vec3 position;
    Vec3 normal;
};

/// The triangles of a primitive, in the primitive's own space (see `PrimitiveShape`), wound clockwise
/// when seen from outside (the left-handed world's front faces).
std::vector<FlatVertex> buildPrimitive(PrimitiveShape shape);

}  // namespace kw
