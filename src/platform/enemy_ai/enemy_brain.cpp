#include "platform/enemy_ai/enemy_brain.h"

#include <algorithm>
#include <cmath>

#include "platform/enemy_ai/enemy_weapon.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_world.h"

namespace kw {

namespace {

/// Heading of a direction on the ground, degrees: 0 along +z, positive turning right.
float yawOf(const Vec3& direction) {
    return std::atan2(direction.x, direction.z) * kRad2Deg;
}

}  // namespace

void EnemyBrain::awake() {
    created.invoke(*this);
    if (!weapon) weapon = gameObject().getComponentInChildren<EnemyWeapon>(true);
}

void EnemyBrain::start() {
    postYaw_ = transform().eulerAngles().y;
    sweepPhase_ = random().range(0.0f, std::max(guardSweepPeriod, 0.0f));
    // Spread the looks of a squad over the interval, so they do not all cast in the same frame.
    nextLook_ = time().time() + random().range(0.0f, std::max(sightInterval, 0.0f));
}

GameObject* EnemyBrain::currentTarget() const {
    if (stoodDown_) return nullptr;
    if (GameObject* t = target.get()) return t;
    if (targetTag.empty()) return nullptr;
    // Searched for only while none is known: the scene is walked once, not at every look.
    if (GameObject* known = found_.get(); known && known->activeInHierarchy() && known->compareTag(targetTag))
        return known;
    found_ = world().findWithTag(targetTag);
    return found_.get();
}

Vec3 EnemyBrain::eyePosition() const {
    return transform().position() + Vec3(0.0f, eyeHeight, 0.0f);
}

Vec3 EnemyBrain::aimPoint(const GameObject& t) const {
    return t.transform().position() + Vec3(0.0f, targetAimHeight, 0.0f);
}

bool EnemyBrain::canSee(const GameObject& t) {
    if (!t.activeInHierarchy()) return false;
    const Vec3 eye = eyePosition();
    const Vec3 toTarget = aimPoint(t) - eye;
    const float distance = glm::length(toTarget);
    if (!(distance <= sightRange)) return false;  // also a position that is not a number
    if (distance < 1e-4f) return true;
    if (state_ == State::Guard) {
        const Vec3 flat(toTarget.x, 0.0f, toTarget.z);
        if (glm::length(flat) > 1e-4f &&
            std::fabs(deltaAngle(transform().eulerAngles().y, yawOf(flat))) > fieldOfView * 0.5f)
            return false;
    }
    // The first thing along the ray that is not this enemy itself decides.
    PhysicsWorld::of(world()).raycastAll(eye, toTarget, hits_, distance, sightMask, QueryTriggers::Ignore);
    for (const RaycastHit& hit : hits_) {
        const Transform* struck = hit.transform();
        if (!struck || struck->isChildOf(transform())) continue;
        return struck->isChildOf(t.transform());
    }
    return true;  // nothing in the way (a target without a body)
}

void EnemyBrain::look() {
    GameObject* t = currentTarget();
    sees_ = t && canSee(*t);
    if (sees_) {
        lastSeen_ = aimPoint(*t);
        lostAt_ = time().time();
    }
}

void EnemyBrain::setState(State s, float now) {
    if (s == state_) return;
    state_ = s;
    if (s == State::Alert) spottedAt_ = sees_ ? now : -1.0f;
    if (s == State::Guard) spottedAt_ = -1.0f;
}

void EnemyBrain::alertTowards(const Vec3& position) {
    if (aiKilled_ || stoodDown_) return;
    lastSeen_ = position;
    const float now = time().time();
    lostAt_ = now;
    if (state_ == State::Guard || state_ == State::Search) setState(State::Alert, now);
}

void EnemyBrain::standDown() {
    stoodDown_ = true;
    sees_ = false;
    setState(State::Guard, time().time());
}

void EnemyBrain::resume() {
    stoodDown_ = false;
}

void EnemyBrain::update() {
    if (aiKilled_) return;
    const float now = time().time();
    const float dt = time().deltaTime();
    if (dt <= 0.0f) return;
    if (now >= nextLook_) {
        nextLook_ = now + sightInterval;
        look();
    }
    EnemyWeapon* gun = weapon.get();
    switch (state_) {
        case State::Guard:
            if (sees_) {
                setState(State::Alert, now);
                break;
            }
            guard(now, dt);
            break;
        case State::Alert:
            turnTowards(lastSeen_, dt);
            if (sees_ && spottedAt_ < 0.0f) spottedAt_ = now;
            if (sees_ && now - spottedAt_ >= reactionTime)
                setState(State::Attack, now);
            else if (!sees_ && now - lostAt_ > searchTime)
                setState(State::Guard, now);
            break;
        case State::Attack:
            if (!sees_) {
                setState(State::Search, now);
                break;
            }
            if (turnTowards(lastSeen_, dt) && gun) gun->Fire(lastSeen_);
            break;
        case State::Search:
            turnTowards(lastSeen_, dt);
            // Back in sight: it knows where to look, so it takes up the fight at once.
            if (sees_)
                setState(State::Attack, now);
            else if (now - lostAt_ > searchTime)
                setState(State::Guard, now);
            break;
    }
}

void EnemyBrain::guard(float now, float dt) {
    float yaw = postYaw_;
    if (guardSweepPeriod > 0.0f)
        yaw += guardSweep * std::sin(2.0f * kPi * (now + sweepPhase_) / guardSweepPeriod);
    // Looking about is unhurried; turning to a threat is not.
    turnToYaw(yaw, turnSpeed * 0.25f * dt);
}

void EnemyBrain::turnToYaw(float yaw, float maxDegrees) {
    const float current = transform().eulerAngles().y;
    transform().setRotation(euler(0.0f, moveTowardsAngle(current, yaw, maxDegrees), 0.0f));
}

bool EnemyBrain::turnTowards(const Vec3& point, float dt) {
    const Vec3 to = point - transform().position();
    const Vec3 flat(to.x, 0.0f, to.z);
    if (glm::length(flat) < 1e-4f) return true;
    const float wanted = yawOf(flat);
    turnToYaw(wanted, turnSpeed * dt);
    return std::fabs(deltaAngle(transform().eulerAngles().y, wanted)) <= aimTolerance;
}

void EnemyBrain::KillAI() {
    aiKilled_ = true;
    onceClose = false;
    sees_ = false;
}

}  // namespace kw
