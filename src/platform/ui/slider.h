#pragma once

#include "platform/ui/selectable.h"

namespace kw {

class Image;
class RectTransform;

/// Along which edge a slider or scroll bar grows.
enum class SlideDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

/// A value between a minimum and a maximum, shown as a fill (a bar) and a handle, and set by dragging.
/// The value is always held in range; with `wholeNumbers` it is also rounded (halves to even).
class Slider : public Selectable {
  public:
    UiEvent<float> onValueChanged;
    /// The fill: its anchors follow the value (or, for a filled image, its fill amount).
    Ref<RectTransform> fillRect;
    /// The handle: anchored at the value's point along the slider.
    Ref<RectTransform> handleRect;
    SlideDirection direction = SlideDirection::LeftToRight;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return whole_; }
    float value() const { return value_; }
    /// 0..1 between minimum and maximum; 0 when they are equal.
    float normalizedValue() const;

    /// The bounds may be given either way round. Changing them re-holds the value.
    void setMinValue(float v);
    void setMaxValue(float v);
    void setWholeNumbers(bool whole);
    /// Held in range; raises `onValueChanged` when the held value changed. Not-a-number is refused.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    void setNormalizedValue(float n);

    /// The image of the fill, or nullptr when there is none.
    Image* fillImage() const;
    /// Colours the fill (the health bar's red, yellow and green); nothing without a fill image.
    void setFillColor(const Color& color);

    void awake() override;
    void pointerDown(const Vec2& screen) override;
    void pointerDrag(const Vec2& screen) override;

  private:
    void set(float v, bool notify);
    void refreshVisuals();
    void setFromPointer(const Vec2& screen);

    float min_ = 0.0f;
    float max_ = 1.0f;
    float value_ = 0.0f;
    bool whole_ = false;
};

/// A scroll bar: a handle of `size` (a fraction of the track) at `value` (0..1), optionally in steps.
class Scrollbar : public Selectable {
  public:
    UiEvent<float> onValueChanged;
    Ref<RectTransform> handleRect;
    SlideDirection direction = SlideDirection::LeftToRight;

    float value() const { return value_; }
    float size() const { return size_; }
    int numberOfSteps() const { return steps_; }
    /// Held in 0..1 and snapped to the steps; raises `onValueChanged` when it changed.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    void setSize(float s);  ///< held in 0..1
    /// 0 or 1: continuous; more: the value snaps to that many evenly spaced positions.
    void setNumberOfSteps(int steps);

    void awake() override;
    void pointerDown(const Vec2& screen) override;
    void pointerDrag(const Vec2& screen) override;

  private:
    float hold(float v) const;
    void set(float v, bool notify);
    void refreshVisuals();
    void setFromPointer(const Vec2& screen);

    float value_ = 0.0f;
    float size_ = 0.2f;
    int steps_ = 0;
    Vec2 grabOffset_{0.0f};  ///< where on the handle the drag started, so the handle does not jump
};

}  // namespace kw
