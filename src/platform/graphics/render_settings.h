#pragma once

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/world_system.h"
#include "platform/graphics/light.h"

namespace kw {

class World;

/// The scene's look as a whole: sky, fog and the light that falls everywhere. Each scene sets its own in its
/// builder; loading another scene puts everything back to the defaults first. Reached through
/// `world.system<RenderSettings>()`.
class RenderSettings : public WorldSystem {
  public:
    explicit RenderSettings(World&) {}

    Color skyTopColor{0.28f, 0.47f, 0.75f, 1.0f};      ///< straight up
    Color skyHorizonColor{0.72f, 0.80f, 0.88f, 1.0f};  ///< at the horizon
    Color groundColor{0.36f, 0.34f, 0.30f, 1.0f};      ///< below the horizon
    Color ambientLight{0.38f, 0.40f, 0.45f, 1.0f};     ///< light on every surface, from no direction
    bool fog = false;
    Color fogColor{0.66f, 0.72f, 0.78f, 1.0f};
    float fogStart = 30.0f;  ///< metres from the camera where fog begins
    float fogEnd = 250.0f;   ///< metres where it hides everything
    /// The sun: the directional light that shades the world (and that weapons test their shade against).
    /// When absent, the first enabled directional light is used.
    Ref<Light> sun;

    /// How much fog covers a point `distance` metres away, 0..1 (0 with fog off).
    float fogAmount(float distance) const;
    /// The sky's colour in a world direction.
    Color skyColor(const Vec3& direction) const;

    /// Back to the defaults above.
    void reset();
    void sceneUnloading() override { reset(); }

  private:
    RenderSettings() = default;
};

}  // namespace kw
