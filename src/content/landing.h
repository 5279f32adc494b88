#pragma once

#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace kw {

class Animator;
struct Mesh;
class GameManger;
class World;

/// Flies the landing cut scene: the parachutist sinks from the sky onto the start point and the
/// camera circles down with them, ending at the player's eyes so that play takes over without a cut.
/// Everything follows the landing animator's progress, so skipping or pausing the landing needs
/// nothing of its own.
class LandingFlight : public Component {
  public:
    Ref<Animator> landing;     ///< the landing's animator (its state "Landing")
    Ref<GameObject> diver;     ///< the parachutist
    Ref<GameObject> lens;      ///< the cut scene's camera
    Vec3 touchdown{0.0f};      ///< the player's feet at the start point
    float heading = 0.0f;      ///< the player's heading there, degrees
    float eyeHeight = 1.6f;    ///< metres above the feet where the camera ends
    float dropHeight = 70.0f;  ///< metres the diver starts above the start point

    void lateUpdate() override;

    /// Where the diver is at landing progress `t` (0..1).
    Vec3 diverPosition(float t) const;
};

/// The player's commando as others see him: the parachutist of the landing and the fallen body the
/// death camera circles. Stands on its origin, facing +z.
std::shared_ptr<const Mesh> commandoMesh();

/// Seconds the landing lasts when watched to its end.
inline constexpr float kLandingSeconds = 6.0f;

/// Builds the landing cut scene for `gm`'s current level, landing at `touchdown` facing `heading`: its
/// root (the cut scene's root for the cut-scene hooks), the camera, the parachutist and two parachutes,
/// the letterbox, the skip button, and the animator whose events run the gameplay start. Fills the
/// controller's `cutSceneSetup` and `skipLanding_btn`.
GameObject& buildLanding(World& world, GameManger& gm, const Vec3& touchdown, float heading,
                         const std::string& title);

}  // namespace kw
