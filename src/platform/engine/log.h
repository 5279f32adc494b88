#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

/// The engine log: the game's diagnostic lines. Every line goes to stderr and, once a file is set, to the
/// log file in the data folder. The last lines are also kept in memory so tests can read what was written.
class Log {
  public:
    enum class Level { Info, Warning, Error };

    struct Line {
        Level level;
        std::string text;
    };

    static void info(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(Level level, std::string_view text);

    /// Writes an error only the first time `key` is seen, so bad data that is met every frame is reported
    /// once instead of flooding the log.
    static void errorOnce(std::string_view key, std::string_view text);

    /// Appends to this file from now on (the file is created if needed). An empty path closes it.
    static bool setFile(const std::filesystem::path& path);
    static const std::filesystem::path& file();

    /// Mirror lines to stderr (on by default; tests may quieten it).
    static void setEcho(bool echo);

    /// The lines kept in memory (the newest few thousand).
    static const std::vector<Line>& lines();
    /// True when some kept line contains `fragment`.
    static bool contains(std::string_view fragment);
    /// How many kept lines equal `text` exactly.
    static int count(std::string_view text);
    static void clear();
};

}  // namespace kw
