// The player status's share of the kit: its links, the hit marker, the crosshair and the two aids.
#include "platform/enemy_ai/enemy_health.h"
#include "platform/enemy_ai/enemy_hit_box.h"
#include "platform/engine/clock.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/world.h"
#include "platform/kit/aim_pivot.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/effect_pool.h"
#include "platform/kit/held_weapon.h"
#include "platform/kit/impact_effects.h"
#include "platform/kit/input_state.h"
#include "platform/kit/look_control.h"
#include "platform/kit/npc_controller.h"
#include "platform/kit/npc_health.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"
#include "platform/kit/sight_aim.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/graphic.h"

namespace kw {

namespace {

/// A kit part of the player: on the player's object or above it, else anywhere below it.
template <class T>
T* findOnPlayer(const GameObject& root) {
    if (T* p = root.getComponentInParent<T>()) return p;
    return root.getComponentInChildren<T>(true);
}

template <class T>
void fill(Ref<T>& link, const GameObject& root) {
    if (!link) link = findOnPlayer<T>(root);
}

}  // namespace

void PlayerStatus::linkKit() {
    const GameObject& root = gameObject();
    fill(motion, root);
    fill(inventory, root);
    fill(sight, root);
    fill(input, root);
    fill(look, root);
    fill(impacts, root);
    fill(pivot, root);
    fill(cameraRig, root);
    if (!cameraRig) cameraRig = world().findObjectOfType<CameraRig>(true);
    if (!weaponObj) {
        if (CameraRig* rig = cameraRig.get(); rig && rig->weaponObj)
            weaponObj = rig->weaponObj;
        else if (WeaponInventory* inv = inventory.get())
            weaponObj = &inv->gameObject();
    }
    if (!effectPool) effectPool = EffectPool::instance;
    if (!effectPool) effectPool = world().findObjectOfType<EffectPool>(true);
}

HeldWeapon* PlayerStatus::currentWeapon() const {
    WeaponInventory* inv = inventory.get();
    return inv ? inv->current() : nullptr;
}

void PlayerStatus::reportHit() {
    lastHitTime = time().time();
    if (GameObject* marker = hitMarker.get()) marker->setActive(true);
}

void PlayerStatus::updateHitMarker() {
    GameObject* marker = hitMarker.get();
    if (marker && marker->activeSelf() && time().time() > lastHitTime + hitMarkerTime)
        marker->setActive(false);
}

void PlayerStatus::updateBackstab() {
    backstabAllowed = false;
    const HeldWeapon* weapon = currentWeapon();
    const CameraRig* rig = cameraRig.get();
    if (dead_ || !weapon || !weapon->isMelee() || !rig) return;
    const Transform& eye = rig->transform();
    RaycastHit hit;
    if (!PhysicsWorld::of(world()).raycast(eye.position(), eye.forward(), hit, backstabRange, rayMask,
                                           QueryTriggers::Ignore) ||
        hit.layer() != kEnemyLayer)
        return;
    const NpcHealth* npc = hit.gameObject()->getComponentInParent<NpcHealth>();
    if (!npc || npc->dead() || npc->deathHeld()) return;
    if (const NpcController* brain = npc->controller.get(); brain && !brain->enabled()) return;
    // At its back: the NPC faces the same way the player looks at it.
    const Transform& body = npc->transform();
    const Vec3 toNpc = normalizedOrZero(
        Vec3(body.position().x - eye.position().x, 0.0f, body.position().z - eye.position().z));
    const Vec3 facing = normalizedOrZero(Vec3(body.forward().x, 0.0f, body.forward().z));
    backstabAllowed = glm::dot(toNpc, facing) > 0.5f;
}

void PlayerStatus::cancelAllActions() {
    if (HeldWeapon* weapon = currentWeapon()) weapon->CancelWeaponPull(true);
    zoomed = false;
    if (PlayerMotion* m = motion.get()) {
        // Until the sprint button is let go, so a held button does not sprint the moment play resumes.
        if (m->sprintActive) m->sprintCancel = true;
        m->sprintActive = false;
    }
    if (InputState* in = input.get()) in->clear();
}

void PlayerStatus::setCrosshairColor(const Color& color) {
    if (Image* cross = crosshairImage.get(); cross && cross->color != color) cross->color = color;
}

void PlayerStatus::applyAids(InputState& frameInput) {
    autoShootOnTarget = false;
    if (dead_) {
        setCrosshairColor(crosshairColor);
        return;
    }

    // Sprint aid: pushing the touch stick almost fully forward sprints without the sprint button. Only
    // the touch stick: walking forward on the keys or a pad has its own sprint button.
    if (frameInput.touchMoveY > kSprintAidThreshold) frameInput.sprintHeld = true;

    // Auto shoot: with the switch on, fire is held while the aim rests on a living enemy.
    HeldWeapon* weapon = currentWeapon();
    CameraRig* rig = cameraRig.get();
    if (weapon && rig && prefs().getInt(kAutoShootKey, 0) == 1) {
        const Transform& eye = rig->transform();
        Vec3 direction = normalizedOrZero(weapon->weaponLookDirection);
        if (direction == Vec3(0.0f)) direction = eye.forward();
        const PlayerMotion* m = motion.get();
        const float length = weapon->range + (m ? m->playerHeightMod : 0.0f);
        RaycastHit hit;
        if (length > 0.0f &&
            PhysicsWorld::of(world()).raycast(eye.position(), direction, hit, length, rayMask) &&
            hit.layer() == kEnemyLayer) {
            const EnemyHitBox* box = hit.getComponent<EnemyHitBox>();
            const EnemyHealth* health = box ? box->health.get() : nullptr;
            autoShootOnTarget = health && health->health > 0.0f && !health->dead();
        }
    }
    if (autoShootOnTarget) frameInput.fireHeld = true;
    setCrosshairColor(autoShootOnTarget ? crosshairEnemyColor : crosshairColor);
}

}  // namespace kw
