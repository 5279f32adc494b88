// The cost of mixing: 64 voices mixed into one stereo buffer of 512 frames (what the sound card asks
// for about every 10.7 ms), against a plain copy loop of 64 ready-made buffers into it, measured in the
// same run. Half
// the voices take the fast path (mono at the mix's rate, pitch 1); the other half are stereo clips at
// another rate and pitch, which the mixer interpolates.
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace kw {
namespace {

constexpr int kVoices = 64;
constexpr int kFrames = 512;

double g_mixNs = 0, g_copyNs = 0;  // medians, nanoseconds per buffer

/// A world with 64 looping voices, as in a fire fight with music, voices and shots all at once.
struct Scene {
    Scene() {
        Log::setEcho(false);
        AudioMixer& mixer = world.system<AudioMixer>();
        (void)mixer;
        auto mono = synth::noiseBurst("shot", 1.0f, 0.3f, 3);
        std::vector<float> st(size_t(44100) * 2);
        for (size_t i = 0; i < st.size(); ++i) st[i] = float((i * 7919) % 2000) / 1000.0f - 1.0f;
        auto stereo = AudioClip::fromSamples("music", 2, 44100, std::move(st));
        for (int i = 0; i < kVoices; ++i) {
            AudioSource& s = world.createObject("Voice" + std::to_string(i)).addComponent<AudioSource>();
            s.clip = i % 2 ? stereo : mono;
            s.loop = true;
            s.volume = 0.2f;
            s.pitch = i % 2 ? 1.06f : 1.0f;
            s.panStereo = float(i % 5) / 5.0f - 0.4f;
            s.play();
        }
    }
    World world;
};

void BM_Mix64Voices(benchmark::State& state) {
    Scene scene;
    AudioMixer& mixer = scene.world.system<AudioMixer>();
    std::vector<float> out(size_t(kFrames) * 2);
    for (auto _ : state) {
        mixer.render(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    if (mixer.activeVoices() != kVoices) state.SkipWithError("voices went missing");
    state.counters["ns/sample"] = benchmark::Counter(
        double(kFrames), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// The floor: the same 64 voices' samples, already at the mix's rate and level, added into the buffer by
/// a plain loop (no gains, no pitch, no loop or end checks).
void BM_PlainCopy(benchmark::State& state) {
    std::vector<std::vector<float>> voices(kVoices, std::vector<float>(size_t(kFrames) * 2, 0.01f));
    std::vector<float> out(size_t(kFrames) * 2);
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0.0f);
        for (const auto& v : voices)
            for (size_t i = 0; i < out.size(); ++i) out[i] += v[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns/sample"] = benchmark::Counter(
        double(kFrames), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Mix64Voices)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace kw

int main(int argc, char** argv) {
    kw::bench::MedianReporter reporter([](const kw::bench::Run& run) {
        const double ns = run.GetAdjustedRealTime();
        if (kw::bench::named(run, "Mix64Voices")) kw::g_mixNs = ns;
        if (kw::bench::named(run, "PlainCopy")) kw::g_copyNs = ns;
    });
    if (!kw::bench::runAll(argc, argv, reporter)) return 1;
    if (kw::g_mixNs > 0 && kw::g_copyNs > 0) {
        const double budgetNs = 1e9 * kw::kFrames / kw::AudioMixer::kSampleRate;
        std::printf(
            "\nMixing %d voices: %.1f ns per output sample (median of 5), %.1f ns per voice and sample; a "
            "plain "
            "copy loop of as many ready buffers: %.1f ns per sample; ratio %.1f. One %d-frame buffer takes "
            "%.1f us of its "
            "%.0f us of playing time (%.2f%%).\n",
            kw::kVoices, kw::g_mixNs / kw::kFrames, kw::g_mixNs / kw::kFrames / kw::kVoices,
            kw::g_copyNs / kw::kFrames, kw::g_mixNs / kw::g_copyNs, kw::kFrames, kw::g_mixNs / 1000.0,
            budgetNs / 1000.0, 100.0 * kw::g_mixNs / budgetNs);
    }
    return 0;
}
