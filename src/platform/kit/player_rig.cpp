/*
 * Builds the player as a chain of nested objects, from the body down to the weapon holder, and
 * joins their components with direct pointers. Creation comes first and linking second, because
 * many links point at parts made further down the chain. Lifecycle calls are held back meanwhile,
 * so `PlayerStatus::awake` meets a finished rig and its searches leave the links set here alone.
 * Weapon slots are added afterwards through the returned rig.
 */
#include "platform/kit/player_rig.h"

#include "platform/audio/audio_source.h"
#include "platform/engine/world.h"
#include "platform/graphics/camera.h"
#include "platform/kit/aim_pivot.h"
#include "platform/kit/cam_and_weap_anims.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/impact_effects.h"
#include "platform/kit/input_state.h"
#include "platform/kit/look_control.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"
#include "platform/kit/sight_aim.h"
#include "platform/kit/sway_rig.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/physics/character_mover.h"

namespace kw {

// Works through `holder` and `inventory`, so the rig must come from `buildPlayerRig`; `slot` must
// be 0 or more. Filling a slot again replaces the list entry, while the earlier object stays under
// the holder.
GameObject& PlayerRig::addWeaponSlot(int slot, const std::string& name) {
    GameObject& object = holder->world().createObject(name, holder);
    object.setActive(false);
    // Grows only when needed, so slots can be filled in any order: slot 3 on an empty list makes
    // it 4 long, with 0 to 2 left empty.
    if (inventory->weaponOrder.size() <= size_t(slot)) inventory->weaponOrder.resize(size_t(slot) + 1);
    inventory->weaponOrder[size_t(slot)] = &object;
    return object;
}

PlayerRig buildPlayerRig(World& world, const Vec3& position) {
    // Lasts until the function returns. If the status woke as soon as it was added, it would
    // search for an inventory that does not exist yet.
    World::LifecycleHold hold(world);
    PlayerRig rig;
    // The input, the status and the motion come first, so their steps run before the weapons'.
    rig.player = &world.createObject("Player");
    rig.player->setLayer(kPlayerLayer);
    rig.player->tag = "Player";
    rig.player->transform().setPosition(position);
    rig.input = &rig.player->addComponent<InputState>();
    rig.mover = &rig.player->addComponent<CharacterMover>();
    rig.mover->radius = 0.35f;
    // Half of this is 0.9, the default `position.y`, which puts the capsule's bottom at height 0.
    rig.mover->height = 1.8f;
    rig.motion = &rig.player->addComponent<PlayerMotion>();
    rig.status = &rig.player->addComponent<PlayerStatus>();
    rig.look = &rig.player->addComponent<LookControl>();
    rig.anims = &rig.player->addComponent<CamAndWeapAnims>();

    rig.head = &world.createObject("Head", rig.player);
    rig.head->transform().setLocalPosition(Vec3(0.0f, rig.motion->standingCamHeight, 0.0f));
    rig.camera = &world.createObject("MainCamera", rig.head);
    rig.camera->tag = "MainCamera";
    rig.cameraComponent = &rig.camera->addComponent<Camera>();
    rig.cameraComponent->fieldOfView = 70.0f;
    rig.cameraComponent->nearClip = 0.05f;
    rig.cameraRig = &rig.camera->addComponent<CameraRig>();

    rig.view = &world.createObject("FPView", rig.camera);
    rig.sight = &rig.view->addComponent<SightAim>();
    GameObject& sway = world.createObject("Sway", rig.view);
    rig.sway = &sway.addComponent<SwayRig>();
    GameObject& pivot = world.createObject("Pivot", &sway);
    rig.pivot = &pivot.addComponent<AimPivot>();
    rig.holder = &world.createObject("WeaponHolder", &pivot);
    rig.inventory = &rig.holder->addComponent<WeaponInventory>();
    rig.impacts = &rig.holder->addComponent<ImpactEffects>();
    for (AudioSource*& source : rig.sources) {
        source = &rig.holder->addComponent<AudioSource>();
        source->playOnAwake = false;
    }

    // Every link by hand, so nothing depends on the searches.
    rig.cameraRig->playerObj = rig.player;
    rig.cameraRig->weaponObj = rig.holder;
    rig.cameraRig->camAndWeapAnims = rig.anims;
    rig.motion->mover = rig.mover;
    rig.motion->input = rig.input;
    rig.motion->status = rig.status;
    rig.motion->headObj = rig.head;
    rig.look->input = rig.input;
    rig.look->status = rig.status;
    rig.look->headObj = rig.head;
    rig.look->pivot = rig.pivot;
    // This `player` is the status component, not the object. The two need each other: the status
    // refreshes the input in its update, and the input state runs the status's `applyAids`.
    rig.input->player = rig.status;
    rig.status->motion = rig.motion;
    rig.status->inventory = rig.inventory;
    rig.status->sight = rig.sight;
    rig.status->input = rig.input;
    rig.status->look = rig.look;
    rig.status->impacts = rig.impacts;
    rig.status->pivot = rig.pivot;
    rig.status->cameraRig = rig.cameraRig;
    rig.status->weaponObj = rig.holder;
    rig.sight->status = rig.status;
    rig.sight->motion = rig.motion;
    rig.sight->input = rig.input;
    rig.sight->inventory = rig.inventory;
    rig.sight->camAndWeapAnims = rig.anims;
    rig.sight->pivot = rig.pivot;
    rig.sight->cameraRig = rig.cameraRig;
    rig.sight->camera = rig.cameraComponent;
    rig.sway->input = rig.input;
    rig.sway->status = rig.status;
    rig.sway->motion = rig.motion;
    rig.sway->inventory = rig.inventory;
    rig.inventory->input = rig.input;
    rig.inventory->motion = rig.motion;
    rig.impacts->motion = rig.motion;
    // The status's `effectPool` is still empty here; `linkKit` looks it up at awake.
    return rig;
}

}  // namespace kw
