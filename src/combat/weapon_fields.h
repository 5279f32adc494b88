#pragma once

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/kit/held_weapon.h"
#include "platform/physics/layer_mask.h"

namespace kw {

class AimPivot;
class AmmoReadout;
class Animator;
class AudioSource;
class CamAndWeapAnims;
class CameraRig;
class CharacterModel;
class CharacterMover;
class ImpactEffects;
class InputState;
class Light;
class LookControl;
class MeshRenderer;
class ParticleEmitter;
class PlayerMotion;
class PlayerStatus;
class RigidBody;
class SightAim;
class Transform;
class WeaponInventory;

/// Everything one player weapon is configured with and keeps as it runs. The scene sets the
/// configuration per weapon; the kit and the mission controller read and write the fields directly.
/// Times are game seconds unless a comment says audio clock. The behaviour is `WeaponBehavior`'s.
class WeaponFields : public HeldWeapon {
  public:
    // ---- links, filled when the weapon is created (and refreshed at each selection) ----
    Transform* myTransform = nullptr;                  ///< the weapon object's own transform
    Transform* mainCamTransform = nullptr;             ///< the main camera's; valid while `cameraRig` lives
    Required<CameraRig> cameraRig{this, "cameraRig"};  ///< on the main camera; found above or as main
    Ref<GameObject> playerObj;                         ///< taken from the camera rig
    Ref<GameObject> weaponObj;                         ///< the weapon holder, taken from the camera rig
    Required<PlayerStatus> playerStatus{this, "playerStatus"};
    Required<PlayerMotion> motion{this, "motion"};
    Required<SightAim> sight{this, "sight"};
    Required<WeaponInventory> inventory{this, "inventory"};
    Required<InputState> input{this, "input"};
    Required<LookControl> look{this, "look"};
    Required<ImpactEffects> impacts{this, "impacts"};
    Required<AimPivot> pivot{this, "pivot"};
    Ref<CharacterModel> characterModel;              ///< the camera rig's third-person body, if any
    Ref<AmmoReadout> ammoReadout;                    ///< the HUD ammunition text
    Ref<AmmoReadout> ammoReadoutShadow;              ///< its shadow
    Ref<CamAndWeapAnims> CamAndWeapAnimsComponent;   ///< the sight's animated bob
    Ref<Animator> AnimatorComponent;                 ///< on this object: the sprint poses
    Ref<Animator> WeaponAnimatorComponent;           ///< on `weaponMesh`: the weapon's own animations
    Ref<Animator> CameraAnimatorComponent;           ///< on the main camera: camera moves
    std::vector<Ref<AudioSource>> aSources;          ///< every source on the weapon holder
    Required<AudioSource> firefx{this, "firefx"};    ///< source 0: single shots and swings
    Required<AudioSource> otherfx{this, "otherfx"};  ///< source 1: ready, reload, pull and clicks
    Ref<AudioSource> autoFireAsource1;               ///< source 0 again: scheduled fire
    Required<AudioSource> autoFireAsource2{this, "autoFireAsource2"};  ///< source 2: scheduled fire
    Ref<CharacterMover> capsule;                                       ///< the player's body
    std::vector<Ref<MeshRenderer>> meshRenderers;                      ///< every renderer under `weaponMesh`
    /// The renderers whose material takes the shading tint (all of `meshRenderers` but
    /// `ignoreMeshShading`; a renderer has one material).
    std::vector<Ref<MeshRenderer>> materialList;
    Ref<GameObject> sunLightObj;  ///< copied from the inventory: the light the weapon is shaded from
    Color shadeColor{0.45f, 0.45f, 0.5f, 1.0f};  ///< copied from the inventory: the tint in the shade
    Ref<MeshRenderer> FPmuzzleRenderer;          ///< the renderer of `muzzleFlash`
    Ref<Light> muzzleLightComponent;             ///< the light of `muzzleLightObj`
    Ref<ParticleEmitter> muzzleSmokeComponent;   ///< the emitter of `muzzleSmokeParticles` (its tint)

