/*
 * Turns a JSON file into checked reads that fall back to a default. DataFile parses in its
 * constructor, and root() gives the first DataField; operator[] and at() step down from there,
 * extending the path used in messages. A typed read tests presence first, then kind, and returns
 * the caller's fallback when a test fails. Problems end up in DataFile::report, which counts and
 * logs them. Fields point into the DataFile and its parsed tree, so the DataFile must outlive them
 * and must not be moved meanwhile.
 */
#include "content/data_file.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/engine/log.h"

#ifndef KW_DATA_DIR
// Used when the build defines no folder. Being relative, it depends on the working directory.
#define KW_DATA_DIR "data"
#endif

namespace kw {

namespace {

// A static inside the function is created at first use, so it is ready even for a call made during
// start-up.
std::filesystem::path& folderOverride() {
    static std::filesystem::path folder;
    return folder;
}

// The phrases are worded to follow "expected ..., found". JSON null ends up as "nothing".
const char* kindOf(const nlohmann::json& v) {
    if (v.is_object()) return "an object";
    if (v.is_array()) return "a list";
    if (v.is_string()) return "a text";
    if (v.is_boolean()) return "true or false";
    if (v.is_number()) return "a number";
    return "nothing";
}

}  // namespace

std::filesystem::path contentFolder() {
    // The order of preference is the folder set in code, then the environment variable, then the
    // build's folder. A variable that is set but empty counts as unset.
    if (!folderOverride().empty()) return folderOverride();
    if (const char* env = std::getenv("KESTROWIND_CONTENT_DIR"); env && *env) return env;
    return KW_DATA_DIR;
}

void setContentFolder(const std::filesystem::path& folder) {
    folderOverride() = folder;
}

// ---------------------------------------------------------------- DataFile

DataFile::DataFile(const std::filesystem::path& file) : name_(file.filename().string()) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // Returning here leaves parsed_ false, so root() is an absent field. Optional reads below
        // it then give their defaults without further messages.
        report("", "cannot be read (" + file.string() + ")");
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        json_ = nlohmann::json::parse(text.str());
        parsed_ = true;
    } catch (const nlohmann::json::parse_error& e) {
        // The library's message names the line and column; its bracketed code is of no use to a reader.
        std::string what = e.what();
        if (const size_t code = what.find("] "); code != std::string::npos) what = what.substr(code + 2);
        report("", "is not valid JSON: " + what);
        json_ = nlohmann::json();
    }
}

DataField DataFile::root() {
    return DataField(*this, parsed_ ? &json_ : nullptr, "");
}

void DataFile::report(std::string_view path, std::string_view what) {
    ++problems_;
    std::string line = name_;
    // With a path the line reads "weapons.json: [2].damage: missing"; without one the text follows
    // the name directly, as in "weapons.json is not valid JSON: ...".
    if (!path.empty()) line += ": " + std::string(path);
    line += path.empty() ? " " : ": ";
    line += what;
    Log::error(line);
}

// ---------------------------------------------------------------- DataField

DataField DataField::operator[](std::string_view key) const {
    // The path grows even below an absent field, so a required read further down can still name
    // the full place.
    const std::string child = path_.empty() ? std::string(key) : path_ + "." + std::string(key);
    if (!present()) return DataField(*file_, nullptr, child);
    if (!value_->is_object()) {
        report(std::string("expected an object, found ") + kindOf(*value_));
        // The wrong kind is reported once, here. The child is absent, so optional reads of it stay
        // quiet.
        return DataField(*file_, nullptr, child);
    }
    const auto it = value_->find(key);
    return DataField(*file_, it == value_->end() ? nullptr : &*it, child);
}

size_t DataField::size() const {
    if (!present()) return 0;
    if (!value_->is_array()) {
        report(std::string("expected a list, found ") + kindOf(*value_));
        return 0;
    }
    return value_->size();
}

DataField DataField::at(size_t index) const {
    const std::string child = path_ + "[" + std::to_string(index) + "]";
    // An index past the end gives an absent field and no message. Reporting a value that is not a
    // list is left to size(), which a loop calls first.
    if (!present() || !value_->is_array() || index >= value_->size())
        return DataField(*file_, nullptr, child);
    return DataField(*file_, &(*value_)[index], child);
}

