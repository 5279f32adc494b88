#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <array>
#include <cstdint>

#include "platform/engine/math.h"
#include "platform/input/key_bindings.h"

namespace kw {

class ControlRig;
class SettingsStore;
class UiSystem;

/// Settings keys of the desktop and pad input.
inline constexpr std::string_view kMouseSensitivityKey =
    "kw.input.mouseSensitivity";  ///< float, degrees per pixel
inline constexpr std::string_view kInvertLookKey =
    "kw.input.invertLook";  ///< int, 1 turns mouse and pad y over
inline constexpr std::string_view kPadLookSpeedKey = "kw.input.padLookSpeed";  ///< float, degrees per second

/// Turns SDL's events (keys, mouse, fingers, game pads) into the control rig's input. The app hands it every
/// event and calls `frame` once before each game frame; tests can hand it events they make themselves.
///
/// While the level is played (`ControlRig::gameplayActive`) and the window has focus, the mouse is captured
/// and turns the view, and its buttons are bound like keys; otherwise the pointer is free and its left
/// button clicks the interface. Fingers go to the touch controls, or to the pointer when they land on the
/// interface.
class DeviceInput {
  public:
    DeviceInput(ControlRig& rig, SettingsStore& settings);
    ~DeviceInput();
    DeviceInput(const DeviceInput&) = delete;
    DeviceInput& operator=(const DeviceInput&) = delete;

    /// Reads the bindings and sensitivities again (after the player changed them).
    void reloadSettings();
    KeyBindings& bindings() { return bindings_; }

    /// Takes one event; returns true when it was input.
    bool handle(const SDL_Event& event);
    /// Once per frame before the game's step: turns held pad sticks into movement and view turning for a
    /// frame of `dt` real seconds, and the walking keys into the stick.
    void frame(float dt);

    /// The window gained or lost focus: on loss everything is let go, so no key stays stuck down.
    void setFocused(bool focused);
    bool focused() const { return focused_; }
    /// Whether the mouse should be captured now (the app switches SDL's relative mode to match).
    bool wantsMouseCaptured() const;

    /// Plays a rumble on the pad in use, strength 0..1 on the low and high motors, for `seconds`.
    /// Does nothing without a pad that rumbles.
    void rumble(float low, float high, float seconds);
    bool hasPad() const { return pad_ != nullptr; }

    static constexpr float kStickDeadZone = 0.18f;
    static constexpr float kTriggerThreshold = 0.45f;

  private:
    void key(InputCode code, bool down);
    void padButton(int button, bool down);
    void openPad(int deviceIndex);
    void closePad(int32_t instanceId);
    void updateWalkKeys();
    Vec2 screenPoint(float nx, float ny) const;
    UiSystem& ui() const;
    Vec2 windowToUi(const Vec2& window) const;
    /// The interface's pointer id of a finger that works the interface (1..), 0 when it has none.
    int fingerPointer(int64_t finger, bool create);

    ControlRig& rig_;
    SettingsStore& settings_;
    KeyBindings bindings_;
    std::array<bool, 4> walk_{};  ///< forward, back, left, right held
    SDL_GameController* pad_ = nullptr;
    int32_t padId_ = -1;
    Vec2 padLeft_{0.0f}, padRight_{0.0f};
    bool padFire_ = false, padAim_ = false;
    int padNavX_ = 0, padNavY_ = 0;  ///< the left stick's last menu step, so one push moves once
    float mouseSensitivity_ = 0.12f;
    float padLookSpeed_ = 160.0f;
    bool invertLook_ = false;
    bool focused_ = true;
    std::array<int64_t, 10> fingerIds_ = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

}  // namespace kw
