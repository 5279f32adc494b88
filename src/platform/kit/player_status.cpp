#include "platform/kit/player_status.h"

#include "platform/engine/clock.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/kit/field_weapon.h"
#include "platform/kit/input_state.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/weapon_inventory.h"

namespace kw {

void PlayerStatus::awake() {
    player = this;
    if (!motion) motion = gameObject().getComponentInParent<PlayerMotion>();
    if (!motion) motion = gameObject().getComponentInChildren<PlayerMotion>(true);
    if (!inventory) inventory = gameObject().getComponentInChildren<WeaponInventory>(true);
    linkKit();
}

void PlayerStatus::start() {
    afterStart.invoke(*this);
}

void PlayerStatus::onDestroy() {
    // Leaving slow motion behind would slow the next scene down.
    if (slowMotion_ && world().time().timeScale() > 0.0f) world().clock().setTimeScale(1.0f);
}

void PlayerStatus::ApplyDamage(float damage, Transform* /*attacker*/, bool /*isMeleeAttack*/) {
    if (dead_) return;
    hitPoints -= damage;
    damaged.invoke(*this);
    if (hitPoints <= 0.0f) Die();
}

void PlayerStatus::TakeEnemyDamage(float amount, const Vec3& /*attackerPosition*/) {
    ApplyDamage(amount);
}

void PlayerStatus::Die() {
    dead_ = true;
    if (PlayerMotion* m = motion.get()) m->stopMoving();
    died.invoke(*this);
}

void PlayerStatus::restoreLife(float points) {
    hitPoints = points;
    dead_ = false;
    if (PlayerMotion* m = motion.get()) m->resumeMoving();
}

void PlayerStatus::onTriggerEnter(Collider& other) {
    triggerEntered.invoke(*this, other);
}
void PlayerStatus::onTriggerExit(Collider& other) {
    triggerExited.invoke(*this, other);
}

void PlayerStatus::PickUpGun() {
    FieldWeapon* pickup = usableFieldWeapon.get();
    if (!pickup) return;
    // Still remembered: a pick-up that stays in the level is forgotten only when the player walks out.
    pickup->PickUpItem(*this);
    pickedUpGun.invoke(*this);
}

void PlayerStatus::startSlowMotion(float realSeconds) {
    slowMotion_ = true;
    easingOut_ = false;
    const float length = realSeconds > 0.0f ? realSeconds : slowMotionLength;
    slowMotionEnd_ = length > 0.0f ? world().time().preciseRealTime() + length : -1.0;
}

void PlayerStatus::endSlowMotion() {
    if (!slowMotion_) return;
    easingOut_ = true;
}

void PlayerStatus::update() {
    // The aids run when the frame's input is taken in; make sure that happens even when nothing else
    // of the player reads the input first.
    if (InputState* in = input.get()) in->refresh();
    updateHitMarker();
    updateBackstab();
    updateSlowMotion();
}

void PlayerStatus::updateSlowMotion() {
    if (!slowMotion_) return;
    GameClock& clock = world().clock();
    // A frozen clock belongs to pause and the result panels: slow motion waits until it runs again.
    if (clock.timeScale() <= 0.0f) return;
    if (!easingOut_ && slowMotionEnd_ >= 0.0 && clock.preciseRealTime() >= slowMotionEnd_) easingOut_ = true;
    const float step = slowMotionEaseRate * clock.unscaledDeltaTime();
    if (easingOut_) {
        const float next = moveTowards(clock.timeScale(), 1.0f, step);
        clock.setTimeScale(next);
        if (next >= 1.0f) slowMotion_ = easingOut_ = false;
    } else {
        clock.setTimeScale(moveTowards(clock.timeScale(), clamp(slowMotionSpeed, 0.01f, 1.0f), step));
    }
}

}  // namespace kw
