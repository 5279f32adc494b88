/*
 * Draws one camera's view: background, lit shapes, then particles, lines and trails. `init`
 * compiles the programs and fixes the vertex layouts; `draw` then runs per camera, where `collect`
 * sorts the visible renderers into `batches_` by blend mode and shape, `setFrameUniforms` loads
 * lights and fog, and `drawBatches` issues one instanced call per filled batch. `drawEffects`
 * builds its triangles on the CPU in world space, in `additive_` and `blended_`. These lists are
 * refilled for each camera. `draw` leaves depth writes on and blending off, which the next
 * camera's clear and opaque shapes count on.
 */
#include "platform/render/scene_pass.h"

#include <algorithm>
#include <cstddef>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/graphics_scene.h"
#include "platform/graphics/light.h"
#include "platform/graphics/line_renderer.h"
#include "platform/graphics/particle_emitter.h"
#include "platform/graphics/render_settings.h"
#include "platform/render/primitive_meshes.h"

namespace kw {

namespace {

// The same sources run on phones: GLSL ES 3.00, medium precision where it is enough.
const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aEmission;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vEmission;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = normalize(transpose(inverse(mat3(aModel))) * aNormal);
    vColor = aColor;
    vEmission = aEmission;
    gl_Position = uViewProjection * world;
}
)";

// Adds ambient, sun and up to 8 local lights, then emission, then fog. A local light falls off as
// the square of 1 - (d / range) squared, so it reaches exactly zero at its range; at half the
// range it is 0.75 squared, about 0.56. `vEmission.w` above 0.5 marks an unlit surface, which
// returns its plain colour before light, emission or fog.
const char* kLitFragment = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vEmission;
uniform vec3 uEye;
uniform vec3 uAmbient;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform int uLightCount;
uniform vec4 uLightPosition[8];   // xyz, range
uniform vec4 uLightColor[8];      // rgb times intensity
uniform vec4 uLightSpot[8];       // direction, cos of the outer angle (-2: a point light)
uniform float uLightSpotInner[8];
uniform vec4 uFog;                // start, end, on, unused
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    if (vEmission.w > 0.5) { fragColor = vColor; return; }
    vec3 n = normalize(vNormal);
    vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDirection), 0.0);
    for (int i = 0; i < 8; ++i) {
        if (i >= uLightCount) break;
        vec3 toLight = uLightPosition[i].xyz - vWorld;
        float d = length(toLight);
        float range = uLightPosition[i].w;
        if (d >= range) continue;
        float x = d / range;
        float fall = (1.0 - x * x);
        fall *= fall;
        vec3 l = toLight / max(d, 1e-4);
        if (uLightSpot[i].w > -1.5) {
            float c = dot(-l, uLightSpot[i].xyz);
            fall *= clamp((c - uLightSpot[i].w) / max(uLightSpotInner[i] - uLightSpot[i].w, 1e-4), 0.0, 1.0);
        }
        light += uLightColor[i].rgb * fall * max(dot(n, l), 0.0);
    }
    vec3 color = vColor.rgb * light + vEmission.rgb;
    if (uFog.z > 0.5) {
        float f = clamp((length(vWorld - uEye) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
        color = mix(color, uFogColor, f);
    }
    fragColor = vec4(color, vColor.a);
}
)";

// One triangle covers the screen with no vertex buffer: vertex ids 0, 1 and 2 give (-1, -1), (3,
// -1) and (-1, 3), and clipping cuts away the excess.
const char* kSkyVertex = R"(#version 300 es
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Turns the pixel back into a world position on the far plane and takes its direction from the
// eye. Above the horizon the square root makes the blend quick at first, half-way to the top
// colour at d.y = 0.25; below it the ground colour is full from d.y = -0.25.
const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uEye;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 d = normalize(far.xyz / far.w - uEye);
    vec3 c = d.y >= 0.0 ? mix(uHorizon, uTop, sqrt(d.y)) : mix(uHorizon, uGround, clamp(-d.y * 4.0, 0.0, 1.0));
    fragColor = vec4(c, 1.0);
}
)";

