/*
 * Keeps the values of sliders and scroll bars and moves their fill and handle to match. Value
 * changes from code or pointer end in the class's own set, which limits the value, stores it,
 * refreshes the visuals and only then tells listeners. Pointer input runs the other way: a screen
 * point becomes a fraction of the track's rectangle, then a value. Direction is handled in
 * fractionAlong and anchorSpan, so the stored values know nothing of it.
 */
#include "platform/ui/slider.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"

namespace kw {

namespace {

bool horizontal(SlideDirection d) {
    return d == SlideDirection::LeftToRight || d == SlideDirection::RightToLeft;
}
bool reversed(SlideDirection d) {
    return d == SlideDirection::RightToLeft || d == SlideDirection::TopToBottom;
}

/// Fraction 0..1 along a control's track for a pointer position.
float fractionAlong(const GameObject& track, SlideDirection d, const Vec2& screen) {
    const UiRect r = placementOf(track).screenRect();
    const int axis = horizontal(d) ? 0 : 1;
    // A track without length would divide by zero; it reads as 0 in either direction.
    if (r.size[axis] <= 0.0f) return 0.0f;
    const float f = clamp01((screen[axis] - r.min[axis]) / r.size[axis]);
    // On a right-to-left track from 100 to 300, a pointer at 150 is a quarter along the screen
    // axis and gives 0.75.
    return reversed(d) ? 1.0f - f : f;
}

/// Anchors a rect transform over [lo, hi] (fractions along the direction) across the whole other axis.
void anchorSpan(RectTransform& rt, SlideDirection d, float lo, float hi) {
    const int axis = horizontal(d) ? 0 : 1;
    const int other = 1 - axis;
    // Mirroring also swaps the ends: 0 to 0.3 becomes 0.7 to 1. The new low end waits in a
    // temporary because the new high end still needs the old one.
    if (reversed(d)) {
        const float a = 1.0f - hi;
        hi = 1.0f - lo;
        lo = a;
    }
    rt.anchorMin[axis] = lo;
    rt.anchorMax[axis] = hi;
    rt.anchorMin[other] = 0.0f;
    rt.anchorMax[other] = 1.0f;
}

}  // namespace

// ---------------------------------------------------------------- slider

float Slider::normalizedValue() const {
    // Guards the division below. Swapped bounds need no special case: with minimum 10, maximum 0
    // and value 2.5, the result is 0.75.
    if (min_ == max_) return 0.0f;
    return clamp01((value_ - min_) / (max_ - min_));
}

void Slider::setMinValue(float v) {
    if (std::isnan(v)) return;
    // The bound is stored first because set reads it; a value left outside the new range moves to
    // the nearest bound and listeners hear of it.
    min_ = v;
    set(value_, true);
}

void Slider::setMaxValue(float v) {
    if (std::isnan(v)) return;
    max_ = v;
    set(value_, true);
}

void Slider::setWholeNumbers(bool whole) {
    whole_ = whole;
    set(value_, true);
}

void Slider::setValue(float v) {
    set(v, true);
}
void Slider::setValueWithoutNotify(float v) {
    set(v, false);
}
void Slider::setNormalizedValue(float n) {
    if (std::isnan(n)) return;
    set(lerpUnclamped(min_, max_, clamp01(n)), true);
}

void Slider::set(float v, bool notify) {
    if (std::isnan(v)) {
        Log::errorOnce("slider-nan:" + describeField("value"),
                       "slider value is not a number on " + describeField("value") + "; kept the old value");
        return;
    }
    const float lo = std::min(min_, max_);
    const float hi = std::max(min_, max_);
    float held = clamp(v, lo, hi);
    // In the range 0.4 to 2.6, 0.4 rounds to 0 and is raised to 1, while 2.6 rounds to 3 and is
    // lowered to 2. The range 0.2 to 0.8 holds no whole number, so the value ends at 0.2.
    if (whole_) {
        held = roundHalfEven(held);
        // Rounding may step past a bound that is not whole itself: take the nearest whole number inside,
        // or the bound when the range holds none.
        if (held < lo) held = std::ceil(lo);
        if (held > hi) held = std::floor(hi);
        if (held < lo || held > hi) held = lo;
    }
    // Compared after limiting, so dragging on past an end raises nothing.
    const bool changed = held != value_;
    value_ = held;
    // Runs even for an unchanged value, because a new bound alone shifts the fraction shown.
    refreshVisuals();
    if (changed && notify) onValueChanged.invoke(value_);
}

Image* Slider::fillImage() const {
    RectTransform* fill = fillRect.get();
    return fill ? fill->getComponent<Image>() : nullptr;
}

void Slider::setFillColor(const Color& color) {
    if (Image* img = fillImage()) img->color = color;
}

void Slider::awake() {
    refreshVisuals();
}

void Slider::refreshVisuals() {
    const float n = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        Image* img = fill->getComponent<Image>();
        // A filled image keeps its rectangle and shows the value through its fill amount, so
        // direction isn't applied to it here.
        if (img && img->type == Image::Type::Filled) {
            img->setFillAmount(n);
        } else {
            anchorSpan(*fill, direction, 0.0f, n);
        }
    }
    // Equal anchors pin the handle to one point along the track, so its length there comes from
    // its own sizeDelta.
    if (RectTransform* handle = handleRect.get()) anchorSpan(*handle, direction, n, n);
}

