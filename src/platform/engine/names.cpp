/*
 * Gives each distinct name a small number, which is its position in a table that only grows.
 */
#include "platform/engine/names.h"

#include <deque>
#include <map>
#include <string>

namespace kw {
namespace {
struct NameTable {
    std::map<std::string, uint32_t, std::less<>> ids;
    // Appending to a deque leaves existing strings in place, so views from `nameOf` stay valid as
    // names are added.
    std::deque<std::string> names;
};
NameTable& table() {
    static NameTable t;
    return t;
}
}  // namespace

uint32_t internName(std::string_view name) {
    NameTable& t = table();
    auto it = t.ids.find(name);
    if (it != t.ids.end()) return it->second;
    const uint32_t id = uint32_t(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(t.names.back(), id);
    return id;
}

std::string_view nameOf(uint32_t id) {
    NameTable& t = table();
    return id < t.names.size() ? std::string_view(t.names[id]) : std::string_view();
}

}  // namespace kw
