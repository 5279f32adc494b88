/*
 * Turns a camera's transform and lens settings into view and projection matrices, and converts
 * between world points and the 0..1 viewport. Enabling a camera lists it in the world's
 * GraphicsScene, and the search for the main camera walks that list. worldToViewportPoint goes
 * through both matrices, but viewportPointToRay works from the settings directly, so a change to
 * the projection has to be made in both places.
 */
#include "platform/graphics/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/graphics/graphics_scene.h"

namespace kw {

Camera* Camera::main(const World& world) {
    GraphicsScene* scene = world.findSystem<GraphicsScene>();
    if (!scene || scene->cameras().empty()) return nullptr;
    Camera* last = nullptr;
    for (Camera* c : scene->cameras()) {
        if (c->gameObject().compareTag("MainCamera")) return c;
        if (!last || c->depth > last->depth ||
            (c->depth == last->depth && c->enableOrder() > last->enableOrder()))
            last = c;
    }
    return last;
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    // The inverse of the camera's placement without its scale: a scaled parent must not stretch the view.
    Mat4 placement = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(placement);
}

Mat4 Camera::projectionMatrix(float aspect) const {
    // Written as a negated test so that a NaN aspect also falls back to 1.
    if (!(aspect > 0.0f)) aspect = 1.0f;
    const float n = nearClip > 1e-4f ? nearClip : 1e-4f;
    // Keeps the planes apart, since equal ones would divide by zero in the projection.
    const float f = farClip > n + 1e-3f ? farClip : n + 1e-3f;
    if (orthographic) {
        const float h = orthographicSize;
        return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, n, f);
    }
    const float fov = clamp(fieldOfView, 1.0f, 179.0f);
    return glm::perspectiveLH_NO(fov * kDeg2Rad, aspect, n, f);
}

Vec3 Camera::worldToViewportPoint(const Vec3& world, float aspect) const {
    const Vec4 view = viewMatrix() * Vec4(world, 1.0f);
    const Vec4 clip = projectionMatrix(aspect) * view;
    // With perspective, w is the distance along forward, so a point level with the camera has no
    // place on screen and reads as the centre.
    if (std::abs(clip.w) < 1e-8f) return {0.5f, 0.5f, view.z};
    const Vec3 ndc = Vec3(clip) / clip.w;
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, view.z};
}

ViewRay Camera::viewportPointToRay(const Vec2& viewport, float aspect) const {
    if (!(aspect > 0.0f)) aspect = 1.0f;
    const Transform& t = transform();
    const Quat r = t.rotation();
    const Vec2 ndc = viewport * 2.0f - 1.0f;
    // Orthographic rays are parallel: the viewport point moves the origin, not the direction.
    if (orthographic) {
        const Vec3 offset = r * Vec3(ndc.x * orthographicSize * aspect, ndc.y * orthographicSize, 0.0f);
        return {t.position() + offset + r * Vec3(0, 0, nearClip), r * axes::forward};
    }
    const float tanHalf = std::tan(clamp(fieldOfView, 1.0f, 179.0f) * 0.5f * kDeg2Rad);
    // With a 60 degree view, viewport (0.5, 1) gives ndc (0, 1) and the direction (0, 0.577, 1)
    // before normalizing, 30 degrees up.
    const Vec3 local = glm::normalize(Vec3(ndc.x * tanHalf * aspect, ndc.y * tanHalf, 1.0f));
    return {t.position(), r * local};
}

void Camera::onEnable() {
    world().system<GraphicsScene>().add(*this);
}
void Camera::onDisable() {
    world().system<GraphicsScene>().remove(*this);
}

}  // namespace kw
