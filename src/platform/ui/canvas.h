#pragma once

#include "platform/engine/component.h"
#include "platform/ui/rect_transform.h"

namespace kw {

/// The root of an interface: every element below this object is laid out inside the canvas's rectangle,
/// which covers the whole screen. Designers lay a screen out at `referenceResolution`; on another screen
/// size the canvas scales canvas units to pixels by blending the width and height ratios, so a layout made
/// for 1280 x 720 fills a phone's screen the same way.
///
/// Canvases draw and take the pointer in `sortingOrder` (higher above). A canvas nested in another one
/// is laid out as a plain element of the outer one.
class Canvas : public Component {
  public:
    enum class ScaleMode {
        ConstantPixelSize,    ///< one canvas unit = `scaleFactor` device-independent pixels
        ScaleWithScreenSize,  ///< scaled from `referenceResolution`
    };

    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1280.0f, 720.0f};  ///< canvas units the layout was made for
    /// 0 follows the width, 1 the height, between blends the two (logarithmically).
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1.0f;  ///< for ConstantPixelSize, times the screen's pixel density
    int sortingOrder = 0;

    /// Pixels per canvas unit on the current screen.
    float effectiveScale() const;
    /// The canvas's own placement: the whole screen, in canvas units.
    UiPlacement rootPlacement() const;
    /// True when this canvas is the root of its interface (no canvas above it).
    bool isRoot() const;

    void onEnable() override;
    void onDisable() override;
};

}  // namespace kw
