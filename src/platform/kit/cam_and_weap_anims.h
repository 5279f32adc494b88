#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace kw {

/// The animated bob of the first-person view: position and angle offsets of the camera and of the
/// weapon, written every frame by the sight component from the walking rhythm and read by the camera
/// rig, the sight and the weapon's roll. It has no behaviour of its own.
class CamAndWeapAnims : public Component {
  public:
    Vec3 camPosAnim{0.0f};     ///< metres, camera local space
    Vec3 camAngleAnim{0.0f};   ///< degrees: pitch, yaw, roll
    Vec3 weapPosAnim{0.0f};    ///< metres, weapon local space
    Vec3 weapAngleAnim{0.0f};  ///< degrees: pitch, yaw, roll
};

/// One weapon's third-person models, for the character model's weapon list. No behaviour of its own.
struct MultiDimensionalWeapons {
    Ref<GameObject> weaponObject;        ///< the model in the hands
    Ref<GameObject> weaponObject2;       ///< a second model (the other hand), if any
    Ref<GameObject> weaponObjectBack;    ///< the model slung on the back while another weapon is out
    Ref<Component> muzzleFlashRenderer;  ///< the third-person flash renderer
    Ref<GameObject> muzzleSmokePos;      ///< where third-person smoke comes from
    Ref<GameObject> shellEjectPos;       ///< where third-person casings leave
};

}  // namespace kw
