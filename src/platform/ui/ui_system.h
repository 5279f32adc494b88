#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/world_system.h"
#include "platform/ui/rect_transform.h"

namespace kw {

class Canvas;
class Graphic;
class GameObject;
class Selectable;
class InputField;
class World;

/// The interface of a world: its canvases, the screen they are laid out on, the order they are drawn
/// in, and the pointer. Positions are screen pixels with the origin at the bottom-left (see UiRect).
///
/// The pointer goes to the topmost graphic under it that takes the pointer (later canvases by sorting
/// order, then later objects in the hierarchy, children over their parents); from there, to the nearest
/// selectable at or above it. A release over the same control that took the press is a tap.
class UiSystem : public WorldSystem {
  public:
    explicit UiSystem(World& world) : world_(world) {}

    /// Screen size in pixels (the window's drawable size); headless runs keep 1280 x 720.
    void setScreenSize(const Vec2& pixels);
    Vec2 screenSize() const { return screen_; }
    /// Pixels per device-independent pixel (2 or 3 on phones); scales constant-pixel-size canvases.
    void setPixelDensity(float density);
    float pixelDensity() const { return density_; }
    /// A window position (origin top-left, y down, as window events give it) in screen space.
    Vec2 screenPointFromWindow(const Vec2& window) const { return {window.x, screen_.y - window.y}; }

    // ---- drawing and hit testing ----
    struct DrawItem {
        const Graphic* graphic;
        UiPlacement placement;
        const Canvas* canvas;
    };
    /// Every graphic to draw this frame, back to front, laid out now. `out` is reused (no allocation once
    /// it has grown).
    void collectDrawList(std::vector<DrawItem>& out) const;
    /// The topmost graphic that takes the pointer at `screen`, or nullptr.
    Graphic* raycast(const Vec2& screen) const;
    /// True when the point is over any graphic that takes the pointer: touches there belong to the
    /// interface, not to aiming or the touch controls.
    bool isPointerOverInterface(const Vec2& screen) const;
    /// The same for a pointer at its last known position: the mouse (id 0) keeps its position while it
    /// hovers; a touch (any other id) is forgotten when it is released. False for an unknown pointer.
    bool isPointerOverInterface(int pointerId) const;

    // ---- pointer input ----
    void pointerDown(int pointerId, const Vec2& screen);
    void pointerMove(int pointerId, const Vec2& screen);
    void pointerUp(int pointerId, const Vec2& screen);
    /// The pointer went away without a release (a lost touch): no tap.
    void pointerCancel(int pointerId);

    /// Taps the centre of the active object of this name, through the same routing as a finger, so a
    /// covered or disabled control is not reached. True when the tap landed on that object (or inside
    /// it); else logs why and returns false.
    bool tap(std::string_view objectName);

    // ---- keyboard text, for the focused input field ----
    enum class Key { Backspace, Delete, Left, Right, Home, End, Enter, Escape };
    void textInput(std::string_view utf8);
    void keyInput(Key key);
    InputField* focusedInputField() const { return focused_.get(); }
    void setFocusedInputField(InputField* field);

    // ---- menu navigation (game pad, keys) ----
    Selectable* selected() const { return selected_.get(); }
    void select(Selectable* selectable);
    /// Moves the selection to the nearest visible, interactable control in that direction (screen
    /// axes); with nothing selected, selects the topmost-leftmost one. False when nothing moved.
    bool navigate(const Vec2& direction);
    /// Taps the selected control. False when nothing is selected or it is not interactable.
    bool submit();

    const std::vector<Canvas*>& canvases() const { return canvases_; }

    // ---- WorldSystem ----
    void sceneUnloading() override;

  private:
    friend class Canvas;
    void addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);
    void collectFrom(const GameObject& object, const UiPlacement& parent, const Canvas& canvas,
                     std::vector<DrawItem>& out) const;
    Selectable* handlerAt(const Vec2& screen) const;
    void collectSelectables(std::vector<Selectable*>& out) const;

    struct Pointer {
        int id = 0;
        Vec2 position{0.0f};
        bool down = false;
        Ref<Selectable> pressed;
    };
    Pointer* pointer(int id, bool create);

    World& world_;
    Vec2 screen_{1280.0f, 720.0f};
    float density_ = 1.0f;
    std::vector<Canvas*> canvases_;
    std::vector<Pointer> pointers_;
    Ref<InputField> focused_;
    Ref<Selectable> selected_;
    mutable std::vector<DrawItem> scratch_;
    mutable std::vector<Canvas*> sorted_;
};

/// A pointer id that scripted taps use, so they never mix with a real finger.
inline constexpr int kScriptedPointerId = 1 << 20;

}  // namespace kw
