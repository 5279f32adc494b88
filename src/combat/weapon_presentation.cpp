// The weapon's look each frame: shading, sound pitch, flash and muzzle light, angles, flashlight, roll.

#include "combat/weapon.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/clock.h"
#include "platform/graphics/light.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/kit/aim_pivot.h"
#include "platform/kit/cam_and_weap_anims.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/character_model.h"
#include "platform/kit/input_state.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"
#include "platform/kit/sight_aim.h"
#include "platform/physics/physics_world.h"

namespace kw {

// Tints the weapon by whether something stands between it and the sun. The ray is cast only once
// per updateInterval, while the colour eases on each call, so a change of shade shows as a fade
// rather than a jump.
void WeaponBehavior::updateShading() {
    const float t = now();
    if (shadeWeapon && sunLightObj && t > lastUpdate + updateInterval) {
        const Transform& camera = cam();
        // The test point sits a quarter unit below the camera. In manual mode the ray is skipped
        // and shaded keeps the value it was given elsewhere.
        litPos = camera.position() - camera.up() * 0.25f;
        if (!manualShadingMode)
            shaded = physics().linecast(litPos, sunLightObj->transform().position(), bulletMask);
        lastUpdate = t;
    }
    // The share of the remaining colour difference covered in this call: a smoothed frame of 0.02
    // s gives 0.1, so a tenth of the way.
    const float ease = clock().smoothDeltaTime() * 5.0f;
    if (shadeWeapon) {
        // Only the red channel decides whether there is darkening left to do. Once it is down to
        // the shade colour's red, the materials are no longer written.
        if (shaded && smoothedColor.x > shadeColor.x) {
            smoothedColor = lerp(smoothedColor, shadeColor, ease);
            tintMaterials();
        } else if (!shaded) {
            smoothedColor = lerp(smoothedColor, colors::white, ease);
            tintMaterials();
        }
    } else {
        // With shading switched off the weapon still eases back to white, and clearing shaded
        // stops an old result from darkening it when shading returns.
        smoothedColor = lerp(smoothedColor, colors::white, ease);
        tintMaterials();
        shaded = false;
    }
}

// Works on materialList, which awake fills without the ignoreMeshShading renderer, so that mesh
// keeps its own colour. A renderer that is gone is skipped.
void WeaponBehavior::tintMaterials() {
    for (const Ref<MeshRenderer>& renderer : materialList)
        if (MeshRenderer* r = renderer.get()) r->material.setColor("_Color", smoothedColor);
}

// Ties the weapon's sounds to the time scale, so slow motion lowers them too: firePitch 1.2 at
// half speed plays at 0.6. The other sounds have no pitch of their own and take the bare scale.
void WeaponBehavior::updatePitch() {
    const float scale = clock().timeScale();
    otherfx->pitch = scale;
    AudioSource& fire = *firefx;
    fire.pitch = firePitch * scale;
    if (AudioSource* first = autoFireAsource1.get()) first->pitch = fire.pitch;
    autoFireAsource2->pitch = fire.pitch;
}

void WeaponBehavior::chooseFlashRenderer() {
    if (thirdPerson()) {
        muzzleRendererComponent = TPmuzzleRenderer;
        // fadeFlash handles only the chosen renderer, so a first-person flash still lit when the
        // view changes has to be put out here.
        if (MeshRenderer* fp = FPmuzzleRenderer.get()) fp->setEnabled(false);
    } else {
        muzzleRendererComponent = FPmuzzleRenderer;
    }
}

// Counts the flash's alpha down and hides the renderer on the call after it reaches 0. At a
// reduction of 6.5 per second, an alpha of 0.5 lasts about 0.08 s.
void WeaponBehavior::fadeFlash() {
    MeshRenderer* renderer = muzzleRendererComponent.get();
    if (!muzzleFlash || !renderer || !renderer->enabled()) return;
    if (muzzleFlashColor.w <= 0.0f) {
        renderer->setEnabled(false);
        return;
    }
    muzzleFlashColor.w = std::max(muzzleFlashColor.w - muzzleFlashReduction * clock().deltaTime(), 0.0f);
    renderer->material.setColor("_TintColor", muzzleFlashColor);
}

// Holds the muzzle light at full strength for muzzleLightDelay seconds after the shot, then dims
// it at a steady rate and switches it off on the call after it reaches 0.
void WeaponBehavior::updateMuzzleLight() {
    Light* light = muzzleLightComponent.get();
    if (!light) return;
    if (thirdPerson()) {
        light->setEnabled(false);
        // Zeroing the intensity as well means no half-faded light is left over for the return to
        // first person.
        light->intensity = 0.0f;
        return;
    }
    if (!light->enabled()) return;
    if (light->intensity <= 0.0f) {
        light->setEnabled(false);
        return;
    }
    if (now() - shootStartTime > muzzleLightDelay)
        light->intensity = std::max(light->intensity - muzzleLightReduction * clock().deltaTime(), 0.0f);
}

void WeaponBehavior::updateGunAngles() {
    const float dt = clock().deltaTime();
    // Smoothing needs a time step above 0, so a paused frame leaves both the angles and their
    // velocities as they were.
    if (clock().smoothDeltaTime() <= 0.0f || dt <= 0.0f || unarmed) return;
    const Vec3 offset = pivot->animOffsetTarget;
    gunAngles.x = smoothDampAngle(gunAngles.x, gunAnglesTarget.x, gunAngleVel.x, 0.14f, dt);
    // Only the yaw takes the pivot's animation offset here; its z offset is added to the mesh roll
    // in lateUpdate. Each axis keeps its own velocity between calls, so a target that changes
    // midway does not cause a jerk.
    gunAngles.y = smoothDampAngle(gunAngles.y, gunAnglesTarget.y + offset.y, gunAngleVel.y, 0.14f, dt);
    gunAngles.z = smoothDampAngle(gunAngles.z, gunAnglesTarget.z, gunAngleVel.z, 0.14f, dt);
    myTransform->setLocalEulerAngles(gunAngles);
}

void WeaponBehavior::updateFlashlight() {
    if (!useLight) return;
    if (Light* beam = spot.get()) {
        // The beam is placed even while it is off, so it already points the right way when
        // switched on. Zooming in third person uses the camera placement as well.
        if (!thirdPerson() || zoomed()) {
            const Transform& camera = cam();
            // lightBaseObj supplies only the direction; the beam starts at the camera in either
            // case. The half turn is for a base whose forward axis points backwards.
            Quat facing = lightBaseObj ? lightBaseObj->transform().rotation() : camera.rotation();
            if (flipLightFacing) facing = facing * angleAxis(180.0f, axes::up);
            beam->transform().setPositionAndRotation(camera.position(), facing);
        } else if (CharacterModel* model = characterModel.get()) {
            // Over the character's shoulder, pointing where it faces.
            const Transform& body = model->transform();
            beam->transform().setPositionAndRotation(
                body.position() - body.forward() * 1.2f + body.up() * 0.5f + body.right() * 0.5f,
                body.rotation());
        }
    }
    InputState& in = *input;
    // Either input toggles the light, and both in the same frame still toggle it just once.
    if (in.flashlightPressed || (useZoomSwitch && in.zoomPressed)) {
        playOther(noammoSnd);
        lightOn = !lightOn;
        switchLight(lightOn);
    }
}

// Cone mesh, spot and point light are each optional. InitializeWeapon calls this too, to bring the
// lights in line with lightOn on selection.
void WeaponBehavior::switchLight(bool on) {
    if (MeshRenderer* cone = lightConeMesh.get()) cone->setEnabled(on);
    if (Light* s = spot.get()) s->setEnabled(on);
    if (Light* p = point.get()) p->setEnabled(on);
}

// Rolls the weapon mesh about the muzzle. The full target angle is built anew each frame, and the
// mesh is then turned only by the difference from where it stands, so errors do not add up.
void WeaponBehavior::lateUpdate() {
    // Before awake has finished, the links used below may be empty.
    if (!setUp_) return;
    const GameClock& c = clock();
    const float smooth = c.smoothDeltaTime();
    if (c.timeScale() <= 0.0f || c.deltaTime() <= 0.0f || smooth <= 0.0f) return;

    PlayerStatus& status = *playerStatus;
    // The weapon rolls only once it has stopped firing, so a burst stays steady.
    if (now() - shootStartTime <= fireRate)
        weapRollAmt = 0.0f;
    else if (zoomIsBlock && status.zoomed)
        weapRollAmt = status.backstabAllowed ? backstabRoll : blockRoll;
    else
        weapRollAmt = status.backstabAllowed ? backstabRoll : 0.0f;
    weapRollAmtSmoothed = smoothDampAngle(weapRollAmtSmoothed, weapRollAmt, rollAngleVel, 0.1f, smooth);
    strafeSmoothed = lerp(strafeSmoothed, motion->inputX, smooth * 7.0f);

    const SightAim& s = *sight;
    const float bobRoll = CamAndWeapAnimsComponent ? CamAndWeapAnimsComponent->weapAngleAnim.z : 0.0f;
    // The sum starts from the mesh's own roll, as recorded by awake. Strafing and bob are
    // subtracted: a bob of 2 with a weaponAngleBob.z of 0.5 takes 1 degree off.
    rollRot = initialRollAngle + weapRollAmtSmoothed + s.side * rollSwayAmt + pivot->animOffsetTarget.z -
              strafeSmoothed * strafeRoll - bobRoll * s.weaponAngleBob.z;

    Transform& model = weaponMesh->transform();
    // The shortest way round: from 350 to 5 degrees this is 15, not -345.
    rollNeutralAngle = deltaAngle(model.localEulerAngles().z, rollRot);
    // Turning about a point away from the mesh's origin also shifts the mesh. While aiming, it
    // creeps back to its starting position at 0.05 units per second.
    if (status.zoomed && !zoomIsBlock)
        model.setLocalPosition(moveTowards(model.localPosition(), weaponMeshInitalPos, smooth * 0.05f));
    // The muzzle is the preferred pivot, then the shot origin; with neither the mesh is not
    // rolled.
    GameObject* pivotPoint = muzzleFlash ? muzzleFlash.get() : shotOrigin.get();
    if (pivotPoint) model.rotateAround(pivotPoint->transform().position(), model.forward(), rollNeutralAngle);
}

}  // namespace kw
