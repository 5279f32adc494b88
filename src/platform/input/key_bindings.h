#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input/controls.h"

namespace kw {

class SettingsStore;

/// A key or mouse button: SDL scancodes as they are (1..511), mouse buttons from `kMouseButtonBase` on
/// (left = base + 1, middle = base + 2, right = base + 3, ...). Scancodes name the key's place on the
/// keyboard, so the movement keys stay under the same fingers on any keyboard layout.
using InputCode = int32_t;
inline constexpr InputCode kNoInput = 0;
inline constexpr InputCode kMouseButtonBase = 1000;
inline constexpr InputCode mouseButton(int sdlButton) {
    return kMouseButtonBase + sdlButton;
}

/// The walking keys besides the controls.
enum class MoveKey : uint8_t { Forward, Back, Left, Right, Count };

/// What each key and mouse button does on the desktop. Every binding is stored in the settings store under
/// "kw.input.key." followed by its name (an integer code); the defaults are used for absent or broken
/// entries. One key does one thing: binding a key that already has a job swaps the two bindings.
class KeyBindings {
  public:
    static constexpr int kCount = kControlCount + int(MoveKey::Count);
    static constexpr std::string_view kKeyPrefix = "kw.input.key.";

    KeyBindings();  ///< the defaults
    /// Reads the stored bindings (broken ones are logged once and the default kept).
    void load(const SettingsStore& settings);

    InputCode code(Control c) const { return codes_[size_t(c)]; }
    InputCode code(MoveKey m) const { return codes_[size_t(kControlCount + int(m))]; }
    /// What a key or button does, if anything.
    std::optional<Control> controlFor(InputCode code) const;
    std::optional<MoveKey> moveFor(InputCode code) const;

    /// Binds a control or walking key (by its name: a control's name, or "forward", "back", "left",
    /// "right") to `code`, swapping with the binding that had it, and stores both. False for an unknown
    /// name or an invalid code.
    bool rebind(std::string_view name, InputCode code, SettingsStore& settings);
    /// Back to the defaults, removing the stored entries.
    void resetToDefaults(SettingsStore& settings);

    static std::string_view bindingName(int index);
    static std::optional<int> bindingIndex(std::string_view name);
    static bool validCode(InputCode code);
    static InputCode defaultCode(int index);

  private:
    std::array<InputCode, kCount> codes_{};
};

}  // namespace kw
