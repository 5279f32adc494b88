#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/ui/rect_transform.h"

namespace kw {

/// Something drawn on a canvas: it fills its object's rectangle. A switched-off graphic (component
/// disabled) is neither drawn nor hit by the pointer; its children still are.
class Graphic : public Component {
  public:
    Color color = colors::white;
    /// Takes the pointer: a press on it goes to the nearest selectable at or above it, and it counts for
    /// the pointer-over-interface test. Decorations that must not swallow touches switch this off.
    bool raycastTarget = true;

    /// The rectangle drawn, laid out now.
    UiRect screenRect() const;
};

/// A picture: a named sprite (drawn by the renderer; empty draws a plain rectangle), tinted by `color`.
/// A filled image shows only the part `fillAmount` of its rectangle: bars, timers and round gauges.
class Image : public Graphic {
  public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    /// Where filling starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom,
    /// 1 right, 2 top, 3 left (Radial90 and Radial180 use the corners and edges in the same order).
    enum FillOrigin { Left = 0, Bottom = 0, Right = 1, Top = 2 };

    std::string sprite;  ///< sprite name; empty: a solid rectangle
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    float cornerRadius = 0.0f;  ///< canvas units; 0 draws square corners

    float fillAmount() const { return fillAmount_; }
    /// Held in 0..1; a value that is not a number is reported and ignored.
    void setFillAmount(float amount);

  private:
    float fillAmount_ = 1.0f;
};

}  // namespace kw
