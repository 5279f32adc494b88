// The cost of a shot. One automatic-fire frame of a ray gun (the weapon's per-frame handling, Fire(),
// one pellet ray, the hit and its effects: flash, light, smoke, tracer, impact, bullet mark, casing)
// and one shot of an 8-pellet shotgun, each given as a ratio to the same number of bare Bullet ray
// tests along the same lines in the same scene, measured in the same run. The scene is level-sized:
// a floor and 300 props around the firing line, an enemy 15 units ahead.
//
// Heap allocations are counted with a replaced global operator new: per shot inside the measured
// frames, and per shot over a stretch of steady automatic fire through the whole frame loop.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "combat/weapon.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_clip.h"
#include "platform/enemy_ai/enemy_health.h"
#include "platform/enemy_ai/enemy_hit_box.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/world.h"
#include "platform/graphics/light.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/particle_emitter.h"
#include "platform/kit/aim_pivot.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/effect_pool.h"
#include "platform/kit/impact_effects.h"
#include "platform/kit/input_state.h"
#include "platform/kit/look_control.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_rig.h"
#include "platform/kit/player_status.h"
#include "platform/kit/shell_casing.h"
#include "platform/kit/sight_aim.h"
#include "platform/kit/sway_rig.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

#include "alloc_counter.h"
#include "bench_support.h"

using kw::bench::allocations;

namespace kw {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kProps = 300;
constexpr int kRayGunSlot = 0;
constexpr int kShotgunSlot = 1;
constexpr int kShotgunPellets = 8;
constexpr int kMarkEntry = 0;
constexpr int kCasingEntry = 1;

/// Layer of the shell casings, left out of the weapons' shot mask.
constexpr int kDebrisLayer = 9;

/// Medians in ns; index 1 with casings, 0 without.
struct Medians {
    double rayGunFrame[2] = {}, shotgunShot[2] = {}, bareOne = 0, bareEight = 0;
} g_medians;
double g_allocsPerShot[2] = {-1, -1};  ///< by slot, casings included

/// The player with a ray gun and a shotgun, in a level of props, aiming at an enemy.
struct Scene {
    World world;
    PlayerRig kit;
    WeaponBehavior* weapons[2] = {};
    std::vector<Vec3> bareDirections;  ///< sprayed like the shotgun's pellets
    Vec3 eye{0.0f};

    Scene() {
        Log::setEcho(false);
        {
            World::LifecycleHold hold(world);
            buildLevel();
            EffectPool& pool = world.createObject("Pool").addComponent<EffectPool>();
            pool.entries.push_back(
                {"mark", [](GameObject& o) { o.addComponent<MeshRenderer>().shape = PrimitiveShape::Quad; },
                 32});
            pool.entries.push_back({"casing",
                                    [](GameObject& o) {
                                        // Casings fly on a layer the shots leave out, as in the game.
                                        o.setLayer(kDebrisLayer);
                                        o.addComponent<BoxCollider>().size = Vec3(0.01f, 0.01f, 0.03f);
                                        o.addComponent<RigidBody>().mass = 0.01f;
                                        o.addComponent<ShellCasing>();
                                    },
                                    24});
            kit = buildPlayerRig(world, Vec3(0.0f, 0.9f, 0.0f));
            kit.input->readRig = false;
            // The player stands still and looks ahead: the cost is the weapon's.
            kit.motion->setEnabled(false);
            kit.look->setEnabled(false);
            kit.sway->setEnabled(false);
            kit.motion->grounded = true;
            kit.impacts->pool = &pool;
            kit.impacts->bulletMarkPoolIndex = kMarkEntry;
            kit.status->effectPool = &pool;
            weapons[kRayGunSlot] = &addWeapon(kRayGunSlot, "Rifle", 1, 0.0f);
            weapons[kShotgunSlot] = &addWeapon(kShotgunSlot, "Shotgun", kShotgunPellets, 0.03f);
        }
        world.stepSeconds(2.5f, kDt);
        Random random(11);
        for (int i = 0; i < kShotgunPellets; ++i)
            bareDirections.push_back(
                glm::normalize(Vec3(random.range(-0.03f, 0.03f), random.range(-0.03f, 0.03f), 1.0f)));
        use(kRayGunSlot);
    }

