#pragma once

#include <string_view>

#include "combat/weapon_fields.h"
#include "platform/engine/routine.h"
#include "platform/physics/raycast_hit.h"

namespace kw {

class AudioMixer;
class EffectPool;
class GameClock;
class Haptics;
class PhysicsWorld;

/// One weapon in the player's hands: guns, shotguns, bows and thrown weapons, melee weapons and the
/// off-hand strike, all told apart by configuration (see `WeaponFields`). The inventory keeps one
/// object per weapon and switches on only the selected one; this component then runs every frame.
///
/// Its rules are split by concern over several sources: creation and selection (weapon_setup.cpp),
/// the per-frame handling of input and movement (weapon_handling.cpp), firing and hits
/// (weapon_firing.cpp), recoil, reload and the shot effects (weapon_effects.cpp), and the presentation
/// each frame: shading, flash and light fades, angles, flashlight and roll (weapon_presentation.cpp).
class WeaponBehavior : public WeaponFields {
  public:
    static constexpr int kCharacterLayer = 13;  ///< enemies and the kit's NPCs
    static constexpr int kPropLayer = 1;        ///< breakable props
    static constexpr int kDefaultLayer = 0;     ///< props that drop, break, explode or blow up
    static constexpr int kWaterRayLayer = 18;   ///< left out of the ray below a water surface

    // Routine names, for starting, stopping and tests.
    static constexpr std::string_view kFireRoutine = "FireOneShot";
    static constexpr std::string_view kReloadRoutine = "Reload";
    static constexpr std::string_view kFlashRoutine = "MuzzFlash";
    static constexpr std::string_view kShellRoutine = "SpawnShell";
    static constexpr std::string_view kBarrelSmokeRoutine = "BarrelSmoke";
    static constexpr std::string_view kTracerRoutine = "Tracer";

    // ---- lifecycle ----
    /// Creation set-up: links, the weapon's derived settings. A missing required link is a
    /// configuration error naming this weapon and the field.
    void awake() override;
    /// The handling loop and the presentation of the selected weapon.
    void update() override;
    /// The weapon model's roll.
    void lateUpdate() override;

    // ---- what the kit calls ----
    void InitializeWeapon() override;
    void CancelWeaponPull(bool neutralAnim) override;
    bool CheckForReload() override;

    // ---- firing and hits ----
    /// One fire request: checks readiness, ammunition and the rhythm, and fires when they allow it.
    void Fire();
    /// Schedules the shot sound at `playTime` on the audio clock, alternating two sources so a shot
    /// does not cut off the one before.
    void PlayerAltAutoFireSources(double playTime);
    /// The sprayed direction of one pellet, in world space; not unit length (the spray is a slope).
    Vec3 SprayDirection();
    /// Resolves one hit: pushes bodies, damages what the struck layer holds (or hands a character hit
    /// to the action camera) and draws the impact. `isSecondCast`: the ray below a water surface,
    /// which damages but draws nothing.
    void HitObject(const RaycastHit& hit, const Vec3& directionArg, bool isSecondCast);

    // ---- recoil and reload ----
    /// The camera kick and muzzle climb of one shot.
    void WeaponKick();

    // ---- routines (public so the scene and tests can start them by name) ----
    Routine FireOneShot();
    Routine Reload();
    Routine MuzzFlash();
    Routine BarrelSmoke();
    Routine Tracer(Vec3 sprayDirection);
    Routine SpawnShell();

    /// True while a reload is under way (the sight's reloading flag, shared with the kit).
    bool reloading() const;
    /// The weapon reloads shell by shell.
    bool shellByShell() const { return bulletsToReload != bulletsPerClip; }

  private:
    /// Routines end with the object; the run they were tracking must not stay marked as running.
    void onDisable() override;

    // Creation and selection (weapon_setup.cpp).
    void linkKit();
    void linkAudio();
    void linkAmmoReadouts();
    void checkPoolIndices();

    // Handling loop (weapon_handling.cpp).
    void prepare();
    void decide();
    void interruptOrAutoReload();
    void updateShootPermission();
    void updateTrigger();
    void updateFireMode();
    void updateSprintPose();
    void drawAndRelease();
    void drawStep();
    void releaseStep();
    void offhandStrike();
    void startOffhandStrike(float now);
    void fireRequests();
    bool isGrenadeSlot() const;

    // Firing (weapon_firing.cpp).
    void firePellet(bool offhand, bool swing);
    void launchProjectile(float spawnDistanceThirdPerson);
    void resolveShot(const RaycastHit& hit, const Vec3& attackDirection);
    void meleeCast(bool offhand);
    bool castRay(const Vec3& origin, const Vec3& dir, RaycastHit& hit, float length, LayerMask mask);

    // Effects (weapon_effects.cpp).
    bool effectsWait() const;
    Vec3 viewOffsetPoint(const Vec3& offset, bool centred) const;

    // Presentation (weapon_presentation.cpp).
    void updateShading();
    void updatePitch();
    void chooseFlashRenderer();
    void fadeFlash();
    void updateMuzzleLight();
    void updateGunAngles();
    void updateFlashlight();
    void switchLight(bool on);
    void tintMaterials();

    // Helpers (weapon_links.cpp).
    const GameClock& clock() const;
    float now() const;
    Transform& cam() const;
    bool thirdPerson() const;
    bool zoomed() const;
    void forgetShellProgress();
    /// Moves up to `rounds` from the reserve into the magazine; true when the reserve had them all.
    bool loadFromReserve(int rounds);
    void playOther(const AudioClipPtr& clip);
    AudioMixer& mixer() const;
    PhysicsWorld& physics() const;
    EffectPool& effectPool() const;
    /// A growth divisor of the configuration; 0 or less is reported once and read as 1.
    float growthDivisor(float value, const char* field) const;
    static void setTrigger(const Ref<Animator>& animator, std::string_view trigger);
    static void setSpeed(const Ref<Animator>& animator, float speed);
    /// Assigned, switched on and ready to take parameters.
    static bool animatorReady(const Ref<Animator>& animator);
    /// The animator's current state is past `fraction` of its length; true without an animator (there
    /// is no animation to wait for).
    static bool animatorPast(const Ref<Animator>& animator, float fraction);

    bool setUp_ = false;  ///< creation set-up finished; a weapon whose set-up failed stays inert
    /// The shot being resolved is an off-hand strike. Taken when `Fire()` starts the routine, so a
    /// strike whose wind-up outlasts `meleeAttackTime` still lands as a strike.
    bool offhandShot_ = false;
};

}  // namespace kw
