#pragma once

#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kw {

enum class LightType : uint8_t {
    Directional,  ///< the sun: parallel light along the transform's forward, everywhere
    Point,        ///< from the transform's position in every direction, up to `range`
    Spot,         ///< a cone along the transform's forward (the flashlight), up to `range`
};

/// A light. Switch the component off to put the light out; `intensity` 0 lights nothing.
class Light : public Component {
  public:
    LightType type = LightType::Point;
    Color color = colors::white;
    float intensity = 1.0f;   ///< 1 is full strength; muzzle lights flash brighter and fade
    float range = 10.0f;      ///< metres, point and spot lights; the light fades to nothing at the range
    float spotAngle = 30.0f;  ///< full opening angle of a spot light's cone, degrees

    /// The light's colour times intensity at a world point (0 outside the range or the cone; directional
    /// lights reach everywhere). The renderer's shader follows the same fall-off.
    Vec3 contributionAt(const Vec3& point) const;

    void onEnable() override;
    void onDisable() override;
};

}  // namespace kw