    void buildLevel() {
        Random random(7);
        GameObject& ground = world.createObject("Ground");
        ground.transform().setPosition(Vec3(0.0f, -0.5f, 0.0f));
        ground.addComponent<BoxCollider>().size = Vec3(120.0f, 1.0f, 120.0f);
        for (int i = 0; i < kProps; ++i) {
            GameObject& o = world.createObject("Prop" + std::to_string(i));
            o.setLayer(i % 2);
            float x = random.range(-50.0f, 50.0f);
            if (x > -3.0f && x < 3.0f) x += x < 0.0f ? -6.0f : 6.0f;  // the firing line stays clear
            o.transform().setPosition(Vec3(x, random.range(0.5f, 3.0f), random.range(-50.0f, 50.0f)));
            o.addComponent<BoxCollider>().size =
                Vec3(random.range(0.5f, 3.0f), 1.0f, random.range(0.5f, 3.0f));
        }
        GameObject& enemy = world.createObject("Enemy");
        enemy.setLayer(WeaponBehavior::kCharacterLayer);
        enemy.tag = "Flesh";
        enemy.transform().setPosition(Vec3(0.0f, 1.6f, 15.0f));
        enemy.addComponent<BoxCollider>().size = Vec3(2.0f, 2.0f, 0.5f);
        EnemyHealth& health = enemy.addComponent<EnemyHealth>();
        health.health = 1e30f;
        enemy.addComponent<EnemyHitBox>().health = &health;
    }

    WeaponBehavior& addWeapon(int slot, const std::string& name, int pellets, float spread) {
        GameObject& object = kit.addWeaponSlot(slot, name);
        WeaponBehavior& w = object.addComponent<WeaponBehavior>();
        object.addComponent<Animator>();
        GameObject& mesh = world.createObject(name + "Mesh", &object);
        mesh.addComponent<MeshRenderer>();
        mesh.addComponent<Animator>();
        GameObject& flash = world.createObject(name + "Flash", &mesh);
        flash.transform().setLocalPosition(Vec3(0.0f, 0.0f, 0.6f));
        flash.addComponent<MeshRenderer>().shape = PrimitiveShape::Quad;
        GameObject& light = world.createObject(name + "Light", &mesh);
        light.addComponent<Light>();
        GameObject& smoke = world.createObject(name + "Smoke", &mesh);
        ParticleEmitter& puff = smoke.addComponent<ParticleEmitter>();
        puff.emissionRate = 4.0f;
        GameObject& port = world.createObject(name + "Port", &mesh);
        port.transform().setLocalPosition(Vec3(0.05f, 0.02f, 0.2f));

        w.haveWeapon = true;
        w.weaponNumber = slot;
        w.weaponMesh = &mesh;
        w.muzzleFlash = &flash;
        w.muzzleLightObj = &light;
        w.muzzleSmokeParticles = &puff;
        w.useMuzzleSmoke = true;
        w.useTracers = true;
        w.spawnShell = true;
        w.shellRBPoolIndex = kCasingEntry;
        w.shellEjectPosition = &port;
        w.bulletMask = LayerMask::defaultRaycast().without(kDebrisLayer);
        w.fireSnd = synth::noiseBurst(name + " shot", 0.25f, 0.08f);
        w.projectileCount = pellets;
        w.shotSpread = spread;
        w.bulletsLeft = w.bulletsPerClip = 30;
        w.ammo = 999;
        w.shadeWeapon = true;
        return w;
    }

    void use(int slot) {
        kit.inventory->selectWeapon(slot);
        kit.input->fireHeld = true;
        world.stepSeconds(0.6f, kDt);
        eye = kit.camera->transform().position();
    }

