/*
 * Records each event in memory first, then appends it to a file as one line of JSON. The
 * constructor picks the path once; while it is empty, logging stops at the memory copy. The file
 * is reopened for each event, so no stream is shared between calls.
 */
#include "platform/services/analytics.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace kw {

namespace {
std::string utcNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    // The stamp takes 20 characters plus the terminator.
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}
}  // namespace

Analytics::Analytics(World& world) : world_(world) {
    if (!world.dataFolder().empty()) file_ = world.dataFolder() / kFileName;
}

void Analytics::logEvent(std::string_view name) {
    events_.emplace_back(name);
    ++sequence_;
    if (file_.empty()) return;
    nlohmann::json line;
    // The name is whatever the game passed: the JSON writer escapes it, so no name can break a line.
    line["event"] = std::string(name);
    line["seq"] = sequence_;
    line["realTime"] = world_.time().preciseRealTime();
    line["utc"] = utcNow();
    std::string text;
    try {
        // Indent -1 keeps the object on one line; invalid UTF-8 becomes U+FFFD instead of
        // throwing.
        text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception& e) {
        Log::errorOnce("analytics-encode", std::string("analytics: event could not be written: ") + e.what());
        return;
    }
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    if (out) out << text << '\n';
    // Flushing first lets a failed buffered write show in the stream state tested next.
    out.flush();
    if (!out)
        Log::errorOnce("analytics-write",
                       "analytics: cannot write " + file_.string() + "; keeping events in memory");
}

}  // namespace kw
