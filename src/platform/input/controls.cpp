/*
 * Turns controls into their script names and back through one table indexed by the enum value, so
 * both directions agree.
 */
#include "platform/input/controls.h"

#include <array>

namespace kw {

namespace {
// Must stay in the order of Control: Reload is 2, so it reads the third entry, "reload".
constexpr std::array<std::string_view, kControlCount> kNames = {
    "fire",  "aim",  "reload", "firemode",   "melee",        "grenade", "crouch",
    "prone", "jump", "sprint", "flashlight", "weaponswitch", "pause"};

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Folds ASCII letters only, independent of the locale.
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}
}  // namespace

std::string_view controlName(Control control) {
    const int i = int(control);
    // Count or a cast number past the end gives "?" instead of reading outside the table.
    return i >= 0 && i < kControlCount ? kNames[size_t(i)] : std::string_view("?");
}

std::optional<Control> controlByName(std::string_view name) {
    for (int i = 0; i < kControlCount; ++i)
        if (equalsIgnoreCase(kNames[size_t(i)], name)) return Control(i);
    return std::nullopt;
}

}  // namespace kw