    // ---- objects the scene assigns ----
    Ref<GameObject> ActionCam;            ///< the action-camera rig (off until a hit hands over)
    Ref<GameObject> bulletStartPosition;  ///< where the rig's bullet starts
    Ref<Animator> PlayerModelAnim;        ///< the third-person character model's animator
    Ref<Animator> tpPistolAnim, tpShotgunAnim, tpBowAnim;  ///< third-person weapon animators
    Required<GameObject> weaponMesh{this, "weaponMesh"};   ///< the visible first-person model
    Ref<GameObject> shotOrigin;                            ///< roll pivot when there is no muzzle flash
    Ref<GameObject> muzzleFlash;
    Ref<GameObject> muzzleLightObj;
    Ref<MeshRenderer> TPmuzzleRenderer;  ///< the third-person model's flash
    Ref<GameObject> thirdPersonSmokePos;
    Ref<ParticleEmitter> barrelSmokeParticles;
    Ref<ParticleEmitter> muzzleSmokeParticles;
    Ref<GameObject> shellEjectPosition, shellEjectPositionZoom, shellEjectPositionTP;
    Ref<MeshRenderer> ignoreMeshShading;  ///< a part of the model that is never shaded (a scope glass)
    Ref<GameObject> lightBaseObj;         ///< the flashlight beam follows this object's rotation
    Ref<MeshRenderer> lightConeMesh;
    Ref<Light> spot, point;
    AudioClipPtr fireSnd, meleeSnd, reloadSnd, reloadLastSnd, noammoSnd, readySnd, pullSnd, blockSound;

    // ---- ammunition ----
    /// Bullets loaded per reload step: `bulletsPerClip` reloads the whole magazine, fewer loads shell by
    /// shell. Held within 0..`bulletsPerClip` at creation.
    int bulletsToReload = 50;
    int bulletsNeeded = 0;       ///< bullets missing from the magazine at a reload step
    int bulletsReloaded = 0;     ///< bullets loaded so far in a shell-by-shell reload
    bool meleeIfNoAmmo = false;  ///< out of bullets, fire strikes with the off hand

    // ---- damage and reach ----
    int damage = 10;             ///< per pellet or melee swing
    float damageAmt = 0.0f;      ///< of the hit being resolved
    int force = 200;             ///< push given to a struck body
    float rangeAmt = 0.0f;       ///< reach of the melee strike being resolved
    int projectileCount = 1;     ///< pellets per shot; 2 or more is a shotgun
    int hitCount = 0;            ///< flesh impacts drawn in the current shot
    LayerMask bulletMask;        ///< layers shot rays strike
    LayerMask liquidMask;        ///< `bulletMask` without layer 18: the ray below a water surface
    float shotSpread = 0.0f;     ///< base spray (slope on each axis)
    float shotSpreadAmt = 0.0f;  ///< spray of the current shot

    // ---- firing rhythm and fire modes ----
    float fireRate = 0.097f;  ///< seconds between shots
    bool semiAuto = false;    ///< one shot per trigger press
    bool burstFire = false;   ///< a press fires `burstShots` shots
    int burstShots = 3;
    bool fireModeSelectable = false;    ///< the fire-mode button cycles the mode
    bool burstAndAuto = false;          ///< the cycle has burst as well as automatic and single
    bool semiState = false;             ///< this trigger press has fired its single shot
    bool burstState = false;            ///< a burst is running
    bool burstHold = false;             ///< this trigger press has started its burst
    bool fireModeState = false;         ///< the fire-mode button was let go since its last use
    int burstShotsFired = 0;            ///< shots of the running burst
    bool canShoot = true;               ///< cleared while sprinting or lowered for a climb
    float recoveryTime = 0.0f;          ///< game time the player stopped sprinting
    float recoveryTimeAmt = 0.4f;       ///< pause after a sprint before firing (0.2 with `PistolSprintAnim`)
    float startTime = 0.0f;             ///< game time of the last selection
    float readyTime = 0.6f;             ///< pause after a selection before firing
    float readyTimeAmt = 0.0f;          ///< the pause in force
    float offhandThrowReadyMod = 0.4f;  ///< share of `readyTime` after an off-hand throw
    bool disableFiring = false;         ///< no firing in third person
    bool fireableUnderwater = true;
    bool waterFireState = false;           ///< the under-water click of this press has played
    bool cantFireState = false;            ///< fire was let go since the last click
    bool initialSilentShots = false;       ///< the configured `silentShots`
    double nextFireTime = 0.0;             ///< when the next shot is due (audio clock, or game clock)
    double lastFireTime = 0.0;             ///< when the last shot was due
    double schedulingTime = 0.1;           ///< how early a shot may be scheduled before it is due
    double firingPauseMinimumTime = 0.05;  ///< a longer pause restarts the string; `fireRate` once selected
    /// The clock reading used for this shot. (It hides Component::time() in this class: the weapon reads
    /// the game clock through world().time().)
    double time = 0.0;
    double oldTime = 0.0;             ///< the audio clock at the last check while the trigger was let go
    float oldTimeChecked = 0.0f;      ///< game time of that check
    bool audioDisabled = false;       ///< the audio clock stands still: the game clock keeps the rhythm
    float firePitch = 0.0f;           ///< pitch of the last shot sound (0.96..1)
    bool curAutofireAsource = false;  ///< which scheduled-fire source plays next
    int bulletsJustFired = 0;         ///< shots in this string of fire

