#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/kit/cam_and_weap_anims.h"

namespace kw {

class CameraRig;
class WeaponInventory;

/// The player's body as the third-person camera shows it. It follows the player's position and heading,
/// shows itself only in third person, and shows the selected weapon's third-person model from its
/// weapon list (one entry per inventory slot); the other owned weapons hang on its back.
class CharacterModel : public Component {
  public:
    std::vector<MultiDimensionalWeapons> weapons;  ///< by inventory slot
    Ref<GameObject> playerObj;  ///< the player it follows; the camera rig's when left empty
    Ref<GameObject> bodyObj;    ///< the visible body (shown in third person only)
    Ref<CameraRig> cameraRig;
    Ref<WeaponInventory> inventory;
    Vec3 offset{0.0f, -0.9f, 0.0f};  ///< metres from the player's origin to the model's feet

    void awake() override;
    void lateUpdate() override;

    /// The third-person models of `slot`, or nullptr.
    const MultiDimensionalWeapons* weaponModels(int slot) const;
};

}  // namespace kw
