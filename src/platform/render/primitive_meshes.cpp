/*
 * Generates the triangle lists of the built-in shapes as flat-shaded vertices, with no index
 * buffer. `buildPrimitive` either lists quads by hand or hands a profile to `lathe`, adding `disc`
 * for flat ends; all of these end in `triangle`, which computes the face normal and appends three
 * vertices. Callers pass a rough outward direction with the corners, and that direction, not the
 * corner order, settles which way the normal points.
 */
#include "platform/render/primitive_meshes.h"

namespace kw {

namespace {

void triangle(std::vector<FlatVertex>& out, Vec3 a, Vec3 b, Vec3 c, const Vec3& outward) {
    // The cross product's length is twice the triangle's area, so it serves both to detect an
    // empty triangle and to normalise.
    Vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    if (len < 1e-9f) return;  // degenerate slivers at the poles
    n /= len;
    // Face away from the inside, whatever order the caller gave. Shapes are drawn without culling back
    // faces, so only the normal matters, not the winding.
    if (glm::dot(n, outward) < 0.0f) n = -n;
    out.push_back({a, n});
    out.push_back({b, n});
    out.push_back({c, n});
}

// Splits along the a-c diagonal, so the corners must go round the outline in order; the corners
// given here are coplanar, so both halves get the same normal.
void quad(std::vector<FlatVertex>& out, Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Vec3& outward) {
    triangle(out, a, b, c, outward);
    triangle(out, a, c, d, outward);
}

// With `i` equal to `sides` the angle is a full turn, which closes the ring up to rounding. For 16
// sides, `i` = 4 is a quarter turn and gives (0, y, radius).
Vec3 ringPoint(int i, int sides, float radius, float y) {
    const float t = 2.0f * kPi * float(i) / float(sides);
    return {std::cos(t) * radius, y, std::sin(t) * radius};
}

// A solid of revolution around y from a profile of (radius, height) points, bottom to top.
void lathe(std::vector<FlatVertex>& out, const std::vector<Vec2>& profile, int sides, const Vec3& centre) {
    // Each pair of neighbouring profile points makes one band of `sides` faces. Comparing `k + 1`
    // avoids `size() - 1`, which would wrap on an empty profile.
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        const Vec2 lo = profile[k], hi = profile[k + 1];
        for (int i = 0; i < sides; ++i) {
            const Vec3 a = ringPoint(i, sides, lo.x, lo.y), b = ringPoint(i + 1, sides, lo.x, lo.y);
            const Vec3 c = ringPoint(i + 1, sides, hi.x, hi.y), d = ringPoint(i, sides, hi.x, hi.y);
            const Vec3 mid = (a + b + c + d) * 0.25f;
            // Every face of a convex solid of revolution faces away from the axis.
            const Vec3 radial(mid.x, 0.0f, mid.z);
            const Vec3 outward = glm::length(radial) > 1e-6f ? radial : mid - centre;
            if (lo.x < 1e-6f)
                triangle(out, a, c, d, outward);
            else if (hi.x < 1e-6f)
                triangle(out, a, b, c, outward);
            else
                quad(out, a, b, c, d, outward);
        }
    }
}

// Only the sign of `facing` matters: 1 makes the fan's normals point up, -1 down.
void disc(std::vector<FlatVertex>& out, float radius, float y, int sides, float facing) {
    const Vec3 centre(0, y, 0);
    for (int i = 0; i < sides; ++i)
        triangle(out, centre, ringPoint(i, sides, radius, y), ringPoint(i + 1, sides, radius, y),
                 {0, facing, 0});
}

}  // namespace

std::vector<FlatVertex> buildPrimitive(PrimitiveShape shape) {
    std::vector<FlatVertex> out;
    switch (shape) {
        case PrimitiveShape::Box: {
            const float h = 0.5f;
            const Vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                               {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
            quad(out, p[0], p[1], p[2], p[3], {0, 0, -1});
            quad(out, p[5], p[4], p[7], p[6], {0, 0, 1});
            quad(out, p[4], p[0], p[3], p[7], {-1, 0, 0});
            quad(out, p[1], p[5], p[6], p[2], {1, 0, 0});
            quad(out, p[3], p[2], p[6], p[7], {0, 1, 0});
            quad(out, p[4], p[5], p[1], p[0], {0, -1, 0});
            break;
        }
        case PrimitiveShape::Plane:
            quad(out, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0});
            break;
        case PrimitiveShape::Quad:
            quad(out, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
            break;
        case PrimitiveShape::Sphere: {
            std::vector<Vec2> profile;
            const int rings = 8;
            for (int k = 0; k <= rings; ++k) {
                const float a = -0.5f * kPi + kPi * float(k) / float(rings);
                profile.push_back({std::cos(a) * 0.5f, std::sin(a) * 0.5f});
            }
            // The cosine at the ends is not exactly zero in floats; setting it makes all sides
            // meet in one pole point, where `lathe` emits single triangles. 6 bands of 28 and 2 of
            // 14 give 196 triangles.
            profile.front().x = profile.back().x = 0.0f;
            lathe(out, profile, 14, Vec3(0.0f));
            break;
        }
        case PrimitiveShape::Capsule: {
            std::vector<Vec2> profile;
            const int cap = 4;
            for (int k = 0; k <= cap; ++k) {
                const float a = -0.5f * kPi + 0.5f * kPi * float(k) / float(cap);
                profile.push_back({std::cos(a) * 0.5f, -0.5f + std::sin(a) * 0.5f});
            }
            // The angle 0 point appears in both loops, at heights -0.5 and 0.5, and the band
            // between them is the straight wall. The whole shape runs from -1 to 1.
            for (int k = 0; k <= cap; ++k) {
                const float a = 0.5f * kPi * float(k) / float(cap);
                profile.push_back({std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f});
            }
            profile.front().x = profile.back().x = 0.0f;
            lathe(out, profile, 14, Vec3(0.0f));
            break;
        }
        case PrimitiveShape::Cylinder:
            lathe(out, {{0.5f, -1.0f}, {0.5f, 1.0f}}, 16, Vec3(0.0f));
            disc(out, 0.5f, 1.0f, 16, 1.0f);
            disc(out, 0.5f, -1.0f, 16, -1.0f);
            break;
        case PrimitiveShape::Cone: {
            // Built along y, then turned so the apex is at the origin and the base at z = 1.
            std::vector<FlatVertex> along;
            lathe(along, {{0.0f, 0.0f}, {0.5f, 1.0f}}, 16, Vec3(0, 0.5f, 0));
            disc(along, 0.5f, 1.0f, 16, 1.0f);
            // Swapping y and z takes the base from y = 1 to z = 1; the normals get the same swap,
            // so they still fit their faces.
            for (const FlatVertex& v : along)
                out.push_back(
                    {{v.position.x, v.position.z, v.position.y}, {v.normal.x, v.normal.z, v.normal.y}});
            break;
        }
    }
    return out;
}

}  // namespace kw
