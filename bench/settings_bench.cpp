// The cost of writing the settings store: Save() of 300 keys of mixed kinds (what a full game's store
// holds, give or take), against its floors measured in the same run: building the file's text, and
// writing those same bytes to one file with a flush to disk (which an atomic save cannot beat).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include "bench_support.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "platform/engine/log.h"
#include "platform/engine/settings_store.h"

namespace kw {
namespace {

namespace fs = std::filesystem;
constexpr int kKeys = 300;

/// A store shaped like the game's: per-weapon counts, prices and unlock strings, and a few switches.
void fill(SettingsStore& store) {
    for (int i = 0; i < kKeys; ++i) {
        const std::string key = "key" + std::to_string(i);
        switch (i % 3) {
            case 0:
                store.setInt(key, i * 37);
                break;
            case 1:
                store.setFloat(key, 500.0f * float(1 << (i % 5)));
                break;
            default:
                store.setString(key, i % 2 ? "unlocked" : "locked");
                break;
        }
    }
}

struct Folder {
    Folder() : path(fs::temp_directory_path() / ("kestrowind-bench-" + std::to_string(::getpid()))) {
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

double g_saveUs = 0, g_rawUs = 0, g_ratio = 0, g_serializeUs = 0;  // medians of the repetitions

/// Save() and the plain write take turns in one loop, so the disk's moods (the machine is shared) fall
/// on both alike and their ratio stays meaningful.
void BM_Save300Keys(benchmark::State& state) {
    Log::setEcho(false);
    Folder folder;
    SettingsStore store(folder.path / "settings.kws");
    fill(store);
    const fs::path raw = folder.path / "raw";
    using Clock = std::chrono::steady_clock;
    double saveUs = 0, rawUs = 0;
    int n = 0;
    for (auto _ : state) {
        store.setInt("key0", ++n);  // a real change each time, as after a purchase
        const auto t0 = Clock::now();
        if (!store.save()) state.SkipWithError("save failed");
        const auto t1 = Clock::now();
        const std::string text = SettingsStore::serialize(store.values());
        const auto t2 = Clock::now();
        const int fd = ::open(raw.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != ssize_t(text.size()) || ::fsync(fd) != 0)
            state.SkipWithError("plain write failed");
        ::close(fd);
        const auto t3 = Clock::now();
        saveUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
        rawUs += std::chrono::duration<double, std::micro>(t3 - t2).count();
    }
    const double iterations = double(state.iterations());
    state.counters["save_us"] = saveUs / iterations;
    state.counters["plain_write_us"] = rawUs / iterations;
    state.counters["ratio_to_plain_write"] = saveUs / rawUs;
    state.counters["bytes"] = double(SettingsStore::serialize(store.values()).size());
}

void BM_Serialize300Keys(benchmark::State& state) {
    SettingsStore store;
    fill(store);
    for (auto _ : state) benchmark::DoNotOptimize(SettingsStore::serialize(store.values()));
}

/// Keeps the medians so the summary can put them side by side.

BENCHMARK(BM_Save300Keys)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Serialize300Keys)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace kw

int main(int argc, char** argv) {
    kw::bench::MedianReporter reporter([](const kw::bench::Run& run) {
        if (kw::bench::named(run, "Save300Keys")) {
            kw::g_saveUs = run.counters.at("save_us");
            kw::g_rawUs = run.counters.at("plain_write_us");
            kw::g_ratio = run.counters.at("ratio_to_plain_write");
        }
        if (kw::bench::named(run, "Serialize300Keys"))
            kw::g_serializeUs = run.GetAdjustedRealTime();  // in the run's unit, microseconds
    });
    if (!kw::bench::runAll(argc, argv, reporter)) return 1;
    if (kw::g_saveUs > 0 && kw::g_rawUs > 0)
        std::printf(
            "\nSave() of 300 keys: %.1f us (median of 5 runs); building the text %.1f us; one plain write + "
            "fsync of the same bytes, in the same loop, %.1f us; Save() / plain write = %.2f\n",
            kw::g_saveUs, kw::g_serializeUs, kw::g_rawUs, kw::g_ratio);
    return 0;
}
