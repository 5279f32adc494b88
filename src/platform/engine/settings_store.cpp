/*
 * Holds typed key-value pairs in a sorted map and mirrors them to one text file that ends in a
 * checksum. A setter that really alters the map marks the store dirty, and `flushIfDue`, given the
 * current time, later calls `save`, which serializes the map to a temporary file, turns the
 * current file into the backup and renames the new one into place. `open` runs the other way: it
 * reads and parses the main file, falls back to the backup, and renames whatever failed to parse
 * out of the way. `dirty_`, `failing_`, `mainTrusted_` and the two time fields carry the state
 * between these calls.
 */
#include "platform/engine/settings_store.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/engine/log.h"

namespace kw {
namespace {

// File layout (all text but the raw key and string bytes, which are length-prefixed so that any byte,
// line breaks and this format's own syntax included, is data and never structure):
//   KWSETTINGS 1\n
//   <entry count>\n
//   per entry: <kind i|f|s> <key length> <value length>\n<key bytes><value bytes>\n
//   END <crc32 of everything before "END", 8 hex digits>\n
// Integers are decimal; floats are the 8 hex digits of their bits, so they come back to the bit.
constexpr std::string_view kMagic = "KWSETTINGS 1\n";

// Table-driven CRC-32 in its reflected form, with the register starting at all ones and inverted
// at the end; the text "123456789" gives cbf43926. The table is built on the first call and kept.
// Changing the polynomial or either inversion would make existing settings files fail their
// checksum.
uint32_t crc32(std::string_view data) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

/// Writes the 8 lower-case hex digits of `v` to `out`.
void hex8(uint32_t v, char* out) {
    // Fills from the right, since the lowest four bits are the last digit: 0x1A becomes
    // "0000001a". Exactly 8 characters are written, with no terminating zero.
    for (int i = 7; i >= 0; --i, v >>= 4) out[i] = "0123456789abcdef"[v & 0xF];
}

std::string hex8(uint32_t v) {
    char buf[8];
    hex8(v, buf);
    return std::string(buf, 8);
}

// Reads decimal digits at `pos` up to the required `stop` character and leaves `pos` just past it:
// "12 5" with a space as `stop` gives 12 and moves `pos` from 0 to 3. On failure `out` is
// untouched but `pos` may have moved, so the caller has to give up on the text.
bool readNumber(std::string_view text, size_t& pos, char stop, uint64_t& out) {
    uint64_t v = 0;
    size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        v = v * 10 + uint64_t(text[pos] - '0');
        // The cap of 2^40 keeps the multiplication from overflowing, and also lets `parse` add two
        // lengths to a position without wrapping around.
        if (v > (uint64_t(1) << 40)) return false;
        ++pos;
    }
    // Refuses a missing number, a text that ends before the stop character, and a different
    // character after the digits.
    if (pos == start || pos >= text.size() || text[pos] != stop) return false;
    ++pos;
    out = v;
    return true;
}

/// Reads the whole file. On failure says why in `error` (a folder in the way, a read error, no access).
bool readFile(const std::filesystem::path& path, std::string& out, std::string& error) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("it cannot be opened (") + std::strerror(errno) + ")";
        return false;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the call before it delivered data; this is no read error, so
            // the loop tries again.
            if (errno == EINTR) continue;
            // The message is built before `close`, which may change `errno`.
            error = std::string("it cannot be read (") + std::strerror(errno) + ")";
            ::close(fd);
            return false;
        }
        out.append(buffer, size_t(n));
    }
    ::close(fd);
    return true;
}

/// A whole decimal 32-bit integer, exactly as `serialize` writes it: an optional minus and digits.
bool parseInt(std::string_view text, int32_t& out) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // `from_chars` reports a value outside 32 bits, such as 2147483648, through `ec`. The
    // comparison with the end rejects trailing characters, so "12x" fails although its first two
    // characters are a number.
    return ec == std::errc() && end == text.data() + text.size();
}

