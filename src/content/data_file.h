#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/engine/math.h"

namespace kw {

/// The folder the game's data files are read from: `data/` of the source tree unless
/// `$KESTROWIND_CONTENT_DIR` names another (or a test sets one).
std::filesystem::path contentFolder();
void setContentFolder(const std::filesystem::path& folder);  ///< empty: back to the default

class DataField;

/// One of the game's data files, read and parsed once. Every problem is written to the log with the
/// file's name and the field's path ("compound_level.json: levels[0].enemies[2].position: expected 3
/// numbers"), and the field then reads as its default: a broken file costs what it breaks, never the
/// rest of the level. A file that cannot be read or parsed reads as empty.
class DataFile {
  public:
    explicit DataFile(const std::filesystem::path& file);

    /// The file was read and parsed.
    bool parsed() const { return parsed_; }
    /// Problems reported so far.
    int problems() const { return problems_; }
    /// The name used in messages.
    const std::string& name() const { return name_; }
    DataField root();

    /// Reports a problem at `path`.
    void report(std::string_view path, std::string_view what);

  private:
    std::string name_;
    nlohmann::json json_;
    bool parsed_ = false;
    int problems_ = 0;
};

/// A place in a data file: a value (maybe absent) and its path for messages. Reads of an absent field
/// give the default quietly, unless the read says the field is required; reads of a field of the wrong
/// kind give the default and are reported.
class DataField {
  public:
    DataField(DataFile& file, const nlohmann::json* value, std::string path)
        : file_(&file), value_(value), path_(std::move(path)) {}

    bool present() const { return value_ && !value_->is_null(); }
    const std::string& path() const { return path_; }
    DataFile& file() const { return *file_; }

    /// A member of an object (absent when this is absent; reported when this is not an object).
    DataField operator[](std::string_view key) const;
    /// The length of a list (0 when absent; reported when this is not a list).
    size_t size() const;
    DataField at(size_t index) const;

    enum class Need { Optional, Required };
    float number(float fallback, Need need = Need::Optional) const;
    int integer(int fallback, Need need = Need::Optional) const;
    bool flag(bool fallback) const;
    std::string text(std::string_view fallback, Need need = Need::Optional) const;
    /// Three numbers [x, y, z].
    Vec3 vec3(const Vec3& fallback, Need need = Need::Optional) const;
    /// [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb".
    Color color(const Color& fallback) const;

    /// Reports a problem with this field.
    void report(std::string_view what) const { file_->report(path_, what); }

  private:
    bool missing(Need need) const;

    DataFile* file_;
    const nlohmann::json* value_;
    std::string path_;
};

}  // namespace kw
