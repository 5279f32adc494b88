#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kw {

/// An axis-aligned rectangle in screen pixels. Screen space has its origin at the bottom-left corner of
/// the window, x to the right and y up (the interface's own convention; window events arrive top-left
/// first and are turned around by `UiSystem::screenPointFromWindow`).
struct UiRect {
    Vec2 min{0.0f};   ///< bottom-left corner
    Vec2 size{0.0f};  ///< width and height, never negative

    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    /// Edges count as inside on the low sides and outside on the high ones, so two touching
    /// rectangles never both claim a point.
    bool contains(const Vec2& p) const {
        return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y;
    }
    bool operator==(const UiRect&) const = default;
};

/// Where an element's local rectangle lands on the screen: screen = origin + scale * local, with the
/// local rectangle running from (0, 0) to the element's size. Scales multiply down the hierarchy.
struct UiPlacement {
    Vec2 origin{0.0f};
    Vec2 scale{1.0f};
    Vec2 size{0.0f};  ///< the element's own size, in its local units

    UiRect screenRect() const;
    Vec2 toScreen(const Vec2& local) const { return origin + scale * local; }
    Vec2 toLocal(const Vec2& screen) const;
};

/// The layout of one interface element inside its parent's rectangle.
///
/// The anchors are fractions of the parent's rectangle (0, 0 = its bottom-left corner, 1, 1 = its top-right
/// corner). Equal anchors pin the element to one point of the parent and `sizeDelta` is its size; apart
/// anchors stretch it, and `sizeDelta` is then what it has more than the anchored area. `anchoredPosition`
/// moves the pivot away from the anchor point (the anchors' area at the pivot's fractions), so (0, 0)
/// puts the element exactly on its anchor: that is the home position the menu entrances slide to.
///
/// Scale is the object's own transform scale (x and y), applied about the pivot and passed on to the
/// children, so a tween of either `transform().localScale` or `setLocalScale` pops an element in.
/// Objects between a canvas and an element that carry no rect transform pass their parent's rectangle on
/// unchanged. Rotation is not part of the layout: interface elements stay axis-aligned.
class RectTransform : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f};     ///< canvas units, from the anchor point to the pivot
    Vec2 sizeDelta{100.0f, 100.0f};  ///< canvas units

    /// Pins the element to one anchor point with this size (the usual set-up of a fixed-size element).
    void setAnchor(const Vec2& anchor, const Vec2& size, const Vec2& position = Vec2{0.0f});
    /// Stretches the element over its whole parent, inset by `inset` on every side.
    void stretch(float inset = 0.0f);

    Vec3 localScale() const;
    void setLocalScale(const Vec3& scale);

    /// The element's rectangle on the screen as laid out right now (walks up to its canvas). Outside a
    /// canvas the rectangle is laid out against an empty screen and has no size.
    UiRect screenRect() const;
    /// The element's placement, for drawing and for mapping pointer positions into it.
    UiPlacement placement() const;

    /// Lays out a child with these settings inside `parent`.
    UiPlacement placeIn(const UiPlacement& parent) const;
};

}  // namespace kw