/// Exactly 8 hex digits: the bits of a float.
bool parseBits(std::string_view text, uint32_t& out) {
    // The fixed length makes a shortened float an error rather than a smaller number. "3f800000"
    // is 1.0; upper-case digits are accepted here too, although `hex8` writes lower case.
    if (text.size() != 8) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    return ec == std::errc() && end == text.data() + text.size();
}

// Loops because `write` may take fewer bytes than offered; the accepted part is dropped from the
// front of the view and the rest offered again. On failure `errno` still holds the reason, which
// `save` reads.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(size_t(n));
    }
    return true;
}

// A rename changes the folder, not the file, so the folder needs its own `fsync` for the new name
// to survive a power loss. This is best effort: failures are ignored, as the new contents are
// already in place. An empty path means a bare file name, hence the current folder.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Appends to the whole file name, extension included: "a/b.txt" with ".bak" becomes "a/b.txt.bak".
// The result stays in the same folder, which the renames in `save` rely on, as a rename cannot
// cross file systems.
std::filesystem::path withSuffix(const std::filesystem::path& file, const std::string& suffix) {
    return file.parent_path() / (file.filename().string() + suffix);
}

/// Moves a damaged file out of the way under a name that says so, keeping it for inspection.
void setAside(const std::filesystem::path& file) {
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::filesystem::path target = withSuffix(file, ".damaged-" + std::to_string(stamp));
    // A second damaged file within the same second gets a counter, so an earlier one is not
    // overwritten: ".damaged-100", then ".damaged-100-1".
    for (int n = 1; std::filesystem::exists(target); ++n)
        target = withSuffix(file, ".damaged-" + std::to_string(stamp) + "-" + std::to_string(n));
    std::error_code ec;
    std::filesystem::rename(file, target, ec);
    if (ec)
        Log::error("could not set the damaged settings file " + file.string() + " aside: " + ec.message());
    else
        Log::error("the damaged settings file was kept as " + target.string());
}

}  // namespace

// Entries come out in key order, so equal maps give equal bytes. The integer 5 under the key "vol"
// becomes the line "i 3 1" followed by the line "vol5"; the float 1.0 under the same key becomes
// "f 3 8" and "vol3f800000".
std::string SettingsStore::serialize(const std::map<std::string, Value, std::less<>>& values) {
    auto appendNumber = [](std::string& out, uint64_t n) {
        char buf[24];
        out.append(buf, size_t(std::to_chars(buf, buf + sizeof buf, n).ptr - buf));
    };
    // The estimate only spares reallocations; a wrong guess costs time, not correctness. The 12
    // covers the longest number text, "-2147483648" with 11 characters.
    size_t estimate = kMagic.size() + 32;
    for (const auto& [key, value] : values) {
        const std::string* s = std::get_if<std::string>(&value);
        estimate += key.size() + (s ? s->size() : 12) + 32;
    }
    std::string out;
    out.reserve(estimate);
    out += kMagic;
    appendNumber(out, values.size());
    out += '\n';
    for (const auto& [key, value] : values) {
        char kind;
        // `text` may point into this buffer, so the buffer has to live until the entry has been
        // appended.
        char number[16];
        std::string_view text;
        if (const int32_t* i = std::get_if<int32_t>(&value)) {
            kind = 'i';
            text = {number, size_t(std::to_chars(number, number + sizeof number, *i).ptr - number)};
        } else if (const float* f = std::get_if<float>(&value)) {
            kind = 'f';
            uint32_t bits;
            // Copying the bits instead of formatting the value keeps negative zero and NaN
            // payloads intact.
            std::memcpy(&bits, f, sizeof bits);
            hex8(bits, number);
            text = {number, 8};
        } else {
            kind = 's';
            text = std::get<std::string>(value);
        }
        out += kind;
        out += ' ';
        appendNumber(out, key.size());
        out += ' ';
        appendNumber(out, text.size());
        out += '\n';
        out += key;
        out += text;
        out += '\n';
    }
    // The sum must be taken before "END " is appended, because `parse` computes it over the text
    // in front of that marker.
    const uint32_t sum = crc32(out);
    out += "END ";
    out += hex8(sum);
    out += '\n';
    return out;
}