void Slider::setFromPointer(const Vec2& screen) {
    // The track is the handle's or the fill's parent area when there is one, else the slider itself.
    const GameObject* track = &gameObject();
    if (RectTransform* rt = handleRect ? handleRect.get() : fillRect.get())
        if (Transform* p = rt->transform().parent()) track = &p->gameObject();
    setNormalizedValue(fractionAlong(*track, direction, screen));
}

void Slider::pointerDown(const Vec2& screen) {
    // The press is counted before the check, so the matching release always has something to take
    // back.
    Selectable::pointerDown(screen);
    if (isInteractable()) setFromPointer(screen);
}

void Slider::pointerDrag(const Vec2& screen) {
    if (isInteractable()) setFromPointer(screen);
}

// ---------------------------------------------------------------- scroll bar

float Scrollbar::hold(float v) const {
    v = clamp01(v);
    // With 5 steps, 0.6 becomes 2.4, rounds to 2 and yields 0.5. A single step would divide by
    // zero, hence the test for more than one.
    if (steps_ > 1) v = roundHalfEven(v * float(steps_ - 1)) / float(steps_ - 1);
    return v;
}

void Scrollbar::setValue(float v) {
    set(v, true);
}
void Scrollbar::setValueWithoutNotify(float v) {
    set(v, false);
}

void Scrollbar::set(float v, bool notify) {
    if (std::isnan(v)) return;
    const float held = hold(v);
    const bool changed = held != value_;
    value_ = held;
    refreshVisuals();
    if (changed && notify) onValueChanged.invoke(value_);
}

void Scrollbar::setSize(float s) {
    if (std::isnan(s)) return;
    size_ = clamp01(s);
    refreshVisuals();
}

void Scrollbar::setNumberOfSteps(int steps) {
    steps_ = steps < 0 ? 0 : steps;
    set(value_, true);
}

void Scrollbar::awake() {
    refreshVisuals();
}

void Scrollbar::refreshVisuals() {
    if (RectTransform* handle = handleRect.get()) {
        // The handle's start travels only the part of the track it doesn't cover: at size 0.2,
        // value 0.5 spans 0.4 to 0.6 and value 1 spans 0.8 to 1.
        const float lo = value_ * (1.0f - size_);
        anchorSpan(*handle, direction, lo, lo + size_);
    }
}

void Scrollbar::setFromPointer(const Vec2& screen) {
    const GameObject* track = &gameObject();
    if (RectTransform* rt = handleRect.get())
        if (Transform* p = rt->transform().parent()) track = &p->gameObject();
    // Taking off the grab offset turns the pointer into the handle's centre. At size 0.2 a centre
    // of 0.5 gives (0.5 - 0.1) / 0.8 = 0.5; a handle filling the track has no room to move and
    // gives 0.
    const float f = fractionAlong(*track, direction, screen - grabOffset_);
    // The pointer holds the handle's centre; map it to the range the handle's start can take.
    const float room = 1.0f - size_;
    set(room > 0.0f ? (f - size_ * 0.5f) / room : 0.0f, true);
}

void Scrollbar::pointerDown(const Vec2& screen) {
    Selectable::pointerDown(screen);
    // Cleared on each press, or a press on the track would be shifted by the previous grab.
    grabOffset_ = Vec2{0.0f};
    if (!isInteractable()) return;
    if (RectTransform* handle = handleRect.get()) {
        const UiRect r = handle->screenRect();
        // Grabbing the handle moves it by the drag only; a press on the track jumps it there.
        if (r.contains(screen)) {
            grabOffset_ = screen - r.center();
            return;
        }
    }
    setFromPointer(screen);
}

void Scrollbar::pointerDrag(const Vec2& screen) {
    if (isInteractable()) setFromPointer(screen);
}

}  // namespace kw
