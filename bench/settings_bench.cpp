// The cost of writing the settings store: Save() of 300 keys of mixed kinds (what a full game's store
// holds, give or take), against its two floors measured in the same run: building the file's text, and
// writing those same bytes to one file with a flush to disk (which an atomic save cannot beat).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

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

double g_saveUs = 0, g_serializeUs = 0, g_rawUs = 0;  // medians, microseconds

void BM_Save300Keys(benchmark::State& state) {
    Log::setEcho(false);
    Folder folder;
    SettingsStore store(folder.path / "settings.kws");
    fill(store);
    int n = 0;
    for (auto _ : state) {
        store.setInt("key0", ++n);  // a real change each time, as after a purchase
        if (!store.save()) state.SkipWithError("save failed");
    }
    state.counters["bytes"] = double(SettingsStore::serialize(store.values()).size());
}

void BM_Serialize300Keys(benchmark::State& state) {
    SettingsStore store;
    fill(store);
    for (auto _ : state) benchmark::DoNotOptimize(SettingsStore::serialize(store.values()));
}

void BM_RawWriteAndFlushSameBytes(benchmark::State& state) {
    Folder folder;
    SettingsStore store;
    fill(store);
    const std::string text = SettingsStore::serialize(store.values());
    const fs::path file = folder.path / "raw";
    for (auto _ : state) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != ssize_t(text.size()) || ::fsync(fd) != 0)
            state.SkipWithError("raw write failed");
        ::close(fd);
    }
}

/// Keeps the mean time of each benchmark so the summary can put them side by side.
class Reporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            const double us = run.GetAdjustedRealTime();  // in the run's unit, microseconds
            const std::string name = run.benchmark_name();
            if (name.find("Save300Keys") != std::string::npos) g_saveUs = us;
            if (name.find("Serialize300Keys") != std::string::npos) g_serializeUs = us;
            if (name.find("RawWrite") != std::string::npos) g_rawUs = us;
        }
    }
};

BENCHMARK(BM_Save300Keys)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Serialize300Keys)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawWriteAndFlushSameBytes)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace kw

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    kw::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (kw::g_saveUs > 0 && kw::g_rawUs > 0 && kw::g_serializeUs > 0)
        std::printf(
            "\nSave() of 300 keys: %.1f us (median of 5); building the text %.1f us; "
            "one plain write + fsync of the same bytes %.1f us; Save() / plain write = %.2f\n",
            kw::g_saveUs, kw::g_serializeUs, kw::g_rawUs, kw::g_saveUs / kw::g_rawUs);
    return 0;
}