const char* kEffectVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The fade ends at radius 1, the middle of each side of a particle's square, so its corners, at
// about 1.41, are fully transparent.
const char* kEffectFragment = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    // Particles are soft discs; ribbons (corner 0, 0) are solid.
    float r = length(vCorner);
    float a = 1.0 - smoothstep(0.55, 1.0, r);
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

int blendIndex(BlendMode b) {
    return int(b);
}

}  // namespace

// Makes GL calls, so the context must still be current. GL ignores the name 0 in deletes.
ScenePass::~ScenePass() {
    glDeleteVertexArrays(kPrimitiveShapeCount, shapeVao_);
    glDeleteBuffers(kPrimitiveShapeCount, shapeVbo_);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    if (effectVao_) glDeleteVertexArrays(1, &effectVao_);
    if (effectVbo_) glDeleteBuffers(1, &effectVbo_);
}

bool ScenePass::init() {
    if (!lit_.build("lit", kLitVertex, kLitFragment) || !sky_.build("sky", kSkyVertex, kSkyFragment) ||
        !effect_.build("effect", kEffectVertex, kEffectFragment))
        return false;
    // Made before the loop because each shape's vertex array records this shared buffer as the
    // source of its per-instance attributes.
    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(kPrimitiveShapeCount, shapeVao_);
    glGenBuffers(kPrimitiveShapeCount, shapeVbo_);
    for (int s = 0; s < kPrimitiveShapeCount; ++s) {
        const std::vector<FlatVertex> vertices = buildPrimitive(PrimitiveShape(s));
        shapeCount_[s] = GLsizei(vertices.size());
        glBindVertexArray(shapeVao_[s]);
        glBindBuffer(GL_ARRAY_BUFFER, shapeVbo_[s]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(FlatVertex)), vertices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FlatVertex),
                              (void*)offsetof(FlatVertex, position));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(FlatVertex),
                              (void*)offsetof(FlatVertex, normal));
        // An attribute keeps the buffer that is bound when its pointer is set, so locations 0 and
        // 1 stay on the shape's own vertices while 2 to 7 read from the instance buffer.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // A `mat4` attribute fills four locations, one per column: column 2 sits 32 bytes into
        // `model` and goes to location 4.
        for (int c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(GLuint(2 + c));
            glVertexAttribPointer(GLuint(2 + c), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  (void*)(offsetof(Instance, model) + sizeof(Vec4) * size_t(c)));
            glVertexAttribDivisor(GLuint(2 + c), 1);
        }
        glEnableVertexAttribArray(6);
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)offsetof(Instance, color));
        glVertexAttribDivisor(6, 1);
        glEnableVertexAttribArray(7);
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              (void*)offsetof(Instance, emission));
        glVertexAttribDivisor(7, 1);
    }
    glGenVertexArrays(1, &skyVao_);
    glGenVertexArrays(1, &effectVao_);
    glGenBuffers(1, &effectVbo_);
    glBindVertexArray(effectVao_);
    glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                          (void*)offsetof(EffectVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                          (void*)offsetof(EffectVertex, corner));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                          (void*)offsetof(EffectVertex, color));
    glBindVertexArray(0);
    return true;
}

void ScenePass::collect(const GraphicsScene& scene, const Camera& camera) {
    for (auto& byShape : batches_)
        for (Batch& b : byShape) b.instances.clear();
    for (const MeshRenderer* r : scene.meshRenderers()) {
        if (!camera.drawsLayer(r->gameObject().layer())) continue;
        const Material& m = r->material;
        const Color base = m.finalColor();
        // The fourth component is no alpha: it is the unlit flag tested in the lit fragment
        // shader.
        const Vec4 glow(Vec3(m.emission), m.unlit ? 1.0f : 0.0f);
        auto& byShape = batches_[size_t(blendIndex(m.blend))];
        const Mat4& world = r->transform().localToWorldMatrix();
        if (r->mesh) {
            for (const MeshPart& p : r->mesh->parts) {
                // Read from the right: a part is scaled, then rotated, then moved, and `world`
                // places the result with its object.
                const Mat4 local = glm::translate(Mat4(1.0f), p.position) * glm::mat4_cast(p.rotation) *
                                   glm::scale(Mat4(1.0f), p.scale);
                byShape[size_t(p.shape)].instances.push_back({world * local, base * p.color, glow});
            }
        } else {
            byShape[size_t(r->shape)].instances.push_back({world, base, glow});
        }
    }
}

