#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kw {

class AimPivot;
class CamAndWeapAnims;
class Camera;
class CameraRig;
class HeldWeapon;
class InputState;
class PlayerMotion;
class PlayerStatus;
class WeaponInventory;

/// The sights: it zooms the selected weapon while the aim button is held (or toggles it), places the
/// weapon model for the stance (unzoomed, zoomed, crouched, sprinting, at a back-stab, lowered for a
/// climb), bobs the view and the weapon with the walking rhythm, kicks the model back on shots, and eases
/// the camera's field of view between the normal and the weapon's zoomed one. It sits on the object
/// above the weapon holder and moves that object.
///
/// The reloading flag is the one reload-running flag of the player: the weapon's reload sets and
/// clears it, and zooming waits for it.
class SightAim : public Component {
  public:
    bool reloading = false;    ///< a reload is under way
    float climbOffset = 0.0f;  ///< metres the weapon is lowered (set by the weapon for a climb)
    /// -1..1: how far the weapon swings to the side with turning and strafing (the weapon's roll reads it).
    float side = 0.0f;
    /// The bob strengths of the stance in force (the weapon's `walkBobAngles` and so on), eased between
    /// stances; the weapon's roll scales the animated bob angle by it.
    Vec3 weaponAngleBob{1.0f};
    Vec3 weaponPositionBob{1.0f};
    bool zoomToggle = false;  ///< the aim button toggles zoom instead of holding it

    float defaultFov = 70.0f;          ///< degrees of view unzoomed
    float fov = 70.0f;                 ///< degrees of view now
    float fovSpeed = 8.0f;             ///< share of the gap closed per second
    float positionSmoothTime = 0.08f;  ///< seconds for the weapon to reach its stance place
    float bobSpeed = 9.0f;             ///< radians of bob phase per second at walking speed
    float bobPitch = 0.6f;             ///< degrees the camera nods per step
    float bobRoll = 0.4f;              ///< degrees the camera rolls per step
    float bobHeight = 0.02f;           ///< metres the camera rises and falls per step
    float weaponBobAngle = 1.2f;       ///< degrees the weapon rolls and nods per step
    float weaponBobHeight = 0.006f;    ///< metres the weapon rises and falls per step
    float sideSpeed = 6.0f;            ///< share of the gap to the side target closed per second
    float sideLook = 0.04f;            ///< side value per degree of turning this frame

    // ---- links (found on the player when the scene leaves them empty) ----
    Ref<PlayerStatus> status;
    Ref<PlayerMotion> motion;
    Ref<InputState> input;
    Ref<WeaponInventory> inventory;
    Ref<CamAndWeapAnims> camAndWeapAnims;  ///< the bob it writes
    Ref<AimPivot> pivot;
    Ref<CameraRig> cameraRig;
    Ref<Camera> camera;  ///< the camera whose field of view zooms

    void awake() override;
    void update() override;

    /// Whether the player may be zoomed now with `weapon` (not sprinting, reloading, climbing, ...).
    bool zoomAllowed(const HeldWeapon& weapon) const;
    /// Where the weapon model goes for the current stance, before bob and kick (metres, local space).
    Vec3 stancePosition(const HeldWeapon& weapon) const;

  private:
    void updateZoom(HeldWeapon* weapon);
    void updateBob(HeldWeapon* weapon, float dt);
    void updatePosition(HeldWeapon* weapon, float dt);
    void updateFov(HeldWeapon* weapon, float dt);

    Vec3 basePosition_{0.0f};
    Vec3 positionVelocity_{0.0f};
    Vec3 kick_{0.0f};
    float bobPhase_ = 0.0f;
    float bobWeight_ = 0.0f;
    float lastShot_ = -16.0f;
    bool toggledZoom_ = false;
};

}  // namespace kw