// Checks the header, the end marker and the checksum before it reads an entry. Entries go straight
// into `out`, so after a failure it may hold those read so far; `open` clears the map for that
// reason.
bool SettingsStore::parse(std::string_view text, std::map<std::string, Value, std::less<>>& out,
                          std::string& error) {
    out.clear();
    if (text.substr(0, kMagic.size()) != kMagic) {
        error = text.empty() ? "the file is empty" : "the file does not start with the settings header";
        return false;
    }
    // Searches from the back because a key or string value may itself contain "END "; in a
    // complete file the last match is the real marker. From there exactly 13 bytes must follow: 4
    // for the marker, 8 digits and a line break. More means added data, fewer a cut-off file.
    const size_t end = text.rfind("END ");
    if (end != std::string_view::npos && text.size() > end + 4 + 8 + 1) {
        error = "the file has data after its end marker";
        return false;
    }
    if (end == std::string_view::npos || text.size() != end + 4 + 8 + 1 || text.back() != '\n') {
        error = "the file is truncated (no end marker)";
        return false;
    }
    const std::string expected = hex8(crc32(text.substr(0, end)));
    if (text.substr(end + 4, 8) != expected) {
        error = "the file's checksum does not match its contents";
        return false;
    }
    size_t pos = kMagic.size();
    uint64_t count = 0;
    if (!readNumber(text, pos, '\n', count)) {
        error = "the entry count is unreadable";
        return false;
    }
    for (uint64_t n = 0; n < count; ++n) {
        // The kind and its space must both lie before the end marker, which also keeps the two
        // index accesses inside the text.
        if (pos + 2 > end || text[pos + 1] != ' ') {
            error = "entry " + std::to_string(n) + " is unreadable";
            return false;
        }
        const char kind = text[pos];
        pos += 2;
        uint64_t keyLength = 0, valueLength = 0;
        // The order of the tests matters: both lengths must have been read before they are used,
        // and the bounds test must pass before the closing line break is looked up. The extra 1
        // stands for that line break.
        if (!readNumber(text, pos, ' ', keyLength) || !readNumber(text, pos, '\n', valueLength) ||
            pos + keyLength + valueLength + 1 > end || text[pos + keyLength + valueLength] != '\n') {
            error = "entry " + std::to_string(n) + " has bad lengths";
            return false;
        }
        std::string key(text.substr(pos, keyLength));
        std::string_view value = text.substr(pos + keyLength, valueLength);
        pos += keyLength + valueLength + 1;
        // `serialize` writes from a map and cannot produce a repeated key, so a repetition counts
        // as damage instead of letting one value win silently.
        if (out.find(key) != out.end()) {
            error = "the key '" + key + "' appears twice";
            return false;
        }
        if (kind == 'i') {
            int32_t i = 0;
            if (!parseInt(value, i)) {
                error = "the integer of '" + key + "' is unreadable";
                return false;
            }
            out.emplace(std::move(key), i);
        } else if (kind == 'f') {
            uint32_t bits = 0;
            if (!parseBits(value, bits)) {
                error = "the float of '" + key + "' is unreadable";
                return false;
            }
            float f;
            std::memcpy(&f, &bits, sizeof f);
            out.emplace(std::move(key), f);
        } else if (kind == 's') {
            out.emplace(std::move(key), std::string(value));
        } else {
            error = "entry '" + key + "' has an unknown kind";
            return false;
        }
    }
    // Catches an entry count that is too low: with a count of 1 and two entries, `pos` stops at
    // the start of the second.
    if (pos != end) {
        error = "the file has data after its last entry";
        return false;
    }
    return true;
}

// Last chance to write changes that `flushIfDue` has not reached yet. The result is dropped, so a
// failure here is seen only in the log.
SettingsStore::~SettingsStore() {
    if (dirty_) save();
}

