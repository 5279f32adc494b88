// A process that is killed while it saves must never cost the player a save that completed. A child
// saves in a loop and is killed at random moments; after each kill the parent loads the store and checks
// that it holds exactly one completed save, and no older one than the child last reported.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "platform/engine/log.h"
#include "platform/engine/settings_store.h"
#include "support/test_world.h"

namespace kw {
namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, SettingsStore::Value, std::less<>>;

constexpr int kKills = 250;
constexpr int32_t kReady = -1;  ///< the child's first report: loaded, saves begin

float fromBits(uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

/// Everything save number `g` writes. Sizes change from save to save (up to about 200 KB), so kills
/// land in writes of many lengths; "odd" exists only in odd saves, so a deleted key coming back shows.
Values contentsOf(int32_t g) {
    Values v;
    v["generation"] = g;
    for (int k = 0; k < 20; ++k)
        v["i" + std::to_string(k)] = int32_t(uint32_t(g) * 2654435761u + uint32_t(k));
    for (int k = 0; k < 10; ++k)
        v["f" + std::to_string(k)] = fromBits(uint32_t(g) * 40503u + uint32_t(k) * 977u);
    for (int k = 0; k < 10; ++k)
        v["s" + std::to_string(k)] =
            std::string(size_t((g * 7 + k * 13) % 3000), char('a' + k)) + "\nsave " + std::to_string(g);
    v["big"] = std::string(size_t(g % 4) * 65536, char('0' + g % 10));
    if (g % 2 == 1) v["odd"] = std::string("only in odd saves");
    return v;
}

bool sameValues(const Values& a, const Values& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a) {
        auto it = b.find(key);
        if (it == b.end() || it->second.index() != value.index()) return false;
        if (const float* f = std::get_if<float>(&value)) {
            if (std::memcmp(f, &std::get<float>(it->second), sizeof(float)) != 0) return false;
        } else if (value != it->second) {
            return false;
        }
    }
    return true;
}

/// The child: continues from whatever save is on disk, saving the next one again and again, and
/// reports each completed save's number through `report`.
[[noreturn]] void saveForever(const fs::path& file, int report) {
    SettingsStore store(file);
    int32_t g = store.getInt("generation", 0);
    const int32_t ready = kReady;
    if (::write(report, &ready, sizeof ready) != sizeof ready) ::_exit(3);
    for (;;) {
        ++g;
        const Values next = contentsOf(g);
        if (!next.count("odd")) store.deleteKey("odd");
        for (const auto& [key, value] : next) {
            if (const int32_t* i = std::get_if<int32_t>(&value)) store.setInt(key, *i);
            if (const float* f = std::get_if<float>(&value)) store.setFloat(key, *f);
            if (const std::string* s = std::get_if<std::string>(&value)) store.setString(key, *s);
        }
        if (!store.save()) ::_exit(2);
        if (::write(report, &g, sizeof g) != sizeof g) ::_exit(3);
    }
}

TEST(SettingsCrashTest, KilledWhileSavingNeverLosesACompletedSave) {
    Log::setEcho(false);
    test::TempDir dir;
    const fs::path file = dir / "settings.kws";
    std::mt19937 rng(20240611);

    int32_t onDisk = 0;  // the save the last check found
    int64_t completedSaves = 0;
    int unreportedButDone = 0;  // kills that came after a save's rename but before its report
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            saveForever(file, fds[1]);
        }
        ::close(fds[1]);

        // Mostly somewhere in a run of saves: after the child has completed a save or a few (read from
        // the pipe, so a slow or loaded machine only slows the test down), plus a random part of a save;
        // sometimes while it still loads.
        int32_t reported = onDisk, g = 0;
        const bool whileLoading = rng() % 5 == 0;
        if (!whileLoading) {
            ASSERT_EQ(::read(fds[0], &g, sizeof g), ssize_t(sizeof g));
            ASSERT_EQ(g, kReady);
            for (uint32_t wait = rng() % 3 + 1; wait > 0; --wait) {
                ASSERT_EQ(::read(fds[0], &g, sizeof g), ssize_t(sizeof g));
                reported = g;
                ++completedSaves;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(whileLoading ? rng() % 3000 : rng() % 4000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);

        while (::read(fds[0], &g, sizeof g) == sizeof g) {
            if (g == kReady) continue;
            reported = g;
            ++completedSaves;
        }
        ::close(fds[0]);

        Log::clear();
        SettingsStore store;
        ASSERT_TRUE(store.open(file)) << "a kill left a damaged store:\n" << test::logText();
        const int32_t found = store.getInt("generation", 0);
        // The save in flight may have landed before the kill; nothing older than the last report may.
        ASSERT_GE(found, reported) << "a completed save was lost";
        ASSERT_LE(found, reported + 1) << "the store holds a save that never happened";
        // Generation 0: no save has completed yet, so the store is still empty.
        ASSERT_TRUE(sameValues(found == 0 ? Values{} : contentsOf(found), store.values()))
            << "the store mixes saves (generation " << found << ")";
        unreportedButDone += found == reported + 1;
        onDisk = found;
    }
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
    std::printf("%d kills, %lld completed saves, %d kills between a save's rename and its report\n", kKills,
                (long long)completedSaves, unreportedButDone);
}

}  // namespace
}  // namespace kw
