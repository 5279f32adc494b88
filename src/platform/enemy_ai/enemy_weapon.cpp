/*
 * Turns the brain's repeated requests to fire into timed bursts of ray shots. A request that
 * passes the timing gate casts one ray, which deals damage at the first foreign thing it meets and
 * sets off flash, tracer and sound. The per-frame update only hides flash and tracer again, by off
 * times in game seconds.
 */
#include "platform/enemy_ai/enemy_weapon.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/enemy_ai/enemy_brain.h"
#include "platform/enemy_ai/enemy_target.h"
#include "platform/engine/world.h"
#include "platform/graphics/line_renderer.h"
#include "platform/physics/physics_world.h"

namespace kw {

void EnemyWeapon::awake() {
    EnemyBrain* brain = gameObject().getComponentInParent<EnemyBrain>();
    owner_ = brain ? &brain->transform() : &transform();
    if (!source) source = getComponent<AudioSource>();
    if (GameObject* flash = muzzleFlash.get()) flash->setActive(false);
    if (LineRenderer* line = tracer.get()) line->setEnabled(false);
}

Vec3 EnemyWeapon::muzzlePosition() const {
    const GameObject* m = muzzle.get();
    return m ? m->transform().position() : transform().position();
}

bool EnemyWeapon::Fire(const Vec3& aimPoint) {
    const float now = time().time();
    if (now < nextShot_) return false;
    // With the defaults a burst has 3 to 5 shots; the floor of 1 keeps a new burst from starting
    // empty.
    if (burstLeft_ <= 0) burstLeft_ = std::max(burstShots, 1) + random().range(0, std::max(randomShots, 0));
    shoot(aimPoint);
    --burstLeft_;
    // The count has already dropped, so a burst's last shot gets the long pause.
    nextShot_ = now + (burstLeft_ > 0 ? fireRate : burstPause);
    return true;
}

EnemyTarget* EnemyWeapon::targetOf(GameObject& struck) {
    // Climbs from the struck collider to the root, so hitting a limb finds a target component held
    // by a parent.
    for (Transform* t = &struck.transform(); t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (auto* target = dynamic_cast<EnemyTarget*>(c.get())) return target;
    return nullptr;
}

void EnemyWeapon::shoot(const Vec3& aimPoint) {
    const float now = time().time();
    ++shotsFired;
    lastShotTime = now;
    lastShotHitTarget = false;
    const Vec3 origin = muzzlePosition();
    Vec3 direction = normalizedOrZero(aimPoint - origin);
    // A muzzle exactly on the aim point gives no direction, so the gun's own forward is used.
    if (direction == Vec3(0.0f)) direction = transform().forward();
    // The random offset is at most this long beside a unit direction: 2.5 degrees gives about
    // 0.044.
    const float stray = std::tan(clamp(spread, 0.0f, 45.0f) * kDeg2Rad);
    direction = normalizedOrZero(direction + random().insideUnitSphere() * stray);

    Vec3 end = origin + direction * range;
    PhysicsWorld::of(world()).raycastAll(origin, direction, hits_, range, hitMask, QueryTriggers::Ignore);
    for (const RaycastHit& hit : hits_) {
        Transform* struck = hit.transform();
        // Relies on the hits coming nearest first; the owner's own parts are passed over.
        if (!struck || (owner_ && struck->isChildOf(*owner_))) continue;
        end = hit.point;
        if (EnemyTarget* target = targetOf(struck->gameObject())) {
            lastDamage = random().range(minDamage, maxDamage);
            lastShotHitTarget = true;
            target->TakeEnemyDamage(lastDamage, owner_ ? owner_->position() : transform().position());
        }
        // Listeners should check lastShotHitTarget first, since lastDamage keeps an earlier shot's
        // value when no target was struck.
        shotHit.invoke(*this, hit);
        break;
    }

    if (GameObject* flash = muzzleFlash.get()) {
        flash->setActive(true);
        flash->transform().setLocalEulerAngles(Vec3(0.0f, 0.0f, random().range(0.0f, 360.0f)));
        flashOff_ = now + flashTime;
    }
    if (LineRenderer* line = tracer.get()) {
        line->setSegment(origin, end);
        line->setEnabled(true);
        tracerOff_ = now + tracerTime;
    }
    if (AudioSource* s = source.get(); s && fireSound) s->playOneShot(fireSound, 1.0f);
}

void EnemyWeapon::update() {
    const float now = time().time();
    if (flashOff_ >= 0.0f && now >= flashOff_) {
        flashOff_ = -1.0f;
        if (GameObject* flash = muzzleFlash.get()) flash->setActive(false);
    }
    if (tracerOff_ >= 0.0f && now >= tracerOff_) {
        tracerOff_ = -1.0f;
        if (LineRenderer* line = tracer.get()) line->setEnabled(false);
    }
}

}  // namespace kw
