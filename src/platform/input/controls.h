#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kw {

/// The player's buttons. Every device (keys and mouse, the touch controls, the game pad, a script) presses
/// the same ones, and the character kit's input state reads them from the control rig.
enum class Control : uint8_t {
    Fire,
    Aim,  ///< aim down the sights (zoom)
    Reload,
    FireMode,
    Melee,
    Grenade,
    Crouch,
    Prone,
    Jump,
    Sprint,
    Flashlight,
    WeaponSwitch,
    Pause,
    Count
};
inline constexpr int kControlCount = int(Control::Count);

/// The control's name in scripts and settings keys: "fire", "aim", "reload", "firemode", "melee",
/// "grenade", "crouch", "prone", "jump", "sprint", "flashlight", "weaponswitch", "pause".
std::string_view controlName(Control control);
/// The control with this name (case-insensitive), if any.
std::optional<Control> controlByName(std::string_view name);

/// Who is holding a control. A control is held while any source holds it, so the game pad and the touch
/// controls can be used together and a script can run beside them.
enum class InputSource : uint8_t { Keyboard, Mouse, Touch, GamePad, Script, Count };
inline constexpr int kInputSourceCount = int(InputSource::Count);

/// Axis names of the movement stick, as the rig answers them.
inline constexpr std::string_view kAxisMoveX = "Joystick Move X";
inline constexpr std::string_view kAxisMoveY = "Joystick Move Y";

}  // namespace kw
