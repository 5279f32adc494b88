#pragma once

#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kw {

class ControlRig;
class PlayerStatus;

/// The player's input for this frame, as the kit and the weapons read it: taken from the control rig
/// (touch controls, keys and mouse, game pad, scripts) once per frame.
///
/// The first reader of a frame takes the input in (`refresh`); the player status's aids (auto shoot,
/// sprint aid) are applied at that moment, so every step of the frame, whatever order it runs in,
/// sees the same input including the aids. Fields may be set by code as well (a test, an aid): what
/// is set after the refresh stays until the next frame's.
class InputState : public Component {
  public:
    // ---- buttons: held, and pressed (went down since the last frame) ----
    bool fireHeld = false;
    bool firePressed = false;
    bool fireReleased = false;
    bool zoomHeld = false;  ///< aim down the sights
    bool zoomPressed = false;
    bool reloadPressed = false;
    bool fireModePressed = false;
    bool dpadUpPressed = false;  ///< the game pad's d-pad up (fire mode on pads)
    bool meleePressed = false;
    bool grenadeHeld = false;
    bool grenadePressed = false;
    bool flashlightPressed = false;
    bool sprintHeld = false;
    bool jumpPressed = false;
    bool jumpHeld = false;
    bool crouchPressed = false;
    bool pronePressed = false;
    bool switchWeaponPressed = false;

    // ---- axes ----
    float moveX = 0.0f;  ///< -1..1, right is positive
    float moveY = 0.0f;  ///< -1..1, forward is positive
    /// -1..1: the touch controls' movement stick alone, forward ("Joystick Move Y"); the keys, a pad
    /// and scripts do not move it. The sprint aid reads it.
    float touchMoveY = 0.0f;
    float lookX = 0.0f;  ///< degrees to turn right this frame (before sensitivity)
    float lookY = 0.0f;  ///< degrees to look up this frame (before sensitivity)

    /// False: the rig is not read (input comes from code only, as in a scripted cut scene or a test).
    bool readRig = true;
    /// The player whose aids are applied at each refresh; found on this object or above it.
    Ref<PlayerStatus> player;

    void awake() override;
    void update() override;

    /// Takes this frame's input in, once per frame; later calls in the same frame do nothing.
    void refresh();
    /// Lets go of everything (the player died, a panel opened).
    void clear();

  private:
    int64_t refreshedFrame_ = -1;
};

}  // namespace kw
