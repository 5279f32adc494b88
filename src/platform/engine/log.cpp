/*
 * Sends log lines to memory, to stderr and to an optional file, all through Log::write. One shared
 * LogState holds the kept lines, the outputs and the keys that errorOnce has already reported.
 */
#include "platform/engine/log.h"

#include <cstdio>
#include <set>

namespace kw {
namespace {

constexpr size_t kKeptLines = 4096;

struct LogState {
    std::vector<Log::Line> lines;
    // The transparent std::less<> lets find take a string_view without building a string.
    std::set<std::string, std::less<>> onceKeys;
    std::filesystem::path path;
    std::FILE* file = nullptr;
    bool echo = true;

    ~LogState() {
        if (file) std::fclose(file);
    }
};

// Built on first use, so logging also works from other static initialisers.
LogState& state() {
    static LogState s;
    return s;
}

const char* prefix(Log::Level level) {
    switch (level) {
        case Log::Level::Info:
            return "";
        case Log::Level::Warning:
            return "warning: ";
        case Log::Level::Error:
            return "error: ";
    }
    return "";
}

}  // namespace

void Log::info(std::string_view text) {
    write(Level::Info, text);
}
void Log::warning(std::string_view text) {
    write(Level::Warning, text);
}
void Log::error(std::string_view text) {
    write(Level::Error, text);
}

void Log::write(Level level, std::string_view text) {
    LogState& s = state();
    // Drops the oldest quarter at once so that trimming is rare: at 4096 lines, 1024 go, and the
    // new line makes 3073.
    if (s.lines.size() >= kKeptLines) s.lines.erase(s.lines.begin(), s.lines.begin() + kKeptLines / 4);
    s.lines.push_back({level, std::string(text)});
    const char* p = prefix(level);
    if (s.echo) std::fprintf(stderr, "[kestrowind] %s%.*s\n", p, int(text.size()), text.data());
    if (s.file) {
        std::fprintf(s.file, "%s%.*s\n", p, int(text.size()), text.data());
        // Flushing after every line keeps the last message on disk even if the program aborts
        // right after logging it.
        std::fflush(s.file);
    }
}

// The key alone decides, so a second text under a known key is dropped until clear() forgets the
// keys.
void Log::errorOnce(std::string_view key, std::string_view text) {
    LogState& s = state();
    if (s.onceKeys.find(key) != s.onceKeys.end()) return;
    s.onceKeys.emplace(key);
    error(text);
}

bool Log::setFile(const std::filesystem::path& path) {
    LogState& s = state();
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.path.clear();
    // An empty path turns file logging off and counts as success.
    if (path.empty()) return true;
    std::error_code ec;
    // A failure here is left for fopen to reveal.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    s.file = std::fopen(path.c_str(), "a");
    if (!s.file) {
        error("cannot open the log file " + path.string());
        return false;
    }
    s.path = path;
    return true;
}

const std::filesystem::path& Log::file() {
    return state().path;
}
void Log::setEcho(bool echo) {
    state().echo = echo;
}
const std::vector<Log::Line>& Log::lines() {
    return state().lines;
}

bool Log::contains(std::string_view fragment) {
    for (const Line& l : state().lines)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

// Matches the whole stored text, which has no level prefix, and sees just the lines still kept.
int Log::count(std::string_view text) {
    int n = 0;
    for (const Line& l : state().lines) n += l.text == text ? 1 : 0;
    return n;
}

void Log::clear() {
    state().lines.clear();
    state().onceKeys.clear();
}

}  // namespace kw
