#pragma once

#include <array>
#include <string>

#include "platform/engine/math.h"

namespace kw {

class AimPivot;
class AudioSource;
class CamAndWeapAnims;
class Camera;
class CameraRig;
class CharacterMover;
class GameObject;
class ImpactEffects;
class InputState;
class LookControl;
class PlayerMotion;
class PlayerStatus;
class SightAim;
class SwayRig;
class WeaponInventory;
class World;

/// The player's kit objects as one rig, for scene builders and tests:
///
///     Player        CharacterMover, PlayerMotion, PlayerStatus, InputState, LookControl, CamAndWeapAnims
///       Head        (turned up and down; at the stance's height)
///         MainCamera  Camera (tag "MainCamera"), CameraRig
///           FPView      SightAim              <- the inventory's parent: hiding it hides the weapons
///             Sway        SwayRig
///               Pivot       AimPivot
///                 WeaponHolder  WeaponInventory, ImpactEffects, three AudioSources
///                   (weapon objects, one per slot)
struct PlayerRig {
    GameObject* player = nullptr;
    CharacterMover* mover = nullptr;
    PlayerMotion* motion = nullptr;
    PlayerStatus* status = nullptr;
    InputState* input = nullptr;
    LookControl* look = nullptr;
    CamAndWeapAnims* anims = nullptr;
    GameObject* head = nullptr;
    GameObject* camera = nullptr;
    Camera* cameraComponent = nullptr;
    CameraRig* cameraRig = nullptr;
    GameObject* view = nullptr;
    SightAim* sight = nullptr;
    SwayRig* sway = nullptr;
    AimPivot* pivot = nullptr;
    GameObject* holder = nullptr;
    WeaponInventory* inventory = nullptr;
    ImpactEffects* impacts = nullptr;
    std::array<AudioSource*, 3> sources{};  ///< shots, other sounds, the second shot source

    /// A new, switched-off weapon object for `slot` under the holder (the inventory's list grows to
    /// hold it). The caller adds the weapon's components.
    GameObject& addWeaponSlot(int slot, const std::string& name);
};

/// Player layer of the rig's body (the layer enemy shots look for).
inline constexpr int kPlayerLayer = 11;

/// Builds the rig standing at `position` (the capsule's centre), with its links filled in. Call it inside
/// a `World::LifecycleHold` with the rest of a scene, or on its own (it holds the lifecycle itself).
PlayerRig buildPlayerRig(World& world, const Vec3& position = Vec3(0.0f, 0.9f, 0.0f));

}  // namespace kw
