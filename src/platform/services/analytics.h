#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/world_system.h"

namespace kw {

class World;

/// Named analytics events, kept on the device: each is appended as one JSON line to `analytics.jsonl`
/// in the data folder (in memory only when the world has no data folder, as in tests):
///
///     {"event":"user_has_started_level2","seq":1,"realTime":3.52,"utc":"2026-12-23T15:32:01Z"}
///
/// `seq` counts the events of this run from 1; `realTime` is seconds since start-up. A file that cannot
/// be written is reported once and the events stay in memory.
class Analytics : public WorldSystem {
  public:
    static constexpr const char* kFileName = "analytics.jsonl";

    explicit Analytics(World& world);

    void logEvent(std::string_view name);
    /// The events of this run, oldest first.
    const std::vector<std::string>& events() const { return events_; }
    /// Where the lines go; empty when they stay in memory.
    const std::filesystem::path& file() const { return file_; }

  private:
    World& world_;
    std::filesystem::path file_;
    std::vector<std::string> events_;
    uint64_t sequence_ = 0;
};

}  // namespace kw
