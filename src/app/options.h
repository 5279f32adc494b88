#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kw {

/// What the command line asked for.
struct AppOptions {
    bool help = false;
    bool version = false;
    bool fullscreen = false;
    int width = 1280, height = 720;
    bool vsync = true;
    std::filesystem::path dataDir;
    uint64_t seed = 1;
    bool headless = false;
    int64_t frames = -1;   ///< stop after this many frames; -1 runs until quit
    float fixedDt = 0.0f;  ///< seconds per frame; 0 measures real frame times
    std::filesystem::path screenshot;
    std::filesystem::path script;
    int scene = -1;  ///< build index to start at; -1 starts at the intro
    std::filesystem::path logFile;
};

/// Reads the flags (argv[0] is the program). On a bad flag or value returns false with a message that
/// names it.
bool parseOptions(int argc, const char* const* argv, AppOptions& out, std::string& error);

/// The text `--help` prints.
std::string usageText();

}  // namespace kw