    // ---- projectile weapons (pool index 0 is a ray weapon) ----
    int projectilePoolIndex = 0;                 ///< the projectile's entry in the effect pool
    float projSpawnForward = 0.5f;               ///< metres in front of the camera where it appears
    Ref<GameObject> projectile;                  ///< the projectile just launched
    Ref<RigidBody> projBody;                     ///< its body
    float projectileForce = 0.0f;                ///< launch impulse
    bool pullProjectileForce = false;            ///< the impulse grows with the draw
    float minimumProjForce = 1.5f;               ///< impulse added to a drawn launch
    float projectileForceAmt = 0.0f;             ///< impulse of the current launch
    float projRotUp = 0.0f, projRotSide = 0.0f;  ///< spin about the projectile's right and up axes
    float fuseTime = 2.0f;                       ///< grenade fuse at no draw

    // ---- bows and thrown weapons: drawn while fire is held, fired on release ----
    bool fireOnRelease = false;
    bool fireOnReleaseState = false;  ///< a draw is under way
    bool doReleaseFire = false;       ///< the launch is due at the next fire request
    float pullTime = 0.5f;            ///< shortest draw
    float releaseTime = 0.5f;         ///< from the release to the launch, and before the next draw
    float pullTimer = 0.5f;           ///< game time the draw started
    float releaseTimer = 0.5f;        ///< game time of the release
    float maxHoldTime = 3.0f;         ///< seconds of draw for full strength
    float fireHoldTimer = 0.0f;       ///< seconds drawn
    bool pullAnimState = false, releaseAnimState = false;
    bool doCamPullAnim1 = false, doCamPullAnim2 = false;
    bool doCamReleaseAnim1 = false, doCamReleaseAnim2 = false;
    float CamPullAnim1speed = 1.0f, CamPullAnim2speed = 1.0f;  ///< camera animator speeds of the moves
    float CamReleaseAnim1speed = 1.0f, CamReleaseAnim2speed = 1.0f;

    // ---- melee ----
    float tpMeleeSwingDelay = 1.0f;   ///< wind-up of a swing in third person
    bool swingSide = false;           ///< the last swing came from the left
    bool offhandMeleeAttack = false;  ///< the melee button strikes with the off hand
    float meleeAttackTime = 0.3f;     ///< length of an off-hand strike
    float offhandMeleeDelay = 0.15f;  ///< its wind-up
    float offhandMeleeRange = 1.5f;   ///< its reach, metres
    float offhandMeleeDamage = 100.0f;
    bool allowDownwardMelee = true;  ///< strikes are allowed looking steeply down
    float lastMeleeTime = 0.0f;      ///< game time of the last off-hand strike
    bool meleeActive = false;        ///< an off-hand strike is under way
    bool meleeBlendState = false;

    // ---- recoil and spray ----
    bool useWeaponKick = true;                               ///< shots kick the camera and play "Fire"
    float kickUp = 7.0f, kickSide = 2.0f, kickRoll = 15.0f;  ///< degrees
    float kickUpAmt = 0.0f, kickSideAmt = 0.0f, kickRollAmt = 20.0f;  ///< in force for this shot
    Quat kickRotation{1, 0, 0, 0};  ///< the camera rotation the last kick aimed at
    bool useViewClimb = false;      ///< shots also push the view
    float viewClimbUp = 1.0f, viewClimbSide = 1.0f, viewClimbRight = 0.75f;
    bool useRecoilIncrease = false;  ///< spray and climb grow in long strings of fire
    int shotsBeforeRecoil = 4;
    float viewKickIncrease = 1.75f;     ///< growth divisor of the climb
    float aimDirRecoilIncrease = 2.0f;  ///< growth divisor of the spray

    // ---- reload ----
    float reloadTime = 1.75f;      ///< a whole reload, or one shell-by-shell step
    float reloadLastTime = 1.2f;   ///< the last shell-by-shell step
    float reloadStartTime = 0.0f;  ///< game times; -16 means none
    float reloadEndTime = 0.0f;
    float reloadLastStartTime = 0.0f;
    bool lastReload = false;  ///< the last step is still playing
    /// Set by a reload the player asked for; cleared each frame the player does not sprint. While
    /// clear, a whole-magazine reload cut short past half-way completes at once.
    bool sprintReloadState = false;

