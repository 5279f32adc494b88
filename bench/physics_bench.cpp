// The cost of physics queries in a level-sized scene: a floor mesh of 800 triangles and 300 boxes,
// spheres and capsules spread over 100 x 100 units. Closest-hit ray casts through the game's query are
// measured against bare Bullet ray tests on the very same Bullet world in the same run, so later
// benchmarks (a weapon's shot) can be given as a ratio to bare casts. All-hits casts and sphere casts
// (100 units, and a 2.5-unit melee reach) are measured too, and every query counts its heap
// allocations (steady play should make none).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"

#include "alloc_counter.h"
#include "bench_support.h"

using kw::bench::allocations;

namespace kw {
namespace {

constexpr int kColliders = 300;
constexpr int kRays = 1024;
constexpr float kRange = 100.0f;

double g_castNs = 0, g_bareNs = 0;  // medians, nanoseconds per cast

struct Ray {
    Vec3 origin, direction;
};

/// The scene, built once and shared by every benchmark.
struct Scene {
    Scene() {
        Log::setEcho(false);
        Random random(7);
        auto grid = std::make_shared<TriangleMesh>();
        const int n = 20;
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x) {
                grid->vertices.push_back(Vec3(float(x) * 5.0f - 50.0f, 0.0f, float(z) * 5.0f - 50.0f));
                grid->uvs.push_back(Vec2(float(x) / n, float(z) / n));
            }
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                const uint32_t a = uint32_t(z * (n + 1) + x), b = a + 1, c = a + uint32_t(n + 1), d = c + 1;
                grid->indices.insert(grid->indices.end(), {a, c, b, b, c, d});
            }
        world.createObject("Ground").addComponent<MeshCollider>().mesh = grid;
        for (int i = 0; i < kColliders; ++i) {
            GameObject& o = world.createObject("Thing" + std::to_string(i));
            o.setLayer(i % 7 == 0 ? 13 : i % 2);
            o.transform().setPosition(
                Vec3(random.range(-50.0f, 50.0f), random.range(0.5f, 3.0f), random.range(-50.0f, 50.0f)));
            o.transform().setRotation(euler(0, random.range(0.0f, 360.0f), 0));
            switch (i % 3) {
                case 0:
                    o.addComponent<BoxCollider>().size =
                        Vec3(random.range(0.5f, 3.0f), 1.0f, random.range(0.5f, 3.0f));
                    break;
                case 1:
                    o.addComponent<SphereCollider>().radius = random.range(0.3f, 1.0f);
                    break;
                default:
                    o.addComponent<CapsuleCollider>();
                    break;
            }
        }
        for (Ray& r : rays) {
            r.origin = Vec3(random.range(-45.0f, 45.0f), 1.5f, random.range(-45.0f, 45.0f));
            r.direction = glm::normalize(
                Vec3(random.range(-1.0f, 1.0f), random.range(-0.15f, 0.05f), random.range(-1.0f, 1.0f)));
        }
        PhysicsWorld::of(world).syncTransforms();
    }
    World world;
    Ray rays[kRays];
};

Scene& scene() {
    static Scene s;
    return s;
}

void report(benchmark::State& state, uint64_t allocationsBefore, int hits) {
    const double casts = double(state.iterations());
    state.counters["allocs/cast"] = double(allocations() - allocationsBefore) / casts;
    state.counters["hit %"] = 100.0 * double(hits) / casts;
}

void BM_Raycast(benchmark::State& state) {
    Scene& s = scene();
    PhysicsWorld& physics = PhysicsWorld::of(s.world);
    RaycastHit hit;
    int i = 0, hits = 0;
    const uint64_t before = allocations();
    for (auto _ : state) {
        const Ray& r = s.rays[i++ & (kRays - 1)];
        hits += physics.raycast(r.origin, r.direction, hit, kRange, LayerMask::defaultRaycast());
        benchmark::DoNotOptimize(hit.point);
    }
    report(state, before, hits);
}

