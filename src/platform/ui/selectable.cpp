/*
 * Works out what a control shows from its press count, its focus flag and whether it can be used,
 * and gives buttons their click. State and tint are computed on demand, so changing a flag needs
 * no refresh.
 */
#include "platform/ui/selectable.h"

#include "platform/engine/game_object.h"

namespace kw {

bool Selectable::isInteractable() const {
    return interactable && isActiveAndEnabled();
}

Selectable::State Selectable::state() const {
    // The order is a ranking: disabled hides pressed, and pressed hides selected.
    if (!isInteractable()) return State::Disabled;
    if (pressed()) return State::Pressed;
    if (selected_) return State::Selected;
    return State::Normal;
}

Color Selectable::tint() const {
    switch (state()) {
        case State::Pressed:
            return colors.pressed;
        case State::Selected:
            return colors.selected;
        case State::Disabled:
            return colors.disabled;
        case State::Normal:
            break;
    }
    return colors.normal;
}

void Selectable::pointerDown(const Vec2&) {
    // A count, since several pointers may hold one control.
    ++pressedCount_;
}
void Selectable::pointerDrag(const Vec2&) {}
void Selectable::pointerUp(const Vec2&, bool) {
    // A release can arrive after onDisable has cleared the count, which must not go negative.
    if (pressedCount_ > 0) --pressedCount_;
}

void Selectable::onDisable() {
    // A control switched off mid-press must not come back looking pressed.
    pressedCount_ = 0;
    selected_ = false;
}

Image* Button::image() const {
    if (auto* img = dynamic_cast<Image*>(targetGraphic.get())) return img;
    return getComponent<Image>();
}

void Button::click() {
    if (!isInteractable()) return;
    onClick.invoke();
}

}  // namespace kw
