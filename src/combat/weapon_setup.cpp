// Creation and selection of a weapon: what it links to, and what a selection resets.

#include <algorithm>

#include "combat/weapon.h"
#include "mission/mission_controller.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/world.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/light.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/particle_emitter.h"
#include "platform/kit/aim_pivot.h"
#include "platform/kit/ammo_readout.h"
#include "platform/kit/cam_and_weap_anims.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/character_model.h"
#include "platform/kit/effect_pool.h"
#include "platform/kit/impact_effects.h"
#include "platform/kit/input_state.h"
#include "platform/kit/look_control.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"
#include "platform/kit/sight_aim.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/physics/character_mover.h"
#include "platform/ui/text.h"

namespace kw {

namespace {

/// Follows a link the weapon cannot do without, so a gap is reported at set-up rather than mid-fight.
template <class T>
void need(const Required<T>& link) {
    (void)*link;
}

}  // namespace

// Links the weapon once, checks what it depends on and brings its counters into range. setUp_
// turns true only after the links and pool indices have passed, and lateUpdate and
// InitializeWeapon do nothing without it.
void WeaponBehavior::awake() {
    // The rig is off until a hit hands over to it.
    if (GameObject* rig = ActionCam.get()) rig->setActive(false);

    // Has to come first: the readouts are found through playerStatus, the audio sources through
    // weaponObj and the shading through inventory.
    linkKit();
    // The rest position is what lateUpdate moves the mesh back to while aiming, so it must be
    // taken before any roll has shifted it.
    weaponMeshInitalPos = weaponMesh->transform().localPosition();
    initialWeaponMeshScale = weaponMesh->transform().localScale();
    linkAmmoReadouts();
    linkAudio();

    shadeColor = inventory->shadeColor;
    sunLightObj = inventory->sunLightObj;
    meshRenderers.clear();
    materialList.clear();
    std::vector<MeshRenderer*> renderers;
    weaponMesh->getComponentsInChildren<MeshRenderer>(renderers, true);
    for (MeshRenderer* r : renderers) {
        // meshRenderers holds every renderer found, while materialList leaves out
        // ignoreMeshShading and is the one tintMaterials colours.
        meshRenderers.emplace_back(r);
        if (r != ignoreMeshShading.get()) materialList.emplace_back(r);
    }

    if (playerObj) capsule = playerObj->getComponent<CharacterMover>();
    if (GameObject* flash = muzzleFlash.get()) {
        if (!shotOrigin) flash->transform().setLocalEulerAngles(Vec3(0.0f));
        FPmuzzleRenderer = flash->getComponent<MeshRenderer>();
    }
    if (GameObject* light = muzzleLightObj.get()) muzzleLightComponent = light->getComponent<Light>();
    if (ParticleEmitter* smoke = muzzleSmokeParticles.get()) muzzleSmokeComponent = smoke;

    checkPoolIndices();
    setUp_ = true;
    // An unarmed entry counts as set up but has no magazine, flash or gun angles to prepare.
    if (unarmed) return;

    if (isMelee()) {
        // A blade never runs dry: its magazine is full for good, and the mission HUD shows its size.
        bulletsLeft = bulletsPerClip;
        if (GameManger* mission = GameManger::instance.get())
            if (Text* text = mission->Ammo.get()) text->setNumber(bulletsPerClip);
    } else {
        if (muzzleFlash) {
            if (MeshRenderer* fp = FPmuzzleRenderer.get()) {
                // The flash starts hidden, and its material's own tint becomes the starting colour
                // whose alpha fadeFlash counts down.
                fp->setEnabled(false);
                muzzleFlashColor = fp->material.getColor("_TintColor");
            }
            if (MeshRenderer* tp = TPmuzzleRenderer.get()) tp->setEnabled(false);
            if (Light* light = muzzleLightComponent.get()) light->setEnabled(false);
        }
        // A magazine can't start above its size: 40 rounds with a size of 30 become 30. The inner
        // max keeps the upper bound at 0 or more, since std::clamp is undefined when the upper
        // bound is below the lower.
        bulletsLeft = std::clamp(bulletsLeft, 0, std::max(bulletsPerClip, 0));
    }

    // Alpha lost per second by the flash. From an alpha of 1 it lasts 0.5 s with several
    // projectiles, about 0.29 s for semi-automatic and about 0.15 s for automatic fire. The
    // projectile count is tested first, so a semi-automatic weapon with several projectiles gets
    // the slow fade.
    muzzleFlashReduction = projectileCount >= 2 ? 2.0f : semiAuto ? 3.5f : 6.5f;
    // The same layers as the bullets, minus the water ray layer.
    liquidMask = bulletMask.without(kWaterRayLayer);

    // One second before time 0, so a weapon with a fireRate below 1 does not count as having just
    // fired when the game starts.
    shootStartTime = -1.0f;
    shotSpreadAmt = shotSpread;
    // Starting on the target leaves updateGunAngles nothing to ease at first. The mesh roll is
    // read here as the base that lateUpdate adds to.
    gunAngles = gunAnglesTarget;
    initialRollAngle = weaponMesh->transform().localEulerAngles().z;
    myTransform->setLocalEulerAngles(gunAngles);

    initialSilentShots = silentShots;
    ammo = std::clamp(ammo, 0, std::max(maxAmmo, 0));
    bulletsToReload = std::clamp(bulletsToReload, 0, std::max(bulletsPerClip, 0));
    recoveryTimeAmt = PistolSprintAnim ? 0.2f : 0.4f;
}

// Finds the weapon's partners in a chain: the camera rig gives the player object, that gives the
// player status, and the status gives the rest. Kit links already set by the scene are kept, but
// the objects named by the rig replace the weapon's own.
void WeaponBehavior::linkKit() {
    myTransform = &transform();
    // The weapon sits under the main camera; a scene that builds it elsewhere names the rig, or the
    // main camera carries it.
    if (!cameraRig) cameraRig = gameObject().getComponentInParent<CameraRig>();
    if (!cameraRig)
        if (Camera* main = Camera::main(world())) cameraRig = main->getComponent<CameraRig>();
    CameraRig& rig = *cameraRig;
    mainCamTransform = &rig.transform();
    playerObj = rig.playerObj;
    weaponObj = rig.weaponObj;
    // When the rig names no weapon holder, the weapon's parent object takes that role, and
    // linkAudio then looks for the sources there.
    if (!weaponObj)
        if (Transform* parent = transform().parent()) weaponObj = &parent->gameObject();
    characterModel = rig.characterModel;
    CameraAnimatorComponent = rig.getComponent<Animator>();
    AnimatorComponent = getComponent<Animator>();
    WeaponAnimatorComponent = weaponMesh->getComponent<Animator>();

    if (!playerStatus) {
        if (GameObject* player = playerObj.get()) playerStatus = player->getComponent<PlayerStatus>();
    }
    // The last resort is the globally known player, for when neither the scene nor the player
    // object supplied a status.
    if (!playerStatus) playerStatus = PlayerStatus::player.get();
    PlayerStatus& status = *playerStatus;
    // The status finds its own links when it wakes; a weapon woken first asks it to do so now.
    if (!status.motion || !status.sight || !status.inventory || !status.input || !status.look ||
        !status.impacts || !status.pivot)
        status.linkKit();
    if (!motion) motion = status.motion;
    if (!sight) sight = status.sight;
    if (!inventory) inventory = status.inventory;
    if (!input) input = status.input;
    if (!look) look = status.look;
    if (!impacts) impacts = status.impacts;
    if (!pivot) pivot = status.pivot;
    // By now each link has had its chance to come from the scene or the status, so one that is
    // still empty is a real gap. sight must hold before the line after these checks reads through
    // it.
    need(motion);
    need(sight);
    need(inventory);
    need(input);
    need(look);
    need(impacts);
    need(pivot);
    CamAndWeapAnimsComponent = sight->camAndWeapAnims;
}

// Runs at set-up and again on each selection, because the player status may have been replaced.
// When the status names no text object, the earlier readout stays.
void WeaponBehavior::linkAmmoReadouts() {
    PlayerStatus& status = *playerStatus;
    if (GameObject* text = status.ammoUiObj.get()) ammoReadout = text->getComponent<AmmoReadout>();
    if (GameObject* shadow = status.ammoUiObjShadow.get())
        ammoReadoutShadow = shadow->getComponent<AmmoReadout>();
}

// The order of the audio sources on the holder decides their use: the first fires, the second
// plays the other sounds and the third is the second automatic-fire voice. The first also serves
// as autoFireAsource1, so the holder needs three sources.
void WeaponBehavior::linkAudio() {
    // Selection links the audio again, so without this the list would grow each time.
    aSources.clear();
    std::vector<AudioSource*> sources;
    if (GameObject* holder = weaponObj.get()) holder->getComponents<AudioSource>(sources);
    for (AudioSource* s : sources) aSources.emplace_back(s);
    firefx = sources.size() > 0 ? sources[0] : nullptr;
    otherfx = sources.size() > 1 ? sources[1] : nullptr;
    autoFireAsource1 = firefx.get();
    autoFireAsource2 = sources.size() > 2 ? sources[2] : nullptr;
    firefx->clip = fireSnd;
    need(otherfx);
    need(autoFireAsource2);
}

// Checks the pool indices at set-up instead of at the first shot. A projectile index of 0 means
// the weapon uses no pooled projectile, whereas a shell index of 0 is checked like any other once
// spawnShell is set. A weapon with neither needs no pool at all.
void WeaponBehavior::checkPoolIndices() {
    const bool needsProjectile = projectilePoolIndex != 0;
    if (!needsProjectile && !spawnShell) return;
    EffectPool* pool = playerStatus->effectPool.get();
    if (!pool) pool = EffectPool::instance.get();
    // When both are needed and there is no pool, the projectile field is the one named in the
    // error.
    const char* field = needsProjectile ? "projectilePoolIndex" : "shellRBPoolIndex";
    if (!pool) configError(describeField(field) + ": the scene has no effect pool to spawn from");
    if (needsProjectile) pool->requireIndex(projectilePoolIndex, *this, "projectilePoolIndex");
    if (spawnShell) pool->requireIndex(shellRBPoolIndex, *this, "shellRBPoolIndex");
}

// Readies the weapon each time it is selected. Links are looked up afresh, and a failed lookup
// keeps the earlier link; then sound, readouts and lights are set, and last the draw itself is
// started if the inventory is switching.
void WeaponBehavior::InitializeWeapon() {
    // A weapon whose set-up failed has been switched off with its error reported; it stays inert.
    if (!setUp_) return;
    myTransform = &transform();
    if (Camera* main = Camera::main(world()))
        if (CameraRig* rig = main->getComponent<CameraRig>()) cameraRig = rig;
    CameraRig& rig = *cameraRig;
    mainCamTransform = &rig.transform();
    if (rig.playerObj) playerObj = rig.playerObj;
    if (rig.weaponObj) weaponObj = rig.weaponObj;
    if (GameObject* player = playerObj.get())
        if (PlayerStatus* status = player->getComponent<PlayerStatus>()) playerStatus = status;
    if (playerStatus->sight) sight = playerStatus->sight;
    if (GameObject* holder = weaponObj.get())
        if (WeaponInventory* found = holder->getComponent<WeaponInventory>()) inventory = found;
    WeaponAnimatorComponent = weaponMesh->getComponent<Animator>();
    if (GameObject* player = playerObj.get())
        if (PlayerMotion* found = player->getComponent<PlayerMotion>()) motion = found;

    // The sources belong to the holder and not to this weapon, so its own fire sound has to be put
    // on them again at each selection. This must follow the holder's lookup above.
    linkAudio();
    AudioSource& fire = *firefx;
    // The player's own shots play as flat, centred sound, with no position in the world.
    fire.spatialBlend = 0.0f;
    fire.panStereo = 0.0f;
    autoFireAsource2->clip = fireSnd;

    firingPauseMinimumTime = fireRate;
    // Drops a half-drawn shot left from the last use. It stops otherfx, so it has to run before
    // the ready sound below; false leaves out the Neutral trigger.
    CancelWeaponPull(false);
    if (playerObj) capsule = playerObj->getComponent<CharacterMover>();
    muzzActive = true;
    linkAmmoReadouts();
    PlayerStatus& status = *playerStatus;
    if (GameObject* hud = status.hudCanvasObj.get()) hud->setActive(true);

    // The ammo readouts show only for a weapon that has rounds to count, and only if the player
    // status allows them.
    const bool showCounts = status.showAmmo && !unarmed && !isMelee();
    if (AmmoReadout* text = ammoReadout.get()) text->gameObject().setActive(showCounts);
    if (AmmoReadout* shadow = ammoReadoutShadow.get()) shadow->gameObject().setActive(showCounts);

    // With an empty reserve, a weapon that neither reloads nor is marked nonReloadWeapon has
    // nothing to show in the hand.
    if (!unarmed && !doReload && !nonReloadWeapon && ammo <= 0) motion->hideWeapon = true;

    if (useLight) switchLight(lightOn);

    const bool usable = ammo > 0 || doReload || isMelee();
    // The draw plays only during an inventory switch and not in the first 2 seconds of a level, so
    // the starting weapon is simply there.
    if (!unarmed && usable && clock().timeSinceLevelLoad() > 2.0f && inventory->switching) {
        // A reload under way must not carry on into the new draw. The flag lives on the shared
        // sight and is what reloading() reports, so it is cleared along with the routine.
        stopRoutine(kReloadRoutine);
        sight->reloading = false;
        startTime = now();
        gunAngles = gunAnglesTarget;
        myTransform->setLocalEulerAngles(gunAngles);
        // Holds for one draw only. The ready time is scaled, so 0.6 s with a modifier of 0.5 gives
        // 0.3 s, and neither the ready sound nor the Ready animation plays.
        if (isOffhandThrow) {
            isOffhandThrow = false;
            readyTimeAmt = readyTime * offhandThrowReadyMod;
        } else {
            readyTimeAmt = readyTime;
            if (readySnd) otherfx->playOneShot(readySnd, 1.0f);
            if (!inventory->offhandThrowActive) setTrigger(WeaponAnimatorComponent, "Ready");
        }
    }
}

// Forgets a held or drawn shot: flags, hold time and strength all return to their resting values.
// It copes with a missing otherfx, and weapon number 0 never gets the Neutral trigger.
void WeaponBehavior::CancelWeaponPull(bool neutralAnim) {
    fireOnReleaseState = false;
    releaseAnimState = false;
    pullAnimState = false;
    fireHoldTimer = 0.0f;
    fireHoldMult = 0.0f;
    if (AudioSource* other = otherfx.get()) other->stop();
    if (neutralAnim && weaponNumber != 0) setTrigger(WeaponAnimatorComponent, "Neutral");
}

}  // namespace kw
