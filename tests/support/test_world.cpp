/*
 * Gives tests a temporary folder of their own and a world that starts with an empty log and a
 * chosen seed.
 */
#include "test_world.h"

#include <unistd.h>

#include <atomic>
#include <random>

namespace kw::test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The process id separates test programs running at once; the counter separates folders within
    // one.
    path_ = std::filesystem::temp_directory_path() /
            ("kestrowind-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code overload reports file errors without throwing, since an exception leaving a
    // destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

namespace {
WorldOptions testOptions(uint64_t seed, std::filesystem::path dataFolder) {
    Log::setEcho(std::getenv("KW_TEST_LOG") != nullptr);
    Log::clear();
    WorldOptions o;
    o.seed = seed;
    o.dataFolder = std::move(dataFolder);
    return o;
}
}  // namespace

TestWorld::TestWorld(uint64_t seed, std::filesystem::path dataFolder)
    : World(testOptions(seed, std::move(dataFolder))) {}

std::string logText() {
    std::string out;
    for (const auto& l : Log::lines()) out += l.text + "\n";
    return out;
}

}  // namespace kw::test
