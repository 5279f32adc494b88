#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace kw {

/// The persistent key-value store: 32-bit integers, 32-bit floats and strings under case-sensitive keys.
/// Reads name the value returned when the key is absent (or holds another kind of value).
///
/// Writing is atomic and crash-safe: the new contents go to a temporary file that is flushed to disk and
/// renamed over the store, and the previous store is kept as a backup. A damaged or truncated store is
/// reported in the log, kept aside under another name, and the backup (or an empty store) is used.
/// Values round-trip exactly: floats to the bit, strings with any bytes.
class SettingsStore {
  public:
    using Value = std::variant<int32_t, float, std::string>;

    SettingsStore() = default;  ///< in memory only until `open`
    explicit SettingsStore(const std::filesystem::path& file) { open(file); }
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// Loads the store kept in `file` (recovering from the backup if needed); later saves go there.
    /// Returns false when the file or its backup had to be set aside; the store is usable either way.
    bool open(const std::filesystem::path& file);
    const std::filesystem::path& file() const { return file_; }

    int32_t getInt(std::string_view key, int32_t absent = 0) const;
    float getFloat(std::string_view key, float absent = 0.0f) const;
    std::string getString(std::string_view key, std::string_view absent = "") const;
    void setInt(std::string_view key, int32_t value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();
    size_t size() const { return values_.size(); }

    /// Writes now. Returns false (and logs why, once per run of failures) when the write failed; the
    /// values stay in memory, the file on disk keeps its previous contents, and the flush tries again.
    bool save();
    /// True when a change has not reached the disk yet.
    bool dirty() const { return dirty_; }
    /// True from a failed save until the next one that succeeds.
    bool saveFailing() const { return failing_; }
    /// The store flushes by itself soon after a change: the world calls this once a frame with its real
    /// time. A change is written `kFlushDelay` after the first change since the last write (later
    /// changes do not postpone it); a failed write is tried again `kFlushDelay` later.
    void flushIfDue(double realTime);
    static constexpr double kFlushDelay = 1.0;  ///< real seconds between a change and its flush

    /// The file format, for tools and tests.
    static std::string serialize(const std::map<std::string, Value, std::less<>>& values);
    /// Parses `text`; on damage returns false and says why in `error`.
    static bool parse(std::string_view text, std::map<std::string, Value, std::less<>>& out,
                      std::string& error);

    const std::map<std::string, Value, std::less<>>& values() const { return values_; }

  private:
    void changed();
    bool saveFailed(const std::string& why);

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
    bool failing_ = false;
    bool mainTrusted_ = false;  ///< the file under the main name loaded (or was written) cleanly
    double dirtySince_ = -1.0;
    double lastSeenTime_ = 0.0;
};

/// The per-user data folder: `override` when given, else $KESTROWIND_DATA_DIR, else the platform's
/// per-user preference folder. Created if missing.
std::filesystem::path resolveDataFolder(const std::filesystem::path& override = {});

}  // namespace kw