/// The floor: Bullet's own closest-hit ray test on the same world, no filtering, no hit record.
void BM_BareBulletRayTest(benchmark::State& state) {
    Scene& s = scene();
    btDiscreteDynamicsWorld& bullet = PhysicsWorld::of(s.world).bulletWorld();
    int i = 0, hits = 0;
    const uint64_t before = allocations();
    for (auto _ : state) {
        const Ray& r = s.rays[i++ & (kRays - 1)];
        const btVector3 from(r.origin.x, r.origin.y, r.origin.z);
        const Vec3 end = r.origin + r.direction * kRange;
        const btVector3 to(end.x, end.y, end.z);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        bullet.rayTest(from, to, cb);
        hits += cb.hasHit();
        benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
    report(state, before, hits);
}

void BM_RaycastAll(benchmark::State& state) {
    Scene& s = scene();
    PhysicsWorld& physics = PhysicsWorld::of(s.world);
    std::vector<RaycastHit> found;
    found.reserve(64);
    int i = 0, hits = 0;
    const uint64_t before = allocations();
    for (auto _ : state) {
        const Ray& r = s.rays[i++ & (kRays - 1)];
        hits += physics.raycastAll(r.origin, r.direction, found, kRange) > 0;
        benchmark::DoNotOptimize(found.data());
    }
    report(state, before, hits);
}

/// A cast after something in the scene has moved (the usual case within a frame): the query first takes
/// moved transforms in, which looks at every collider once.
void BM_RaycastAfterAMove(benchmark::State& state) {
    Scene& s = scene();
    PhysicsWorld& physics = PhysicsWorld::of(s.world);
    Transform& mover = s.world.find("Thing1")->transform();
    RaycastHit hit;
    int i = 0, hits = 0;
    const uint64_t before = allocations();
    for (auto _ : state) {
        const Ray& r = s.rays[i++ & (kRays - 1)];
        mover.setPosition(Vec3(float(i & 15), 1.0f, 0.0f));
        hits += physics.raycast(r.origin, r.direction, hit, kRange, LayerMask::defaultRaycast());
        benchmark::DoNotOptimize(hit.point);
    }
    report(state, before, hits);
}

/// Sphere casts: one along the whole range, and a melee swing's reach (a short cast, the kind the firing
/// routine makes for blades and strikes).
void BM_SphereCast(benchmark::State& state, float range) {
    Scene& s = scene();
    PhysicsWorld& physics = PhysicsWorld::of(s.world);
    RaycastHit hit;
    int i = 0, hits = 0;
    const uint64_t before = allocations();
    for (auto _ : state) {
        const Ray& r = s.rays[i++ & (kRays - 1)];
        hits += physics.sphereCast(r.origin, 0.15f, r.direction, hit, range);
        benchmark::DoNotOptimize(hit.point);
    }
    report(state, before, hits);
}

BENCHMARK(BM_Raycast)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareBulletRayTest)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RaycastAfterAMove)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RaycastAll)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_SphereCast, whole_range, kRange)
    ->Unit(benchmark::kNanosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_SphereCast, melee_reach, 2.5f)
    ->Unit(benchmark::kNanosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace kw

int main(int argc, char** argv) {
    kw::bench::MedianReporter reporter([](const kw::bench::Run& run) {
        const double ns = run.GetAdjustedRealTime();
        if (kw::bench::named(run, "BM_Raycast/") || run.benchmark_name() == "BM_Raycast_median")
            kw::g_castNs = ns;
        if (kw::bench::named(run, "BareBulletRayTest")) kw::g_bareNs = ns;
    });
    if (!kw::bench::runAll(argc, argv, reporter)) return 1;
    if (kw::g_castNs > 0 && kw::g_bareNs > 0)
        std::printf(
            "\nClosest-hit ray cast, %d colliders and an 800-triangle floor, %.0f units: %.0f ns through the "
            "game's query, %.0f ns as a bare Bullet ray test on the same world (medians of 5); ratio %.2f.\n",
            kw::kColliders, kw::kRange, kw::g_castNs, kw::g_bareNs, kw::g_castNs / kw::g_bareNs);
    return 0;
}
