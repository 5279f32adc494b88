/*
 * Builds a small world with a player and one fully wired gun, and drives it frame by frame for the
 * weapon tests. The constructor creates the objects, lets the test change them, then runs the
 * world until the gun is selected and ready. Tests then set input flags through the helpers, which
 * step the world and report the shots seen. The components that would overwrite those flags or
 * move the player are switched off, so a state set by hand lasts until the test changes it.
 */
#include "weapon_rig.h"

#include "combat/action_camera.h"
#include "platform/audio/audio_source.h"
#include "platform/enemy_ai/enemy_health.h"
#include "platform/enemy_ai/enemy_hit_box.h"
#include "platform/graphics/light.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/kit/aim_pivot.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/effect_pool.h"
#include "platform/kit/look_control.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"
#include "platform/kit/sight_aim.h"
#include "platform/kit/sway_rig.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/physics/collider.h"

namespace kw::test {

WeaponRig::WeaponRig(const Configure& configure, uint64_t seed) : world(seed) {
    fireSnd = synth::noiseBurst("shot", 0.3f, 0.1f);
    meleeSnd = synth::noiseBurst("swing", 0.3f, 0.1f, 2);
    reloadSnd = synth::tone("reload", 300.0f, 0.5f);
    reloadLastSnd = synth::tone("reload last", 350.0f, 0.5f);
    noammoSnd = synth::tone("click", 2000.0f, 0.3f);
    readySnd = synth::tone("ready", 500.0f, 0.3f);
    pullSnd = synth::tone("pull", 200.0f, 0.5f);
    {
        // The hold ends with this block, before the first frame is stepped, so the weapon starts
        // with its parts, sounds and test settings in place.
        World::LifecycleHold hold(world);
        kit = buildPlayerRig(world, Vec3(0.0f, 0.9f, 0.0f));
        // Flags set by a test stay as set: nothing reads the controls, moves the body or turns the view.
        kit.input->readRig = false;
        kit.motion->setEnabled(false);
        kit.sight->setEnabled(false);
        kit.look->setEnabled(false);
        kit.sway->setEnabled(false);
        kit.pivot->setEnabled(false);
        kit.cameraRig->setEnabled(false);
        // With the motion component off nothing else sets this, so the player is put on the ground
        // by hand.
        kit.motion->grounded = true;
        cameraAnimator = &kit.camera->addComponent<Animator>();

        weaponObject = &kit.addWeaponSlot(0, "Gun");
        weapon = &weaponObject->addComponent<WeaponBehavior>();
        poseAnimator = &weaponObject->addComponent<Animator>();
        mesh = &world.createObject("GunMesh", weaponObject);
        meshRenderer = &mesh->addComponent<MeshRenderer>();
        weaponAnimator = &mesh->addComponent<Animator>();
        flash = &world.createObject("MuzzleFlash", mesh);
        flash->transform().setLocalPosition(Vec3(0.0f, 0.0f, 0.6f));
        flashRenderer = &flash->addComponent<MeshRenderer>();
        flashRenderer->shape = PrimitiveShape::Quad;
        lightObject = &world.createObject("MuzzleLight", mesh);
        muzzleLight = &lightObject->addComponent<Light>();

        WeaponBehavior& w = *weapon;
        w.haveWeapon = true;
        w.weaponMesh = mesh;
        w.muzzleFlash = flash;
        w.muzzleLightObj = lightObject;
        w.fireSnd = fireSnd;
        w.meleeSnd = meleeSnd;
        w.reloadSnd = reloadSnd;
        w.reloadLastSnd = reloadLastSnd;
        w.noammoSnd = noammoSnd;
        w.readySnd = readySnd;
        w.pullSnd = pullSnd;
        w.bulletsLeft = 30;
        w.useTracers = false;
        w.useMuzzleSmoke = false;
        // Runs after the defaults so that a test's own values win, and after all objects exist so
        // that it can reach them. An empty function leaves the defaults.
        if (configure) configure(*this);
    }
    // The level's first 2 s hold back reloads and the ready move; the first frame of a weapon starts a
    // sprint-recovery pause.
    stepSeconds(2.1f);
    kit.inventory->selectWeapon(0);
    // Weapon time passes here too: a test that sets an empty magazine can find its reload under
    // way when the constructor returns.
    stepSeconds(0.5f);
}

// These static pointers would outlive the world they point into. They are cleared here, before the
// members are destroyed, so the next rig does not start with them.
WeaponRig::~WeaponRig() {
    PlayerStatus::player = nullptr;
    EffectPool::instance = nullptr;
    ActionCameraScript::Instance = nullptr;
}

AudioSource& WeaponRig::source(int index) const {
    return *kit.sources[size_t(index)];
}

// The flag is up for exactly the frames of one step. Nothing reads the controls in this rig, so it
// would otherwise stay set and count as pressed on every later frame.
void WeaponRig::press(bool InputState::*flag, float dt) {
    kit.input->*flag = true;
    step(1, dt);
    kit.input->*flag = false;
}

// A shot is noticed by the change of its start time over a frame, so at most one is recorded per
// frame. Fire is still held on return; call releaseFire to end the press.
std::vector<WeaponRig::Shot> WeaponRig::holdFire(float seconds, float dt) {
    std::vector<Shot> shots;
    kit.input->fireHeld = true;
    // The small allowance absorbs rounding in the summed frame times, so holding for one frame's
    // length steps one frame and not two.
    const double end = world.time().preciseTime() + seconds - 1e-6;
    while (world.time().preciseTime() < end) {
        const float before = weapon->shootStartTime;
        step(1, dt);
        if (weapon->shootStartTime != before)
            shots.push_back({weapon->shootStartTime, weapon->time, weapon->lastFireTime});
    }
    return shots;
}

void WeaponRig::releaseFire() {
    kit.input->fireHeld = false;
}

GameObject& WeaponRig::addBox(const std::string& name, const Vec3& center, const Vec3& size, int layer,
                              const std::string& tag) {
    GameObject& o = world.createObject(name);
    o.setLayer(layer);
    o.tag = tag;
    o.transform().setPosition(center);
    o.addComponent<BoxCollider>().size = size;
    return o;
}

// The hit box and the health sit on the same object and are joined here by pointer. The world owns
// both; the reference returned is for reading the health after a hit.
EnemyHealth& WeaponRig::addEnemy(const Vec3& center, const Vec3& size, float health, const std::string& tag) {
    GameObject& o = addBox("Enemy", center, size, WeaponBehavior::kCharacterLayer, tag);
    EnemyHealth& h = o.addComponent<EnemyHealth>();
    h.health = health;
    o.addComponent<EnemyHitBox>().health = &h;
    return h;
}

}  // namespace kw::test