void ScenePass::setFrameUniforms(World& world, const Camera& camera, const Mat4& viewProjection) {
    const GraphicsScene& scene = world.system<GraphicsScene>();
    const RenderSettings& look = world.system<RenderSettings>();
    const Vec3 eye = camera.transform().position();
    // `glUniform*` writes to the program in use, so this must come before the uniforms below.
    lit_.use();
    glUniformMatrix4fv(lit_.uniform("uViewProjection"), 1, GL_FALSE, &viewProjection[0][0]);
    glUniform3fv(lit_.uniform("uEye"), 1, &eye[0]);
    glUniform3fv(lit_.uniform("uAmbient"), 1, &look.ambientLight[0]);

    // The sun: the one named in the settings, else the first directional light that is on.
    const Light* sun = look.sun.get();
    if (sun && !sun->isActiveAndEnabled()) sun = nullptr;
    if (!sun)
        for (const Light* l : scene.lights())
            if (l->type == LightType::Directional) {
                sun = l;
                break;
            }
    const Vec3 sunDirection = sun ? sun->transform().forward() : Vec3(0, -1, 0);
    const Vec3 sunColor = sun ? Vec3(sun->color) * sun->intensity : Vec3(0.0f);
    glUniform3fv(lit_.uniform("uSunDirection"), 1, &sunDirection[0]);
    glUniform3fv(lit_.uniform("uSunColor"), 1, &sunColor[0]);

    // The nearest few local lights that can reach the view.
    struct Near {
        const Light* light;
        // Distance from the eye to the edge of the light's reach, negative inside it: with range
        // 10, a light 12 away scores 2 and one 3 away scores -7.
        float score;
    };
    std::array<Near, 32> near{};
    int count = 0;
    for (const Light* l : scene.lights()) {
        // The negated tests also reject NaN, which `<= 0` would let through.
        if (l->type == LightType::Directional || !(l->intensity > 0.0f) || !(l->range > 0.0f)) continue;
        const float score = glm::length(l->transform().position() - eye) - l->range;
        if (count < int(near.size())) near[size_t(count++)] = {l, score};
    }
    // Only the first `count` entries are filled; the rest hold null lights and must stay out of
    // the sort.
    std::sort(near.begin(), near.begin() + count,
              [](const Near& a, const Near& b) { return a.score < b.score; });
    // The shader's arrays and loop are sized 8, so `kMaxLights` must not exceed that.
    count = std::min(count, kMaxLights);
    Vec4 positions[kMaxLights], colorsOut[kMaxLights], spots[kMaxLights];
    float inner[kMaxLights];
    for (int i = 0; i < count; ++i) {
        const Light& l = *near[size_t(i)].light;
        positions[i] = Vec4(l.transform().position(), l.range);
        colorsOut[i] = Vec4(Vec3(l.color) * l.intensity, 1.0f);
        // `spotAngle` is the full cone, so half of it is the edge; 0.4 of it is where the fade
        // begins. For 60 degrees, light is full up to 24 degrees from the axis and gone at 30. The
        // clamp keeps the half angle below 90.
        const float angle = clamp(l.spotAngle, 0.0f, 179.0f) * kDeg2Rad;
        // -2 lies below every cosine, so the shader's test against -1.5 tells a point light from a
        // spot of any angle.
        spots[i] = l.type == LightType::Spot ? Vec4(l.transform().forward(), std::cos(angle * 0.5f))
                                             : Vec4(0, 0, 1, -2.0f);
        inner[i] = std::cos(angle * 0.4f);
    }
    glUniform1i(lit_.uniform("uLightCount"), count);
    if (count > 0) {
        glUniform4fv(lit_.uniform("uLightPosition"), count, &positions[0][0]);
        glUniform4fv(lit_.uniform("uLightColor"), count, &colorsOut[0][0]);
        glUniform4fv(lit_.uniform("uLightSpot"), count, &spots[0][0]);
        glUniform1fv(lit_.uniform("uLightSpotInner"), count, inner);
    }
    const Vec4 fog(look.fogStart, look.fogEnd, look.fog ? 1.0f : 0.0f, 0.0f);
    glUniform4fv(lit_.uniform("uFog"), 1, &fog[0]);
    glUniform3fv(lit_.uniform("uFogColor"), 1, &look.fogColor[0]);
}

