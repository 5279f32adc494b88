#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace kw {

class CamAndWeapAnims;
class CharacterModel;

/// The main camera's controller. It sits on the main camera and knows the player and the weapon holder.
/// In first person the camera is at the head and carries the animated bob; a shot's kick (which turns
/// the camera's local rotation) eases back out. In third person it stands `zoomDistance` behind and a
/// little above the head and the character model is shown; while it swings between the two it reports
/// `rotating`, and the weapons hold fire.
class CameraRig : public Component {
  public:
    Ref<GameObject> playerObj;             ///< the player object
    Ref<GameObject> weaponObj;             ///< the weapon holder (the inventory, the weapons' sound sources)
    Ref<CharacterModel> characterModel;    ///< the third-person body, if the player has one
    Ref<CamAndWeapAnims> camAndWeapAnims;  ///< the bob the camera takes; found on the player if empty

    bool thirdPerson = false;        ///< the camera is behind the player
    bool rotating = false;           ///< swinging between first and third person
    float zoomDistance = 3.0f;       ///< metres behind the head in third person
    float thirdPersonHeight = 0.4f;  ///< metres above the head in third person
    float thirdPersonSide = 0.5f;    ///< metres to the right in third person (over the shoulder)
    float switchTime = 0.3f;         ///< seconds a swing between the views takes
    float kickReturnSpeed = 6.0f;    ///< share of a shot's kick the camera works off per second

    void awake() override;
    void lateUpdate() override;

    /// Swings to third person (true) or back to first person.
    void setThirdPerson(bool on);
    void toggleView() { setThirdPerson(!thirdPerson); }

  private:
    float swing_ = 0.0f;     ///< 0 first person .. 1 third person
    Quat kick_{1, 0, 0, 0};  ///< the shot kick part of the camera's rotation
    Vec3 lastBobAngles_{0.0f};
};

}  // namespace kw
