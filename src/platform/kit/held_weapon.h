#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace kw {

/// What the character kit knows of a weapon in the player's hands. The game's weapon component derives
/// from it: the kit's inventory, sights, sway, casings, third-person model and auto-shoot aid read the
/// configuration below and call the three operations, and never need the game's own class.
///
/// The fields are the weapon's: it configures them per weapon and keeps the state ones up to date.
/// Defaults are those a weapon has before the scene sets it up.
class HeldWeapon : public Component {
  public:
    // ---- inventory and identity ----
    bool haveWeapon = false;       ///< the player owns this weapon
    int weaponNumber = 0;          ///< this weapon's slot in the inventory's weapon order
    bool unarmed = false;          ///< the empty-hands entry: no ammunition, no firing, no counts
    bool cycleSelect = true;       ///< the weapon-switch button stops at this weapon
    bool droppable = true;         ///< it may be dropped to make room for a picked-up weapon
    bool addsToTotalWeaps = true;  ///< it counts against the inventory's weapon limit
    bool dropWillDupe = false;     ///< dropping leaves a copy in the level but keeps the weapon owned
    /// A weapon lying in the level (built from a template) to copy where the player drops this weapon.
    Ref<GameObject> weaponDropObj;
    bool isOffhandThrow = false;  ///< this selection follows an off-hand throw (shorter ready time)

    // ---- ammunition (the inventory's pick-ups top it up) ----
    int ammo = 150;                ///< reserve bullets outside the magazine
    int bulletsLeft = 0;           ///< bullets in the magazine
    int bulletsPerClip = 30;       ///< magazine size
    int maxAmmo = 999;             ///< upper bound of `ammo`
    bool doReload = true;          ///< the weapon has a magazine and reloads
    bool nonReloadWeapon = false;  ///< no reload, but it stays in view with `ammo` empty

    // ---- reach and aim ----
    float range = 100.0f;          ///< world units: length of the weapon's shot rays (and the auto-shoot ray)
    float meleeSwingDelay = 0.0f;  ///< seconds; above 0 makes this a melee weapon
    /// Unit vector from the camera to the point 20 units along the weapon's aim, world space; kept up to
    /// date by the weapon every frame.
    Vec3 weaponLookDirection{0.0f, 0.0f, 1.0f};

    // ---- shot state read by the sights, sway and NPCs ----
    bool shooting = false;              ///< a shot was fired in the last 0.2 s
    float shootStartTime = -16.0f;      ///< game time of the last shot
    float randZkick = 0.0f;             ///< degrees: roll kick of the last shot, read by the gun sway
    float kickBackAmtUnzoom = -0.025f;  ///< metres the model kicks back per shot, unzoomed
    float kickBackAmtZoom = -0.0175f;   ///< the same while zoomed
    bool silentShots = false;           ///< the last shot made no noise the kit's NPCs hear
    float pullBackAmt = 0.0f;           ///< metres the model is drawn back at full draw (bows, throws)
    float fireHoldMult = 0.0f;          ///< 0..1: draw strength of a bow or throw

    // ---- casings, third person, flashlight ----
    float shellRotateUp = 0.25f;        ///< casing spin about its right axis
    float shellRotateSide = 0.25f;      ///< casing spin about its up axis
    int shellDuration = 5;              ///< seconds a casing stays before it goes back to the pool
    float tpSwingTimeL = 0.14f;         ///< seconds: third-person swing timing from the left
    float tpSwingTimeR = 0.25f;         ///< and from the right
    bool tpOffhandMeleeIsBash = false;  ///< the third-person off-hand strike is a bash
    float pointRange2Cam = 8.0f;        ///< metres: the flashlight's point light range in third person
    float pointRange1Cam = 0.2f;        ///< and in first person

