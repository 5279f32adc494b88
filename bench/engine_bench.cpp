// Engine costs: the frame loop over many components, routines and delayed calls.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace kw {
namespace {

class Empty : public Component {
  public:
    void update() override {}
};

constexpr int kComponents = 10000;

void BM_FrameStep10kComponents(benchmark::State& state) {
    Log::setEcho(false);
    World world;
    for (int i = 0; i < kComponents; ++i) world.createObject("o").addComponent<Empty>();
    world.step(0.001f);  // start them all
    // The baseline: a plain loop of virtual calls over the same components.
    std::vector<Component*> plain;
    for (const auto& o : world.objects()) plain.push_back(o->components().front().get());

    using Clock = std::chrono::steady_clock;
    double worldNs = 0, plainNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        world.step(0.001f);  // no physics step owed: the frame is the per-frame walk
        auto t1 = Clock::now();
        for (Component* c : plain) {
            benchmark::DoNotOptimize(c);  // keep the compiler from proving the type and dropping the call
            c->update();
        }
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        worldNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["ns_per_component"] = worldNs / n / kComponents;
    state.counters["plain_ns_per_call"] = plainNs / n / kComponents;
    state.counters["ratio_to_plain_loop"] = worldNs / plainNs;
}
BENCHMARK(BM_FrameStep10kComponents)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

class RoutineHost : public Component {
  public:
    Routine OneWait() { co_await NextFrame{}; }
};

// Start a routine (runs to its first wait), then resume it to its end on the next frame.
void BM_RoutineStartAndResume(benchmark::State& state) {
    Log::setEcho(false);
    World world;
    RoutineHost& host = world.createObject("host").addComponent<RoutineHost>();
    constexpr int kBatch = 1000;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) host.startRoutine("r", host.OneWait());
        world.step(0.001f);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["ns_per_routine"] = benchmark::Counter(
        double(state.iterations() * kBatch), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineStartAndResume)->Repetitions(5)->ReportAggregatesOnly(true);

class InvokeHost : public Component {
  public:
    int fired = 0;
    void Fire() { ++fired; }
};

// Schedule a delayed call by name and let it fire on the next frame.
void BM_DelayedCallScheduleAndFire(benchmark::State& state) {
    Log::setEcho(false);
    World world;
    InvokeHost& host = world.createObject("host").addComponent<InvokeHost>();
    constexpr int kBatch = 1000;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) host.invoke(&InvokeHost::Fire, "Fire", 0.0f);
        world.step(0.001f);
    }
    benchmark::DoNotOptimize(host.fired);
    state.counters["ns_per_call"] = benchmark::Counter(
        double(state.iterations() * kBatch), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DelayedCallScheduleAndFire)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace kw

BENCHMARK_MAIN();
