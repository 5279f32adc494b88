#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace kw {

class CharacterMover;
class Collider;
class HeldWeapon;
class InputState;
class PlayerStatus;

/// The player's movement on a capsule (the physics character mover on the same object): walking,
/// sprinting (optionally forward only), crouching and lying prone (the capsule shrinks and the head
/// sinks; standing up needs headroom), jumping and falling, climbing ladders (trigger zones tagged
/// "Ladder"; the gun is lowered), swimming in water volumes (trigger zones tagged "Water"; the breath
/// runs out under the surface) and carrying an object. The mission reads where the player stands and
/// the weapons read its flags.
///
/// The player object's origin is the centre of the standing capsule; the head object (the camera's
/// pivot) sits at `midPos` above it.
class PlayerMotion : public Component {
  public:
    static constexpr const char* kLadderTag = "Ladder";
    static constexpr const char* kWaterTag = "Water";

    bool canMove = true;           ///< cleared when the player dies: input no longer moves the body
    bool hideWeapon = false;       ///< the first-person weapon is lowered out of view
    float playerHeightMod = 0.0f;  ///< metres added to the standing height (added to reach checks)
    Vec3 velocity{0.0f};           ///< metres per second

    // ---- links (found on the player when the scene leaves them empty) ----
    Ref<CharacterMover> mover;  ///< the capsule on this object
    Ref<InputState> input;
    Ref<PlayerStatus> status;
    Ref<GameObject> headObj;  ///< the camera's pivot; its local height follows `midPos`
    Ref<GameObject> leanObj;  ///< the lean collider's object: shots on it count as shots on the player

    // ---- speeds, metres per second ----
    float walkSpeed = 4.0f;
    float sprintSpeed = 7.5f;
    float crouchSpeed = 2.0f;
    float proneSpeed = 1.0f;
    float swimSpeed = 3.0f;
    float climbSpeed = 3.0f;
    float backwardSpeedPercentage = 0.6f;  ///< share of the speed when walking backwards
    float strafeSpeedPercentage = 0.8f;    ///< share of the speed when walking sideways
    float acceleration = 30.0f;            ///< metres per second squared on the ground
    float airControl = 0.3f;               ///< share of the acceleration in the air
    float jumpSpeed = 5.5f;                ///< upward speed of a jump
    float gravity = 18.0f;                 ///< metres per second squared while falling
    float maxFallSpeed = 50.0f;

    // ---- movement input and state ----
    float inputX = 0.0f;  ///< -1..1, the movement input right
    float inputY = 0.0f;  ///< -1..1, the movement input forward
    bool moving = false;  ///< the input moves the body and it really moves
    bool grounded = false;
    bool jumping = false;               ///< in the air from a jump (not from walking off a ledge)
    float fallingDistance = 0.0f;       ///< metres fallen since the highest point of this fall
    float lastFall = 0.0f;              ///< metres of the last fall that ended on the ground
    float fallDamageThreshold = 5.5f;   ///< metres of fall that start hurting
    float fallDamageMultiplier = 0.0f;  ///< hit points per metre beyond the threshold (0: no fall damage)

    // ---- sprint ----
    bool sprintForwardOnly = false;  ///< sprint only while the stick points forward
    bool sprintReload = false;       ///< reloads go on while sprinting
    bool sprintActive = false;       ///< sprinting now
    /// The sprint was cut short (aiming, or out of breath); sprinting waits for the button to be let go.
    bool sprintCancel = false;
    float maxSprintTime = 0.0f;  ///< seconds of sprint before the breath runs out (0: endless)
    float sprintTime = 0.0f;     ///< seconds of breath used; recovers at half speed when not sprinting

    // ---- stances ----
    bool crouched = false;
    bool prone = false;
    bool proneRisen = false;      ///< getting up from prone, until the head is back at standing height
    float standingHeight = 1.8f;  ///< metres, the capsule's height standing
    float crouchHeight = 1.1f;
    float proneHeight = 0.8f;
    float standingCamHeight = 0.7f;  ///< metres of the head above the origin, standing
    float crouchCamHeight = 0.0f;
    float proneCamHeight = -0.35f;
    float midPos = 0.7f;          ///< metres: where the head is now (eases to the stance's height)
    float camHeightSpeed = 3.0f;  ///< metres per second the head moves between stances

    // ---- climbing, swimming, carrying ----
    bool climbing = false;
    bool lowerGunForClimb = false;       ///< the weapon is lowered while climbing
    bool swimming = false;               ///< the body is in water deeper than the waist
    bool holdingBreath = false;          ///< the head is under the surface
    bool lowerGunWhileSwimming = false;  ///< setting: swimming lowers the gun
    bool lowerGunForSwim = false;
    float holdBreathDuration = 15.0f;  ///< seconds under water before drowning starts
    float breathTime = 0.0f;           ///< seconds spent under water in this dive
    float drownDamage = 10.0f;         ///< hit points per second once the breath is gone
    bool carrying = false;             ///< an object is held in front of the player
    Ref<GameObject> carriedObject;
    float carryDistance = 1.5f;  ///< metres in front of the head

    // ---- reload request ----
    /// Asks the selected weapon to reload at the next physics step (while sprinting with
    /// `sprintReload`, say); dropped after `kReloadRequestSeconds` when the weapon will not.
    bool reloadRequested = false;
    static constexpr float kReloadRequestSeconds = 0.5f;

    /// Where the player stands.
    Vec3 position() const;
    /// Stops the body where it is; it stays stopped until `resumeMoving`.
    void stopMoving();
    void resumeMoving();

    /// The stance's capsule height and head height.
    float targetHeight() const;
    float targetCamHeight() const;
    /// Requests a reload of the selected weapon at the next physics step.
    void requestReload();
    /// Takes hold of an object (its body stops falling) and lowers the weapon; `dropObject` lets go.
    void carryObject(GameObject& object);
    void dropObject();
    /// The water surface the player is in, if any.
    bool inWater() const { return waterZones_ > 0; }

    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

  private:
    void readInput();
    void updateStance();
    void updateSprint(float dt);
    Vec3 horizontalTarget() const;
    void move(float dt);
    void updateWater(float dt);
    void updateHead(float dt);
    void updateWeaponHiding();
    void landed();
    bool roomToStand(float height) const;
    void setCapsuleHeight(float height);
    HeldWeapon* weapon() const;

    int ladderZones_ = 0;
    int waterZones_ = 0;
    float waterSurface_ = -1e30f;  ///< world height of the water's top while in water
    float fallStartY_ = 0.0f;
    bool wasGrounded_ = true;
    bool hiddenByMotion_ = false;
    bool pullCancelled_ = false;  ///< the draw was cancelled for the current reason to lower the gun
    bool jumpBlocked_ = false;    ///< this frame's jump press got the player up from a low stance
    float reloadRequestTime_ = 0.0f;
};

}  // namespace kw