    // ---- pose, sight and sway configuration ----
    bool canZoom = true;       ///< the aim button zooms this weapon
    bool zoomIsBlock = false;  ///< aiming raises a block instead (melee weapons)
    bool canJumpZoom = false;  ///< it may stay zoomed in the air
    bool hitCancelsBlock = true;
    bool slomoBackstab = true;     ///< a back-stab slows the world down
    float blockDefenseAmt = 0.5f;  ///< share of damage a block keeps off
    float blockCoverage = 0.45f;   ///< how wide a block covers (dot of the attack and view directions)
    bool onlyBlockMelee = false;
    bool shootFromBlock = false;
    float zoomFOV = 55.0f;           ///< degrees of view while zoomed in first person
    float zoomFOVTp = 0.0f;          ///< in third person (0: the rig's own)
    float zoomFOVDz = 53.0f;         ///< while zoomed in dead-zone aiming
    float zoomSensitivity = 0.3f;    ///< look sensitivity factor while zoomed
    bool fpZoomForTp = false;        ///< zooming in third person goes to first person
    float unzoomXPosition = -0.02f;  ///< metres: the model's place unzoomed (x right, y up, z forward)
    float unzoomYPosition = 0.0127f;
    float unzoomZPosition = 0.0f;
    float zoomXPosition = -0.07f;  ///< the model's place while zoomed
    float zoomYPosition = 0.032f;
    float zoomZPosition = 0.0f;
    float blockRoll = 30.0f;           ///< degrees of roll while blocking
    float backstabXPosition = -0.07f;  ///< the model's place while a back-stab is possible
    float backstabYPosition = 0.032f;
    float backstabZPosition = 0.0f;
    float backstabRoll = 30.0f;
    float crouchWalkYPosition = -0.01f;  ///< metres added while crouched and moving
    float crouchYPosition = -0.005f;     ///< metres added while crouched
    float crouchXPosition = -0.005f;
    float walkYPosition = -0.008f;   ///< metres added while walking
    float sprintXPosition = 0.075f;  ///< metres added while sprinting
    float sprintYPosition = 0.0075f;
    float sprintZPosition = 0.0f;
    // Bob strengths by stance: each axis scales the kit's animated bob (angles and position).
    Vec3 walkBobAngles{1.0f}, walkBobPosition{1.0f};
    Vec3 sprintBobAngles{1.0f}, sprintBobPosition{1.0f};
    Vec3 zoomBobAngles{1.0f}, zoomBobPosition{1.0f};
    Vec3 crouchBobAngles{1.0f}, crouchBobPosition{1.0f};
    Vec3 proneBobAngles{1.0f}, proneBobPosition{1.0f};
    float swayAmountUnzoomed = 1.0f;  ///< strength of the sway that follows turning
    float swayAmountZoomed = 1.0f;
    float idleSwayAmt = 1.0f;  ///< strength of the breathing sway at rest
    float swimIdleSwayAmt = 1.0f;
    float zoomIdleSwayAmt = 1.0f;
    bool PistolSprintAnim = false;  ///< pistol handling: shorter sprint recovery, pistol reload moves
    bool verticalWeapon = false;    ///< held upright (no sideways sprint pose)
    float rollSwayAmt = 30.0f;      ///< degrees of roll per unit of the sight's side value
    float strafeRoll = 0.5f;        ///< degrees of roll per unit of sideways movement input
    float strafeSideUnzoom = 0.5f;  ///< how far the model shifts with sideways movement, unzoomed
    float strafeSideZoom = 0.2f;
    float strafeSideSprint = 0.2f;
    float verticalDZUpper = 31.0f;  ///< degrees the aim may rise inside the view in dead-zone aiming
    float verticalDZLower = 12.0f;  ///< degrees it may sink
    float horizontalDZ = 48.0f;     ///< degrees it may swing to either side
    bool showAimingCrosshair = true;
    bool showZoomedCrosshair = false;
    int tpWeaponAnimType = 0;  ///< third-person animation set (6 bow, 7 thrown weapon)
    bool tpUseShotgunAnims = false;

    // ---- what the kit asks of the weapon ----
    /// Called each time the inventory selects this weapon, with its object already active.
    virtual void InitializeWeapon() = 0;
    /// Aborts a bow or throw draw; `neutralAnim` also returns the weapon animation to neutral.
    virtual void CancelWeaponPull(bool neutralAnim) = 0;
    /// Starts a reload when one is due (the motion component's reload request); true when it started.
    virtual bool CheckForReload() = 0;

    /// A weapon with blades or fists instead of bullets.
    bool isMelee() const { return meleeSwingDelay != 0.0f; }
};

}  // namespace kw