bool SettingsStore::open(const std::filesystem::path& file) {
    // Changes made before a re-open belong to the file they were made for.
    if (dirty_) save();
    file_ = file;
    // The state of the previous file is dropped only after its pending changes were saved above.
    // `lastSeenTime_` stays, since the caller's clock runs on across a re-open.
    values_.clear();
    dirty_ = false;
    dirtySince_ = -1.0;
    failing_ = false;
    mainTrusted_ = false;
    bool clean = true;
    const std::filesystem::path backup = withSuffix(file, ".bak");
    std::string text, error;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        if (readFile(file, text, error) && parse(text, values_, error)) {
            mainTrusted_ = true;
            return true;
        }
        Log::error("settings file " + file.string() + " is damaged: " + error);
        setAside(file);
        // A failed `parse` may have left some entries behind; they must not mix with those of the
        // backup.
        values_.clear();
        clean = false;
    }
    if (std::filesystem::exists(backup, ec)) {
        error.clear();
        if (readFile(backup, text, error) && parse(text, values_, error)) {
            Log::warning("settings restored from the backup " + backup.string());
            // Write the recovered values back under the main name. The damaged file must never be
            // rotated into the backup, and `mainTrusted_` is still false, so the good backup stays.
            dirty_ = true;
            dirtySince_ = lastSeenTime_;
            // The result is not needed: after a failure the store stays dirty and `flushIfDue`
            // tries again.
            save();
            // Still false when the main file was damaged, even though the backup supplied the
            // values; true when the main file was merely missing.
            return clean;
        }
        Log::error("settings backup " + backup.string() + " is damaged: " + error +
                   "; starting with an empty store");
        setAside(backup);
        values_.clear();
        return false;
    }
    // With neither file present, as on a first start, nothing is logged and the result is true.
    if (!clean) Log::error("there is no settings backup; starting with an empty store");
    return clean;
}

// Kinds are not converted: a key holding the float 3.0 yields `absent` here. The other getters
// follow the same rule.
int32_t SettingsStore::getInt(std::string_view key, int32_t absent) const {
    auto it = values_.find(key);
    if (it == values_.end()) return absent;
    const int32_t* v = std::get_if<int32_t>(&it->second);
    return v ? *v : absent;
}

float SettingsStore::getFloat(std::string_view key, float absent) const {
    auto it = values_.find(key);
    if (it == values_.end()) return absent;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : absent;
}

std::string SettingsStore::getString(std::string_view key, std::string_view absent) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(absent);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(absent);
}

void SettingsStore::setInt(std::string_view key, int32_t value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // Storing an equal value leaves the store clean, so a caller may set it each frame without
        // causing writes. A value of another kind is replaced, and the key changes its kind.
        if (const int32_t* v = std::get_if<int32_t>(&it->second); v && *v == value) return;
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    changed();
}

void SettingsStore::setFloat(std::string_view key, float value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // Compares bits, not values: a NaN equals itself and does not dirty the store again and
        // again, while 0.0 and -0.0 differ and are written.
        if (const float* v = std::get_if<float>(&it->second); v && std::memcmp(v, &value, sizeof value) == 0)
            return;
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    changed();
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (const std::string* v = std::get_if<std::string>(&it->second); v && *v == value) return;
        // The new string is built before the old one is replaced, so `value` may be a view into
        // the stored string.
        it->second = std::string(value);
    } else {
        values_.emplace(std::string(key), std::string(value));
    }
    changed();
}

bool SettingsStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void SettingsStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    changed();
}

void SettingsStore::deleteAll() {
    if (values_.empty()) return;
    values_.clear();
    changed();
}

void SettingsStore::changed() {
    // Only the first change starts the clock: with changes at 10.0 and 10.6, the write falls due
    // at 11.0. The time is that of the latest `flushIfDue` call, as the setters receive none.
    if (!dirty_) dirtySince_ = lastSeenTime_;
    dirty_ = true;
}

void SettingsStore::flushIfDue(double realTime) {
    // Must come before `save`, because `saveFailed` restarts the delay from this time.
    lastSeenTime_ = realTime;
    if (dirty_ && realTime - dirtySince_ >= kFlushDelay) save();
}

