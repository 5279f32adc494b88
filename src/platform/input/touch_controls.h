#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/engine/math.h"
#include "platform/input/controls.h"

namespace kw {

class ControlRig;
class SettingsStore;

/// Settings keys of the touch layout (the platform's own, beside the game's keys).
inline constexpr std::string_view kTouchLeftHandedKey = "kw.touch.leftHanded";  ///< int, 1 mirrors the layout
inline constexpr std::string_view kTouchSizeKey = "kw.touch.size";      ///< float, 0.6..1.6, 1 default
inline constexpr std::string_view kTouchAlwaysKey = "kw.touch.always";  ///< int, 1 shows them without a touch

/// The on-screen controls: a floating movement stick on one side (it appears where the thumb lands), the
/// buttons on the other, and view turning by dragging anywhere else (the fire button turns the view too, so
/// one thumb can shoot and aim). Left-handed players get the mirror image. Sizes follow the window's
/// shorter edge times the size setting, so the controls keep their size on the player's thumb.
class TouchControls {
  public:
    struct Button {
        Control control;
        Vec2 centre{0.0f};  ///< pixels from the top-left
        float radius = 0.0f;
        bool held = false;  ///< a finger is on it
    };
    struct Stick {
        Vec2 base{0.0f};  ///< where the stick is drawn (where the thumb landed, or its resting place)
        Vec2 knob{0.0f};
        float radius = 0.0f;  ///< pixels of travel for a full push
        bool active = false;
    };

    static constexpr int kMaxFingers = 10;
    static constexpr float kLookDegreesPerScreen =
        140.0f;  ///< a drag across the screen's height turns this far

    explicit TouchControls(ControlRig& rig) : rig_(rig) {}

    /// Lays the controls out for a screen size and the stored layout settings.
    void layout(const Vec2& screen, const SettingsStore& settings);
    bool leftHanded() const { return leftHanded_; }
    float scale() const { return scale_; }

    /// A finger came down. Returns false when it belongs to something else (the interface, or the controls
    /// are not live), in which case later moves of that finger are ignored too.
    bool fingerDown(int64_t finger, const Vec2& pixels);
    void fingerMove(int64_t finger, const Vec2& pixels);
    void fingerUp(int64_t finger);
    /// Lifts every finger (focus lost, the level ended).
    void releaseAll();

    const std::array<Button, 12>& buttons() const { return buttons_; }
    const Stick& stick() const { return stick_; }
    /// The button under a point, if any.
    const Button* buttonAt(const Vec2& pixels) const;
    /// True for points in the stick's half of the screen.
    bool inStickZone(const Vec2& pixels) const;

  private:
    enum class Role : uint8_t { None, Ignored, Button, Stick, Look };
    struct Finger {
        int64_t id = -1;
        Role role = Role::None;
        int button = -1;
        Vec2 last{0.0f};
    };
    Finger* find(int64_t id);
    void updateStick(const Vec2& pixels);

    ControlRig& rig_;
    std::array<Button, 12> buttons_{};
    Stick stick_;
    std::array<Finger, kMaxFingers> fingers_{};
    Vec2 screen_{1280.0f, 720.0f};
    Vec2 stickRest_{0.0f};
    float scale_ = 1.0f;
    bool leftHanded_ = false;
};

}  // namespace kw
