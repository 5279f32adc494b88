/*
 * Keeps one table of input codes under a single numbering: the controls come first and the walking
 * keys follow from `kControlCount` on. `bindingName` and `bindingIndex` translate between numbers
 * and names, and the names also form the settings keys. `load` lays stored codes over the
 * defaults, `rebind` changes table and store together, and the two lookups each scan their own
 * part of the table for a code. `load` and `rebind` both swap on a clash, so the lookups can stop
 * at the first match.
 */
#include "platform/input/key_bindings.h"

#include <SDL_mouse.h>
#include <SDL_scancode.h>

#include "platform/engine/log.h"
#include "platform/engine/settings_store.h"

namespace kw {

namespace {
// Indexed by the value of `MoveKey`, so the order must follow that enum. The names are also part
// of the settings keys: renaming one leaves its stored entry unread.
constexpr std::array<std::string_view, 4> kMoveNames = {"forward", "back", "left", "right"};

std::string storeKey(std::string_view name) {
    return std::string(KeyBindings::kKeyPrefix) + std::string(name);
}
}  // namespace

// Indices from `kControlCount` on are walking keys, so `kControlCount + 1` is `MoveKey::Back` and
// gives S. The defaults must differ from one another, because `load` only resolves clashes with a
// stored code.
InputCode KeyBindings::defaultCode(int index) {
    if (index >= kControlCount) {
        switch (MoveKey(index - kControlCount)) {
            case MoveKey::Forward:
                return SDL_SCANCODE_W;
            case MoveKey::Back:
                return SDL_SCANCODE_S;
            case MoveKey::Left:
                return SDL_SCANCODE_A;
            case MoveKey::Right:
                return SDL_SCANCODE_D;
            default:
                return kNoInput;
        }
    }
    switch (Control(index)) {
        case Control::Fire:
            return mouseButton(SDL_BUTTON_LEFT);
        case Control::Aim:
            return mouseButton(SDL_BUTTON_RIGHT);
        case Control::Reload:
            return SDL_SCANCODE_R;
        case Control::FireMode:
            return SDL_SCANCODE_B;
        case Control::Melee:
            return SDL_SCANCODE_V;
        case Control::Grenade:
            return SDL_SCANCODE_G;
        case Control::Crouch:
            return SDL_SCANCODE_C;
        case Control::Prone:
            return SDL_SCANCODE_Z;
        case Control::Jump:
            return SDL_SCANCODE_SPACE;
        case Control::Sprint:
            return SDL_SCANCODE_LSHIFT;
        case Control::Flashlight:
            return SDL_SCANCODE_F;
        case Control::WeaponSwitch:
            return SDL_SCANCODE_Q;
        case Control::Pause:
            return SDL_SCANCODE_ESCAPE;
        default:
            return kNoInput;
    }
}

KeyBindings::KeyBindings() {
    for (int i = 0; i < kCount; ++i) codes_[size_t(i)] = defaultCode(i);
}

std::string_view KeyBindings::bindingName(int index) {
    if (index >= 0 && index < kControlCount) return controlName(Control(index));
    if (index >= kControlCount && index < kCount) return kMoveNames[size_t(index - kControlCount)];
    return {};
}

// Control names are tried first, so a walking key that shared a control's name could not be
// reached.
std::optional<int> KeyBindings::bindingIndex(std::string_view name) {
    if (auto c = controlByName(name)) return int(*c);
    for (size_t i = 0; i < kMoveNames.size(); ++i)
        if (kMoveNames[i] == name) return kControlCount + int(i);
    return std::nullopt;
}

bool KeyBindings::validCode(InputCode code) {
    // Mouse codes run from 1001 to 1016. The bare base is refused, and so is `kNoInput`, which
    // means that a rebind cannot leave a binding empty.
    return (code > SDL_SCANCODE_UNKNOWN && code < SDL_NUM_SCANCODES) ||
           (code > kMouseButtonBase && code <= kMouseButtonBase + 16);
}

void KeyBindings::load(const SettingsStore& settings) {
    // Every index needs a code before the second loop starts, since a swap hands over the code
    // that index `i` holds at that moment.
    for (int i = 0; i < kCount; ++i) codes_[size_t(i)] = defaultCode(i);
    for (int i = 0; i < kCount; ++i) {
        const std::string key = storeKey(bindingName(i));
        if (!settings.hasKey(key)) continue;
        const InputCode stored = settings.getInt(key, kNoInput);
        if (!validCode(stored)) {
            Log::errorOnce("binding:" + key, "key binding '" + key + "' holds " + std::to_string(stored) +
                                                 ", which is no key; using the default");
            continue;
        }
        // A key that another binding holds is swapped over, as a rebind would do: no key does two jobs,
        // even in a store edited by hand.
        for (int j = 0; j < kCount; ++j)
            if (j != i && codes_[size_t(j)] == stored) codes_[size_t(j)] = codes_[size_t(i)];
        // When two entries store the same code, the later index wins. With E stored for both
        // "forward" and "back", forward first takes E; then back takes E and forward gets back's
        // S. Only the table changes here, not the store.
        codes_[size_t(i)] = stored;
    }
}

std::optional<Control> KeyBindings::controlFor(InputCode code) const {
    if (code == kNoInput) return std::nullopt;
    for (int i = 0; i < kControlCount; ++i)
        if (codes_[size_t(i)] == code) return Control(i);
    return std::nullopt;
}

std::optional<MoveKey> KeyBindings::moveFor(InputCode code) const {
    if (code == kNoInput) return std::nullopt;
    for (int i = kControlCount; i < kCount; ++i)
        if (codes_[size_t(i)] == code) return MoveKey(i - kControlCount);
    return std::nullopt;
}

bool KeyBindings::rebind(std::string_view name, InputCode code, SettingsStore& settings) {
    const auto index = bindingIndex(name);
    if (!index || !validCode(code)) return false;
    const size_t i = size_t(*index);
    // The swap must run before `codes_[i]` is overwritten, as it passes on the old code. Binding
    // reload (R) to F gives flashlight R and reload F.
    for (size_t j = 0; j < codes_.size(); ++j)
        if (j != i && codes_[j] == code) {
            codes_[j] = codes_[i];
            // The displaced binding is stored too, or an older entry of its own could claim the
            // key back at the next `load`.
            settings.setInt(storeKey(bindingName(int(j))), codes_[j]);
        }
    codes_[i] = code;
    settings.setInt(storeKey(bindingName(int(i))), code);
    return true;
}

void KeyBindings::resetToDefaults(SettingsStore& settings) {
    for (int i = 0; i < kCount; ++i) {
        codes_[size_t(i)] = defaultCode(i);
        // With the entry gone, `hasKey` fails in `load` and the binding follows `defaultCode`
        // again.
        settings.deleteKey(storeKey(bindingName(i)));
    }
}

}  // namespace kw
