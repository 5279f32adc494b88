/*
 * Works out the light that reaches a world point, from distance and, for spots, the angle off the
 * axis, and keeps the light listed in GraphicsScene while it is enabled.
 */
#include "platform/graphics/light.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/graphics/graphics_scene.h"

namespace kw {

Vec3 Light::contributionAt(const Vec3& point) const {
    const Vec3 strength = Vec3(color) * intensity;
    if (type == LightType::Directional) return strength;
    if (!(range > 0.0f)) return Vec3(0.0f);
    const Vec3 toPoint = point - transform().position();
    const float d = glm::length(toPoint);
    if (d >= range) return Vec3(0.0f);
    // Smooth fall-off that reaches exactly zero at the range, so lights never pop at their edge.
    const float x = d / range;
    // At half the range, x is 0.5 and (1 - 0.25) squared leaves 0.5625 of the strength.
    float attenuation = (1.0f - x * x);
    attenuation *= attenuation;
    if (type == LightType::Spot && d > 1e-5f) {
        const float cosAngle = glm::dot(toPoint / d, transform().forward());
        const float cosOuter = std::cos(clamp(spotAngle, 0.0f, 179.0f) * 0.5f * kDeg2Rad);
        // The cone's inner part is evenly lit: a 30 degree spot fades only between 12 and 15
        // degrees off its axis.
        const float cosInner = std::cos(clamp(spotAngle, 0.0f, 179.0f) * 0.4f * kDeg2Rad);
        if (cosAngle <= cosOuter) return Vec3(0.0f);
        attenuation *= clamp01((cosAngle - cosOuter) / std::max(cosInner - cosOuter, 1e-4f));
    }
    return strength * attenuation;
}

void Light::onEnable() {
    world().system<GraphicsScene>().add(*this);
}
void Light::onDisable() {
    world().system<GraphicsScene>().remove(*this);
}

}  // namespace kw