    /// Makes the next fire request a shot: a fresh string of fire with a full magazine.
    static void prime(WeaponBehavior& w) {
        w.lastFireTime = w.nextFireTime = 0.0;
        w.bulletsLeft = w.bulletsPerClip;
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

/// Frames the weapon's own per-frame step fires in. Between two timed shots the world runs, untimed,
/// for as long as the rifle's fire rate, with the trigger let go: sounds, particles and casings come and
/// go as in steady fire instead of piling up in front of the eye.
void shotFrames(benchmark::State& state, int slot) {
    Scene& s = scene();
    s.use(slot);
    WeaponBehavior& w = *s.weapons[slot];
    const bool casings = state.range(0) != 0;
    w.spawnShell = casings;
    uint64_t allocated = 0, shots = 0, n = 0;
    for (auto _ : state) {
        Scene::prime(w);
        const int left = w.bulletsLeft;
        const uint64_t before = allocations();
        w.update();
        allocated += allocations() - before;
        shots += uint64_t(left - w.bulletsLeft);
        ++n;
        state.PauseTiming();
        s.kit.input->fireHeld = false;
        s.world.stepSeconds(0.1f, kDt);
        s.kit.input->fireHeld = true;
        state.ResumeTiming();
    }
    if (shots != n) state.SkipWithError("a frame did not fire");
    const double allocsPerShot = double(allocated) / double(shots ? shots : 1);
    if (casings) g_allocsPerShot[slot] = allocsPerShot;
    state.counters["allocs/shot"] = allocsPerShot;
    w.spawnShell = true;
}

/// Argument: 1 with a casing per shot, 0 without (a casing's body joining the physics world is most of a
/// shot's cost in a scene this size).
void BM_RayGunFireFrame(benchmark::State& state) {
    shotFrames(state, kRayGunSlot);
}
void BM_ShotgunShot(benchmark::State& state) {
    shotFrames(state, kShotgunSlot);
}

/// The floor: Bullet's own closest-hit ray test from the camera along the firing line, `rays` at a time.
void BM_BareBulletRays(benchmark::State& state) {
    Scene& s = scene();
    const int rays = int(state.range(0));
    btDiscreteDynamicsWorld& bullet = PhysicsWorld::of(s.world).bulletWorld();
    const btVector3 from(s.eye.x, s.eye.y, s.eye.z);
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < rays; ++i) {
            const Vec3 end = s.eye + s.bareDirections[size_t(i)] * 100.0f;
            const btVector3 to(end.x, end.y, end.z);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            bullet.rayTest(from, to, cb);
            hits += cb.hasHit();
            benchmark::DoNotOptimize(cb.m_hitPointWorld);
        }
    }
    if (hits == 0) state.SkipWithError("the rays hit nothing");
}

/// Steady automatic fire through the whole frame loop: every allocation of the program counted against
/// the shots fired.
struct SteadyFire {
    uint64_t frames = 0, shots = 0, allocations = 0;
};
SteadyFire steadyFire(int slot) {
    Scene& s = scene();
    s.use(slot);
    WeaponBehavior& w = *s.weapons[slot];
    w.bulletsLeft = w.bulletsPerClip = 100000;
    s.world.stepSeconds(3.0f, kDt);  // warm: pools, voices and routine frames in use
    SteadyFire result;
    const uint64_t before = allocations();
    for (int i = 0; i < 600; ++i) {
        const int left = w.bulletsLeft;
        s.world.step(kDt);
        result.shots += uint64_t(left - w.bulletsLeft);
        ++result.frames;
    }
    result.allocations = allocations() - before;
    w.bulletsLeft = w.bulletsPerClip = 30;
    return result;
}

BENCHMARK(BM_RayGunFireFrame)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kNanosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ShotgunShot)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kNanosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareBulletRays)
    ->Arg(1)
    ->Arg(kShotgunPellets)
    ->Unit(benchmark::kNanosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace kw

int main(int argc, char** argv) {
    kw::bench::MedianReporter reporter([](const kw::bench::Run& run) {
        using kw::g_medians;
        const double ns = run.GetAdjustedRealTime();
        for (int casings : {0, 1}) {
            const std::string arg = "/" + std::to_string(casings) + "/";
            if (kw::bench::named(run, "BM_RayGunFireFrame" + arg)) g_medians.rayGunFrame[casings] = ns;
            if (kw::bench::named(run, "BM_ShotgunShot" + arg)) g_medians.shotgunShot[casings] = ns;
        }
        if (kw::bench::named(run, "BM_BareBulletRays/1/")) g_medians.bareOne = ns;
        if (kw::bench::named(run, "BM_BareBulletRays/8/")) g_medians.bareEight = ns;
    });
    if (!kw::bench::runAll(argc, argv, reporter)) return 1;
    using kw::g_medians;
    if (g_medians.bareOne > 0 && g_medians.bareEight > 0) {
        std::printf("\nBare Bullet ray tests along the firing line: %.0f ns for one, %.0f ns for %d.\n",
                    g_medians.bareOne, g_medians.bareEight, kw::kShotgunPellets);
        for (int casings : {1, 0}) {
            const char* with = casings ? "with its casing" : "without a casing";
            std::printf("Ray gun, one automatic-fire frame %s: %.0f ns, %.1f times one bare ray test.\n",
                        with, g_medians.rayGunFrame[casings],
                        g_medians.rayGunFrame[casings] / g_medians.bareOne);
            std::printf("Shotgun, one shot of %d pellets %s: %.0f ns, %.1f times %d bare ray tests.\n",
                        kw::kShotgunPellets, with, g_medians.shotgunShot[casings],
                        g_medians.shotgunShot[casings] / g_medians.bareEight, kw::kShotgunPellets);
        }
        std::printf("Heap allocations per shot in those frames: ray gun %.2f, shotgun %.2f.\n",
                    kw::g_allocsPerShot[kw::kRayGunSlot], kw::g_allocsPerShot[kw::kShotgunSlot]);
    }
    for (int slot : {kw::kRayGunSlot, kw::kShotgunSlot}) {
        const kw::SteadyFire f = kw::steadyFire(slot);
        std::printf(
            "%s, steady automatic fire through the frame loop: %llu shots in %llu frames, %.2f heap "
            "allocations per shot.\n",
            slot == kw::kRayGunSlot ? "Ray gun" : "Shotgun", (unsigned long long)f.shots,
            (unsigned long long)f.frames, double(f.allocations) / double(f.shots ? f.shots : 1));
    }
    return 0;
}