void ScenePass::drawBatches(BlendMode blend) {
    auto& byShape = batches_[size_t(blendIndex(blend))];
    for (int s = 0; s < kPrimitiveShapeCount; ++s) {
        const auto& instances = byShape[size_t(s)].instances;
        if (instances.empty()) continue;
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // Replacing the whole store lets the driver give fresh memory instead of waiting for the
        // previous shape's draw. The vertex arrays refer to the buffer by name, so their pointers
        // stay valid.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(Instance)), instances.data(),
                     GL_STREAM_DRAW);
        glBindVertexArray(shapeVao_[s]);
        glDrawArraysInstanced(GL_TRIANGLES, 0, shapeCount_[s], GLsizei(instances.size()));
    }
}

void ScenePass::drawSky(const RenderSettings& look, const Mat4& viewProjection, const Vec3& eye) {
    const Mat4 inverse = glm::inverse(viewProjection);
    sky_.use();
    glUniformMatrix4fv(sky_.uniform("uInverseViewProjection"), 1, GL_FALSE, &inverse[0][0]);
    glUniform3fv(sky_.uniform("uEye"), 1, &eye[0]);
    glUniform3fv(sky_.uniform("uTop"), 1, &look.skyTopColor[0]);
    glUniform3fv(sky_.uniform("uHorizon"), 1, &look.skyHorizonColor[0]);
    glUniform3fv(sky_.uniform("uGround"), 1, &look.groundColor[0]);
    // The sky neither tests nor writes depth, so the cleared depth stays as it was and later
    // geometry covers the sky.
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

// Appends one segment as a quad turned to face the eye, into the list `effectTarget_` points to,
// which the caller must set first. Its width runs along the cross product of the segment and the
// direction to the eye; each end's width is split in half around the line.
void ScenePass::ribbon(const Vec3& a, const Vec3& b, float wa, float wb, const Color& ca, const Color& cb,
                       const Vec3& eye) {
    const Vec3 along = b - a;
    Vec3 side = glm::cross(along, eye - (a + b) * 0.5f);
    const float len = glm::length(side);
    // A segment of zero length, or one that points straight at the eye, has no sideways direction;
    // dividing would give NaN.
    if (len < 1e-8f) return;
    side /= len;
    auto& out = *effectTarget_;
    const EffectVertex v0{a - side * wa * 0.5f, Vec2(0), ca}, v1{a + side * wa * 0.5f, Vec2(0), ca};
    const EffectVertex v2{b + side * wb * 0.5f, Vec2(0), cb}, v3{b - side * wb * 0.5f, Vec2(0), cb};
    out.insert(out.end(), {v0, v1, v2, v0, v2, v3});
}

void ScenePass::drawEffects(const GraphicsScene& scene, const Camera& camera, const Mat4& viewProjection) {
    additive_.clear();
    blended_.clear();
    const Vec3 eye = camera.transform().position();
    // Particles are squares spanned by the camera's own axes, so they lie parallel to the screen.
    const Vec3 right = camera.transform().right(), up = camera.transform().up();
    for (const ParticleEmitter* e : scene.particleEmitters()) {
        if (!camera.drawsLayer(e->gameObject().layer())) continue;
        auto& out = e->blend == BlendMode::Additive ? additive_ : blended_;
        for (int i = 0; i < e->particleCount(); ++i) {
            const auto& p = e->particles()[i];
            const float h = e->sizeOf(p) * 0.5f;
            const Color c = e->colorOf(p);
            const EffectVertex v0{p.position - right * h - up * h, {-1, -1}, c};
            const EffectVertex v1{p.position + right * h - up * h, {1, -1}, c};
            const EffectVertex v2{p.position + right * h + up * h, {1, 1}, c};
            const EffectVertex v3{p.position - right * h + up * h, {-1, 1}, c};
            out.insert(out.end(), {v0, v1, v2, v0, v2, v3});
        }
    }
    for (const LineRenderer* l : scene.lineRenderers()) {
        // Fewer than two positions make no segment, and exactly one would make the divisor `n - 1`
        // zero.
        if (!camera.drawsLayer(l->gameObject().layer()) || l->positions.size() < 2) continue;
        effectTarget_ = l->blend == BlendMode::Additive ? &additive_ : &blended_;
        const size_t n = l->positions.size();
        for (size_t i = 0; i + 1 < n; ++i) {
            // Fractions run by index, not by length: with 5 positions, segment 1 goes from 0.25 to
            // 0.5.
            const float t0 = float(i) / float(n - 1), t1 = float(i + 1) / float(n - 1);
            ribbon(l->worldPosition(i), l->worldPosition(i + 1), lerp(l->startWidth, l->endWidth, t0),
                   lerp(l->startWidth, l->endWidth, t1), lerp(l->startColor, l->endColor, t0),
                   lerp(l->startColor, l->endColor, t1), eye);
        }
    }
    for (const TrailRenderer* t : scene.trailRenderers()) {
        if (!camera.drawsLayer(t->gameObject().layer()) || t->pointCount() == 0) continue;
        effectTarget_ = t->blend == BlendMode::Additive ? &additive_ : &blended_;
        // From the object back to the oldest point: start values at the object.
        const size_t n = t->pointCount();
        Vec3 previous = t->transform().position();
        // n points give n segments, as the first starts at the object itself; with 4 points the
        // fractions go 0, 0.25 and so on to 1.
        for (size_t k = 0; k < n; ++k) {
            const Vec3 p = t->point(n - 1 - k).position;
            const float t0 = float(k) / float(n), t1 = float(k + 1) / float(n);
            ribbon(previous, p, lerp(t->startWidth, t->endWidth, t0), lerp(t->startWidth, t->endWidth, t1),
                   lerp(t->startColor, t->endColor, t0), lerp(t->startColor, t->endColor, t1), eye);
            previous = p;
        }
    }
    if (additive_.empty() && blended_.empty()) return;
    effect_.use();
    glUniformMatrix4fv(effect_.uniform("uViewProjection"), 1, GL_FALSE, &viewProjection[0][0]);
    glBindVertexArray(effectVao_);
    glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
    // Effects are still hidden by solid shapes, but write no depth, so one soft particle does not
    // cut a square hole in those behind it.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    auto draw = [&](const std::vector<EffectVertex>& v) {
        if (v.empty()) return;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(EffectVertex)), v.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
    };
    // Additive goes last so that the glow lands on top of the blended effects rather than being
    // covered by them.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw(blended_);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    draw(additive_);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void ScenePass::draw(World& world, const Camera& camera, int width, int height) {
    const GraphicsScene& scene = world.system<GraphicsScene>();
    const RenderSettings& look = world.system<RenderSettings>();
    const float aspect = height > 0 ? float(width) / float(height) : 1.0f;
    const Mat4 viewProjection = camera.projectionMatrix(aspect) * camera.viewMatrix();

    // Clearing respects the depth mask, which must be on here. The sky needs no colour clear
    // because it covers every pixel of the viewport; `DepthOnly` keeps the colours of earlier
    // cameras but lets this one draw over them, and `Nothing` keeps their depth as well.
    switch (camera.clearFlags) {
        case CameraClear::Sky:
            glClear(GL_DEPTH_BUFFER_BIT);
            drawSky(look, viewProjection, camera.transform().position());
            break;
        case CameraClear::SolidColor:
            glClearColor(camera.clearColor.x, camera.clearColor.y, camera.clearColor.z, camera.clearColor.w);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::DepthOnly:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::Nothing:
            break;
    }

    // `batches_` is shared by all cameras, so it must be refilled for this one before any
    // `drawBatches`.
    collect(scene, camera);
    setFrameUniforms(world, camera, viewProjection);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Both sides of a triangle must show, since `triangle` fixes normals but not the winding.
    glDisable(GL_CULL_FACE);
    drawBatches(BlendMode::Opaque);
    glEnable(GL_BLEND);
    // Depth writes stay off for both blended groups, so they cannot hide each other or the effects
    // drawn after them.
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawBatches(BlendMode::Transparent);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    drawBatches(BlendMode::Additive);
    // Must be on again before the next depth clear, which would otherwise do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    drawEffects(scene, camera, viewProjection);
    glBindVertexArray(0);
}

}  // namespace kw