    // ---- aim geometry, each frame and each shot ----
    struct Ray {
        Vec3 origin{0.0f};
        Vec3 direction{0.0f, 0.0f, 1.0f};
    };
    Ray weaponRay;             ///< from the camera along the weapon holder's forward
    Vec3 direction{0.0f};      ///< spray direction of the current pellet (not unit length)
    Vec3 lookDirection{0.0f};  ///< third-person aim of the current pellet
    Vec3 gunAngles{0.0f}, gunAnglesTarget{0.0f}, gunAngleVel{0.0f};  ///< local angles, degrees

    // ---- effects ----
    float muzzleFlashReduction = 6.5f;               ///< flash alpha lost per second
    Color muzzleFlashColor{1.0f, 1.0f, 1.0f, 0.0f};  ///< alpha is the flash's brightness now
    float muzzleLightDelay = 0.1f;                   ///< seconds the muzzle light stays full
    float muzzleLightReduction = 100.0f;             ///< its intensity lost per second after that
    Ref<MeshRenderer> muzzleRendererComponent;       ///< the flash renderer of the view in use
    bool muzzActive = true;                          ///< while false in third person the effect routines wait
    int barrelSmokeShots = 0;                        ///< shots in a string before the barrel smokes
    float smokeForward = 0.15f;  ///< metres in front of the camera of smoke and tracer origins
    Vec3 barrelSmokeOffset{0.0f}, muzzleSmokeOffset{0.0f}, tracerOffset{0.0f};  ///< right, up, along aim
    float barrelSmokeTime = 0.0f;       ///< game time the barrel began to smoke
    float barrelSmokeDuration = 0.35f;  ///< seconds it smokes
    bool barrelSmokeActive = false;
    bool useMuzzleSmoke = true;
    Color muzzleSmokeColor = colors::white;
    float muzzleSmokeAlpha = 0.25f;
    bool useTracers = true;
    float tracerDist = 0.0f, tracerSwimDist = 0.0f, tracerDistTp = 0.0f;  ///< metres before it shows
    Vec3 tracerOrigin{0.0f};
    bool spawnShell = false;         ///< each shot ejects a pooled casing
    int shellRBPoolIndex = 0;        ///< the casing's entry in the effect pool
    Ref<GameObject> shell;           ///< the last casing
    Ref<GameObject> shellEjectPos;   ///< the anchor it left from
    Vec3 shellEjectDirection{0.0f};  ///< its launch direction in the anchor's (or weapon's) space
    Vec3 shellScale{1.0f};
    float shellEjectDelay = 0.0f;
    float shellForce = 0.2f, shellUp = 0.75f, shellSide = 1.0f, shellForward = 0.1f;

    // ---- sound ----
    float fireVol = 0.9f;  ///< volume of shots and swings

    // ---- shading: darker while the sun is blocked ----
    bool shadeWeapon = false;
    bool manualShadingMode = false;  ///< `shaded` is set by other code instead of a line test
    bool shaded = false;
    Vec3 litPos{0.0f};             ///< the test point, just below the camera
    float updateInterval = 0.25f;  ///< seconds between tests
    float lastUpdate = 0.0f;
    Color smoothedColor = colors::white;  ///< the tint on every material of `materialList`

    // ---- flashlight ----
    bool useLight = false;
    bool lightOn = false;
    bool flipLightFacing = false;  ///< the beam turns 180 degrees about the vertical axis
    bool useZoomSwitch = false;    ///< the zoom button also toggles the light

    // ---- third person ----
    bool thirdpersonState = false;  ///< the first-person model is shrunk away
    Vec3 initialWeaponMeshScale{1.0f};
    Vec3 weaponMeshInitalPos{0.0f};

    // ---- roll and sway, after each frame ----
    float weapRollAmt = 1.0f;  ///< target roll, degrees
    float rollAngleVel = 0.0f;
    float weapRollAmtSmoothed = 0.0f;
    float strafeSmoothed = 0.0f;
    float rollRot = 0.0f;
    float rollNeutralAngle = 0.0f;
    float initialRollAngle = 0.0f;
    float horizontal = 0.0f, vertical = 0.0f;  ///< the player's movement input
    bool sprintAnimState = false;
    bool sprintState = false;
    bool hideAnimState = false;
};

}  // namespace kw
