#pragma once

#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kw {

class World;

/// What a camera draws before the scene.
enum class CameraClear : uint8_t {
    Sky,         ///< the sky gradient of the render settings (and the depth buffer)
    SolidColor,  ///< `clearColor` (and the depth buffer)
    DepthOnly,   ///< keeps what earlier cameras drew: used for the first-person weapon over the world
    Nothing,     ///< draws straight over what is there
};

/// A ray through the view, for picking and aiming.
struct ViewRay {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  ///< unit length
};

/// A view into the scene from its object's transform, looking along the transform's forward (+z).
///
/// Every enabled camera on an active object draws, in order of `depth` (lower first). A camera that clears
/// with the sky or a colour hides everything drawn before it, so the camera that is switched on last with
/// the highest depth is the one the player sees: the player's view, the death camera, the bullet camera,
/// the end camera and the menu camera are plain cameras switched on and off by the game. A camera that
/// clears only depth (`CameraClear::DepthOnly`) and draws only its own layers puts its objects over the
/// world — the first-person weapon.
class Camera : public Component {
  public:
    float fieldOfView = 60.0f;  ///< vertical, degrees
    float nearClip = 0.1f;      ///< metres
    float farClip = 1000.0f;    ///< metres
    float depth = 0.0f;         ///< drawing order; higher draws later, over lower ones
    CameraClear clearFlags = CameraClear::Sky;
    Color clearColor{0.19f, 0.30f, 0.47f, 1.0f};  ///< for `CameraClear::SolidColor`
    uint32_t cullingMask = 0xFFFFFFFFu;           ///< bit n set: objects on layer n are drawn
    bool orthographic = false;
    float orthographicSize = 5.0f;  ///< half the view's height in metres, when orthographic
    /// Part of the screen drawn to, in 0..1 from the bottom-left: x, y, width, height.
    Vec4 viewportRect{0.0f, 0.0f, 1.0f, 1.0f};

    /// The camera the game treats as the player's eye: the first enabled camera tagged "MainCamera", else
    /// the enabled camera drawn last; nullptr when none is enabled.
    static Camera* main(const World& world);

    bool drawsLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }

    /// View matrix (world to camera space; camera space is left-handed with +z into the screen).
    Mat4 viewMatrix() const;
    /// Projection to clip space for a view `aspect` (width / height), depth -1..1 (GL convention).
    Mat4 projectionMatrix(float aspect) const;

    /// A world point as x, y in 0..1 from the view's bottom-left and z = metres in front of the camera.
    Vec3 worldToViewportPoint(const Vec3& world, float aspect) const;
    /// The ray from the camera through a viewport point (0..1 from the bottom-left).
    ViewRay viewportPointToRay(const Vec2& viewport, float aspect) const;

    /// Order in which cameras were switched on, for ties of `depth`.
    uint64_t enableOrder() const { return enableOrder_; }

    void onEnable() override;
    void onDisable() override;

  private:
    friend class GraphicsScene;
    uint64_t enableOrder_ = 0;
};

}  // namespace kw
