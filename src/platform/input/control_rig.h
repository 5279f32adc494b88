#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/world_system.h"
#include "platform/input/controls.h"
#include "platform/input/touch_controls.h"

namespace kw {

class World;

/// The one place the game reads the player's input from. Devices and scripts feed it between frames;
/// `beginFrame` then fixes what the game sees for the whole frame: whether each control is held, went down
/// (`pressed`) or came up (`released`) since the last frame, the movement stick and how far to turn the
/// view. A press and release between two frames still shows as pressed (and held for that
/// frame), so a quick tap is never lost.
///
/// Reached through `world.system<ControlRig>()`; it outlives scene loads. The character kit's input state
/// reads it. The pointer itself goes straight to the interface (`UiSystem`); menu navigation asked for here
/// is handed to the interface when the frame begins.
class ControlRig : public WorldSystem {
  public:
    explicit ControlRig(World& world);

    // ---- what the game reads (fixed for the frame) ----
    bool held(Control c) const { return frame_.held[size_t(c)]; }
    bool pressed(Control c) const { return frame_.pressed[size_t(c)]; }
    bool released(Control c) const { return frame_.released[size_t(c)]; }
    /// The movement stick, each axis -1..1: x to the right, y forward.
    Vec2 move() const { return frame_.move; }
    /// What one source alone puts on the movement stick this frame (clamped to the unit circle): the
    /// touch controls' own stick is `move(InputSource::Touch)`.
    Vec2 move(InputSource source) const {
        return size_t(source) < frame_.moves.size() ? frame_.moves[size_t(source)] : Vec2(0.0f);
    }
    /// An axis by name: "Joystick Move X" and "Joystick Move Y" are the stick. Another name is logged once
    /// and reads 0.
    float axis(std::string_view name) const;
    /// How far to turn the view this frame, degrees: x turns right, y looks up.
    Vec2 look() const { return frame_.look; }
    /// The device used last (the touch controls show once a finger has been seen).
    InputSource lastSource() const { return lastSource_; }

    // ---- what the devices and scripts feed ----
    void setHeld(Control c, InputSource source, bool down);
    /// Press and release within this frame (a tap).
    void tap(Control c, InputSource source);
    /// One source's stick; the sources add up, clamped to the unit circle.
    void setMove(InputSource source, const Vec2& value);
    void addLook(const Vec2& degrees);
    /// Lets go of everything a source holds (its device is gone, or the window lost focus).
    void releaseAll(InputSource source);
    void releaseAll();
    /// Notes the device in use without pressing anything (a finger on the screen, a pad's stick).
    void noteSource(InputSource source) { lastSource_ = source; }

    // ---- menu navigation (game pad, arrow keys) ----
    /// Steps of focus movement asked for since the last frame: x right, y down, one per press.
    void navigate(int dx, int dy);
    void submit() { submitNow_ = true; }  ///< activate the focused element
    void cancel() { cancelNow_ = true; }  ///< back out (the pad's B, Escape in a menu)
    struct Navigation {
        int dx = 0, dy = 0;
        bool submit = false, cancel = false;
    };
    const Navigation& navigation() const { return frame_.navigation; }

    /// Fixes the input for the coming frame; the app (or a test) calls it before each `World::step`.
    void beginFrame();

    // ---- the screen and the interface ----
    /// Window size in pixels; the touch controls are laid out on it.
    void setScreenSize(const Vec2& pixels);
    Vec2 screenSize() const { return screen_; }
    /// Whether a window point (pixels from the top-left) lies on an interface element that takes the
    /// pointer; a touch that lands there belongs to the interface, not to the controls.
    bool isOverInterface(const Vec2& pixels) const;

    TouchControls& touch() { return touch_; }
    const TouchControls& touch() const { return touch_; }
    /// True while a `ControlsPanel` is shown: the level is being played and its controls are live.
    bool gameplayActive() const { return panels_ > 0; }
    /// The on-screen controls are drawn: the level is played and a finger has been seen (or the setting
    /// asks for them always).
    bool touchControlsVisible() const;

    World& world() const { return world_; }

  private:
    friend class ControlsPanel;

    struct Frame {
        std::array<bool, kControlCount> held{}, pressed{}, released{};
        Vec2 move{0.0f};
        std::array<Vec2, kInputSourceCount> moves{};  ///< by source
        Vec2 look{0.0f};
        Navigation navigation;
    };

    World& world_;
    std::array<uint8_t, kControlCount> holders_{};           ///< bit per source
    std::array<bool, kControlCount> wentDown_{}, cameUp_{};  ///< since the last frame
    std::array<Vec2, kInputSourceCount> moves_{};
    Vec2 lookSum_{0.0f};
    Navigation navigationNow_;
    bool submitNow_ = false, cancelNow_ = false;
    Frame frame_;
    Vec2 screen_{1280.0f, 720.0f};
    InputSource lastSource_ = InputSource::Keyboard;
    int panels_ = 0;
    TouchControls touch_;
};

/// Put it on the in-level control panel: while the panel is shown, the on-screen controls show and work and
/// the desktop mouse turns the view. Hidden (paused, a result panel, a menu), the pointer is free for the
/// interface.
class ControlsPanel : public Component {
  public:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace kw
