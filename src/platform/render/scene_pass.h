#pragma once

#include <epoxy/gl.h>

#include <array>
#include <vector>

#include "platform/engine/math.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/render/gl_program.h"

namespace kw {

class Camera;
class GraphicsScene;
class RenderSettings;
class World;

/// Draws the 3D scene as one camera sees it: the sky, the flat-shaded shapes (instanced, one draw per shape
/// and blend mode), particles, lines and trails. Reads the scene only.
class ScenePass {
  public:
    ScenePass() = default;
    ~ScenePass();
    ScenePass(const ScenePass&) = delete;
    ScenePass& operator=(const ScenePass&) = delete;

    bool init();
    /// Draws through `camera` into the viewport already set, of `width` x `height` pixels.
    void draw(World& world, const Camera& camera, int width, int height);

    static constexpr int kMaxLights = 8;

  private:
    struct Instance {
        Mat4 model;
        Color color;
        Vec4 emission;  ///< rgb glow, w = 1 for unlit
    };
    struct EffectVertex {
        Vec3 position;
        Vec2 corner;  ///< -1..1 across a particle (soft round edge); (0, 0) for ribbons
        Color color;
    };
    struct Batch {
        std::vector<Instance> instances;
    };

    void collect(const GraphicsScene& scene, const Camera& camera);
    void setFrameUniforms(World& world, const Camera& camera, const Mat4& viewProjection);
    void drawBatches(BlendMode blend);
    void drawSky(const RenderSettings& look, const Mat4& viewProjection, const Vec3& eye);
    void drawEffects(const GraphicsScene& scene, const Camera& camera, const Mat4& viewProjection);
    void ribbon(const Vec3& a, const Vec3& b, float wa, float wb, const Color& ca, const Color& cb,
                const Vec3& eye);

    GlProgram lit_, sky_, effect_;
    GLuint shapeVao_[kPrimitiveShapeCount] = {};
    GLuint shapeVbo_[kPrimitiveShapeCount] = {};
    GLsizei shapeCount_[kPrimitiveShapeCount] = {};
    GLuint instanceVbo_ = 0;
    GLuint skyVao_ = 0;
    GLuint effectVao_ = 0, effectVbo_ = 0;
    // Batches by blend mode, then shape; reused every frame.
    std::array<std::array<Batch, kPrimitiveShapeCount>, 3> batches_;
    std::vector<EffectVertex> additive_, blended_;
    std::vector<EffectVertex>* effectTarget_ = nullptr;
};

}  // namespace kw
