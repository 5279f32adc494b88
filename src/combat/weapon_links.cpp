// Small helpers shared by the weapon's rules: clocks, the camera, sounds and the platform services.

#include <string>

#include "combat/weapon.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/clock.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/effect_pool.h"
#include "platform/kit/player_status.h"
#include "platform/kit/sight_aim.h"
#include "platform/physics/physics_world.h"

namespace kw {

const GameClock& WeaponBehavior::clock() const {
    return world().time();
}

float WeaponBehavior::now() const {
    return world().time().time();
}

Transform& WeaponBehavior::cam() const {
    return cameraRig->transform();
}

bool WeaponBehavior::thirdPerson() const {
    return cameraRig->thirdPerson;
}

bool WeaponBehavior::zoomed() const {
    return playerStatus->zoomed;
}

bool WeaponBehavior::reloading() const {
    return sight->reloading;
}

// Puts the shell-by-shell reload back to its starting state: all three reload times hold the same
// fixed early value, and no rounds count as loaded.
void WeaponBehavior::forgetShellProgress() {
    reloadStartTime = -16.0f;
    reloadEndTime = -16.0f;
    reloadLastStartTime = -16.0f;
    bulletsReloaded = 0;
}

// Moves rounds from the reserve to the magazine. With 3 in reserve and 5 asked for, the 3 go in,
// the reserve ends at 0 and the result is false; with exactly 5 in reserve the result is true,
// though the reserve is empty as well. The magazine size is not checked here, so the caller must
// ask for no more than fits.
bool WeaponBehavior::loadFromReserve(int rounds) {
    if (ammo < rounds) {
        bulletsLeft += ammo;
        ammo = 0;
        return false;
    }
    ammo -= rounds;
    bulletsLeft += rounds;
    return true;
}

void WeaponBehavior::playOther(const AudioClipPtr& clip) {
    if (clip) otherfx->playOneShot(clip, 1.0f);
}

AudioMixer& WeaponBehavior::mixer() const {
    return world().system<AudioMixer>();
}

PhysicsWorld& WeaponBehavior::physics() const {
    return PhysicsWorld::of(world());
}

EffectPool& WeaponBehavior::effectPool() const {
    // The player's own pool wins over the scene-wide one. checkPoolIndices looks in the same
    // order, so the indices it checks at set-up belong to the pool used here.
    if (EffectPool* pool = playerStatus->effectPool.get()) return *pool;
    if (EffectPool* pool = EffectPool::instance.get()) return *pool;
    configError(describeField("projectilePoolIndex") + ": the scene has no effect pool to spawn from");
}

float WeaponBehavior::growthDivisor(float value, const char* field) const {
    // Zero, negative values and NaN all fail this test and become 1, so the result can be divided
    // by. The log key joins field and object name, so weapons of the same name share one message
    // per field.
    if (value > 0.0f) return value;
    Log::errorOnce(std::string("WeaponBehavior.") + field + "/" + gameObject().name,
                   describeField(field) + " must be above 0; 1 is used");
    return 1.0f;
}

void WeaponBehavior::onDisable() {
    barrelSmokeActive = false;
}

}  // namespace kw