// The order of steps keeps a complete file on disk throughout: write and flush the temporary file,
// keep the old file as the backup, rename the new one over the main name, then flush the folder.
// An error before that last rename leaves the main file as it was.
bool SettingsStore::save() {
    // A store without a file has nowhere to write, so its changes count as saved.
    if (file_.empty()) {
        dirty_ = false;
        return true;
    }
    const std::string text = serialize(values_);
    const std::filesystem::path folder = file_.parent_path();
    const std::filesystem::path temp = withSuffix(file_, ".tmp");
    const std::filesystem::path backup = withSuffix(file_, ".bak");
    const std::filesystem::path backupTemp = withSuffix(file_, ".bak.tmp");
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);

    // The store holds the player's name and age: keep it to the player.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return saveFailed("cannot create " + temp.string() + " (" + std::strerror(errno) + ")");
    // The flush has to precede the rename; otherwise a power loss could leave the main name
    // pointing at contents that never reached the disk.
    bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    // Taken at once, since the `close` below may overwrite `errno`.
    int error = written ? 0 : errno;
    // Some file systems report a failed write only when the file is closed.
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        std::filesystem::remove(temp, ec);
        return saveFailed("cannot write " + temp.string() + " (" + std::strerror(error) + ")");
    }
    // Keep the current file as the backup without ever leaving the main name empty: link it under a
    // temporary name and rename that over the old backup. A main file that failed to load is not
    // worth keeping, and must not replace a good backup.
    if (mainTrusted_ && std::filesystem::exists(file_, ec)) {
        // A leftover from an interrupted save would make the hard link fail, as linking does not
        // overwrite.
        std::filesystem::remove(backupTemp, ec);
        std::filesystem::create_hard_link(file_, backupTemp, ec);
        // Some file systems have no hard links; a plain copy serves the same purpose there.
        if (ec) {
            ec.clear();
            std::filesystem::copy_file(file_, backupTemp, std::filesystem::copy_options::overwrite_existing,
                                       ec);
        }
        if (!ec) std::filesystem::rename(backupTemp, backup, ec);
    }
    // A failure to make the backup does not stop the save; its error is cleared so that only the
    // rename below decides the outcome.
    ec.clear();
    std::filesystem::rename(temp, file_, ec);
    if (ec) {
        // A separate code, so that the cleanup does not overwrite the reason reported from `ec`.
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return saveFailed("cannot replace " + file_.string() + " (" + ec.message() + ")");
    }
    syncFolder(folder);
    dirty_ = false;
    // The main file now holds what was just written, so the next save may turn it into the backup.
    mainTrusted_ = true;
    if (failing_) Log::info("settings saved again to " + file_.string());
    failing_ = false;
    return true;
}

bool SettingsStore::saveFailed(const std::string& why) {
    // One report per run of failures: the flush retries every `kFlushDelay`, and a full disk would
    // otherwise fill the log once a second.
    if (!failing_)
        Log::error("cannot save the settings: " + why + "; they stay in memory and the save is retried");
    failing_ = true;
    dirty_ = true;
    // Restarts the delay, so a save failing at 11.0 is tried again from 12.0 on and not on the
    // next frame.
    dirtySince_ = lastSeenTime_;
    return false;
}

std::filesystem::path resolveDataFolder(const std::filesystem::path& override) {
    std::filesystem::path folder = override;
    // An environment variable that is set but empty counts as not set.
    if (folder.empty())
        if (const char* env = std::getenv("KESTROWIND_DATA_DIR"); env && *env) folder = env;
    if (folder.empty()) {
        // SDL allocates the returned string, so it is copied into `folder` before being freed. A
        // null result leads to the path under the home folder, or under the current one without
        // `HOME`.
        if (char* pref = SDL_GetPrefPath("", "kestrowind")) {
            folder = pref;
            SDL_free(pref);
        } else {
            const char* home = std::getenv("HOME");
            folder = std::filesystem::path(home ? home : ".") / ".local/share/kestrowind";
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A failure is only logged and the path still returned; later saves there then report their
    // own errors.
    if (ec) Log::error("cannot create the data folder " + folder.string() + ": " + ec.message());
    return folder;
}

}  // namespace kw
