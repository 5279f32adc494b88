/*
 * Works out fog cover and sky colour from the scene's settings, and puts those settings back to
 * their defaults.
 */
#include "platform/graphics/render_settings.h"

namespace kw {

float RenderSettings::fogAmount(float distance) const {
    if (!fog) return 0.0f;
    if (fogEnd <= fogStart) return distance >= fogStart ? 1.0f : 0.0f;
    return clamp01((distance - fogStart) / (fogEnd - fogStart));
}

Color RenderSettings::skyColor(const Vec3& direction) const {
    const Vec3 d = normalizedOrZero(direction);
    if (d.y >= 0.0f) return lerp(skyHorizonColor, skyTopColor, std::sqrt(d.y));
    // Full ground colour is reached at d.y = -0.25; -0.1 gives a blend of 0.4.
    return lerp(skyHorizonColor, groundColor, clamp01(-d.y * 4.0f));
}

void RenderSettings::reset() {
    *this = RenderSettings();
}

}  // namespace kw
