#pragma once

#include <vector>

#include "content/compound_data.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace kw {

class Animator;
class WeaponBehavior;
struct PlayerRig;
class World;

/// Layer of the first-person weapons: drawn by the view-model camera over the world, never by the main
/// camera, so a gun never pokes into a wall.
inline constexpr int kViewModelLayer = 9;

/// Poses a first-person weapon model as its animators play. The weapon's animation states carry no
/// motion of their own, so this turns the state and how far it has got into the model's moves: raised
/// into view when selected, dipped and tilted with the magazine out in a reload, a nudge on each shot,
/// lowered and turned across the chest while sprinting. It sits on the model, below the weapon's
/// `weaponMesh`, so it never fights the weapon's own placement of that object.
class WeaponModelPose : public Component {
  public:
    Ref<Animator> weaponAnimator;   ///< the weapon's animations (on `weaponMesh`)
    Ref<Animator> poseAnimator;     ///< the sprint poses (on the weapon object)
    Ref<GameObject> magazine;       ///< comes out and goes back in during a reload
    Ref<GameObject> pump;           ///< a shotgun's slide, worked after each shot
    float sprintBlendSpeed = 6.0f;  ///< share of the sprint pose reached per second

    void awake() override;
    void lateUpdate() override;

  private:
    float sprint_ = 0.0f;
    Vec3 magazineRest_{0.0f};
    Vec3 pumpRest_{0.0f};
};

/// Builds the player's weapons from `weapons` into the rig's inventory, one object per slot, each a
/// `WeaponBehavior` with its model, muzzle flash and light, animators and sounds. None is owned: the
/// gameplay start hands over the starting one. Returns them by slot (null where a slot is empty).
std::vector<WeaponBehavior*> buildPlayerWeapons(World& world, PlayerRig& rig,
                                                const std::vector<WeaponData>& weapons);

}  // namespace kw
