#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_event.h"

namespace kw {

class Image;

/// Tints of a control's target graphic in each of its states, multiplied with the graphic's own colour.
struct ColorBlock {
    Color normal = colors::white;
    Color pressed{0.78f, 0.78f, 0.78f, 1.0f};
    Color selected{0.96f, 0.96f, 0.96f, 1.0f};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

/// Base of the controls the pointer works: buttons, toggles, sliders, scroll bars, input fields.
/// `UiSystem` hands a press to the nearest selectable at or above the graphic that was hit; a control that
/// is not interactable swallows the press and does nothing.
class Selectable : public Component {
  public:
    enum class State { Normal, Pressed, Selected, Disabled };

    bool interactable = true;
    Ref<Graphic> targetGraphic;  ///< tinted by state; the renderer multiplies its colour by `tint()`
    ColorBlock colors;

    /// Interactable, enabled and on an active object.
    bool isInteractable() const;
    State state() const;
    Color tint() const;
    bool pressed() const { return pressedCount_ > 0; }
    /// The game-pad or keyboard focus (menu navigation).
    bool selected() const { return selected_; }

    // ---- pointer, as routed by UiSystem (screen positions in pixels, origin bottom-left) ----
    virtual void pointerDown(const Vec2& screen);
    virtual void pointerDrag(const Vec2& screen);
    /// `over` is true when the pointer is released over this same control.
    virtual void pointerUp(const Vec2& screen, bool over);
    /// A press and release on this control: a tap. Also what scripted input and menu navigation use.
    virtual void pointerClick() {}
    /// Focus for menu navigation; the submit of navigation runs `pointerClick`.
    void setSelected(bool selected) { selected_ = selected; }

    void onDisable() override;

  private:
    int pressedCount_ = 0;
    bool selected_ = false;
};

/// A push button: a tap on it raises `onClick` when it is interactable.
class Button : public Selectable {
  public:
    UiEvent<> onClick;

    /// The button's image: the target graphic when it is an image, else an image on the same object.
    Image* image() const;
    /// Raises `onClick` as a tap would; does nothing when the button is not interactable.
    void click();

    void pointerClick() override { click(); }
};

}  // namespace kw