bool DataField::missing(Need need) const {
    // A JSON null counts as absent, so writing null in the data has the same effect as leaving the
    // field out.
    if (present()) return false;
    if (need == Need::Required) report("missing");
    return true;
}

float DataField::number(float fallback, Need need) const {
    if (missing(need)) return fallback;
    if (!value_->is_number()) {
        report(std::string("expected a number, found ") + kindOf(*value_));
        return fallback;
    }
    const double v = value_->get<double>();
    if (!std::isfinite(v) || std::fabs(v) > 1e9) {
        report("the number is out of range");
        return fallback;
    }
    return float(v);
}

int DataField::integer(int fallback, Need need) const {
    if (missing(need)) return fallback;
    // The library stores 3.0 as a floating-point number, so it is refused as a fraction, while 3
    // is accepted.
    if (!value_->is_number_integer()) {
        report(std::string("expected a whole number, found ") +
               (value_->is_number() ? "a fraction" : kindOf(*value_)));
        return fallback;
    }
    const int64_t v = value_->get<int64_t>();
    if (v < -1000000000 || v > 1000000000) {
        report("the number is out of range");
        return fallback;
    }
    return int(v);
}

bool DataField::flag(bool fallback) const {
    if (!present()) return fallback;
    if (!value_->is_boolean()) {
        report(std::string("expected true or false, found ") + kindOf(*value_));
        return fallback;
    }
    return value_->get<bool>();
}

std::string DataField::text(std::string_view fallback, Need need) const {
    if (missing(need)) return std::string(fallback);
    if (!value_->is_string()) {
        report(std::string("expected a text, found ") + kindOf(*value_));
        return std::string(fallback);
    }
    return value_->get<std::string>();
}

Vec3 DataField::vec3(const Vec3& fallback, Need need) const {
    if (missing(need)) return fallback;
    if (!value_->is_array() || value_->size() != 3) {
        report(std::string("expected 3 numbers [x, y, z], found ") + kindOf(*value_));
        return fallback;
    }
    Vec3 v;
    for (int i = 0; i < 3; ++i) {
        const nlohmann::json& n = (*value_)[size_t(i)];
        // The kind is tested before the value is taken, because get<double>() throws on a text.
        // One bad item discards the whole vector, so the fallback is never mixed with values read.
        if (!n.is_number() || !std::isfinite(n.get<double>())) {
            report("expected 3 numbers [x, y, z], item " + std::to_string(i) + " is " + kindOf(n));
            return fallback;
        }
        v[i] = n.get<float>();
    }
    return v;
}

Color DataField::color(const Color& fallback) const {
    if (!present()) return fallback;
    if (value_->is_string()) {
        const std::string s = value_->get<std::string>();
        if (s.size() == 7 && s[0] == '#') {
            char* end = nullptr;
            const unsigned long rgb = std::strtoul(s.c_str() + 1, &end, 16);
            // Reaching the terminator means all the digits were used; "#12345g" stops at the g and
            // is reported. "#ff8000" gives 1, 128 / 255 = 0.502 and 0.
            if (end && *end == '\0')
                return Color(float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f,
                             float(rgb & 0xFF) / 255.0f, 1.0f);
        }
        report("expected a colour \"#rrggbb\" or [r, g, b], found \"" + s + "\"");
        return fallback;
    }
    if (value_->is_array() && (value_->size() == 3 || value_->size() == 4)) {
        // Starting from 1 leaves a three-number colour opaque, since the loop then never writes
        // alpha.
        Color c{1.0f};
        for (size_t i = 0; i < value_->size(); ++i) {
            const nlohmann::json& n = (*value_)[i];
            if (!n.is_number()) {
                report("expected a colour [r, g, b] of numbers 0..1");
                return fallback;
            }
            // Numbers outside 0..1 are clamped without a message: 1.5 reads as 1.
            c[int(i)] = clamp01(n.get<float>());
        }
        return c;
    }
    report(std::string("expected a colour \"#rrggbb\" or [r, g, b], found ") + kindOf(*value_));
    return fallback;
}

}  // namespace kw
