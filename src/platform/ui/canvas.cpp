/*
 * Works out how many pixels one canvas unit covers and, from that, the root rectangle in canvas
 * units. Screen size and density come from the `UiSystem`, with 1280 x 720 and density 1 standing
 * in when there is none. Enabling a canvas registers it with that system and disabling removes it.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/ui/ui_system.h"

namespace kw {

float Canvas::effectiveScale() const {
    const UiSystem* ui = world().findSystem<UiSystem>();
    const Vec2 screen = ui ? ui->screenSize() : Vec2{1280.0f, 720.0f};
    const float density = ui ? ui->pixelDensity() : 1.0f;
    if (scaleMode == ScaleMode::ConstantPixelSize) {
        const float s = scaleFactor * density;
        // Written as a negated comparison so that NaN is caught along with zero and negative
        // scales.
        if (!(s > 0.0f) || !std::isfinite(s)) {
            Log::errorOnce("canvas-scale:" + describeField("scaleFactor"),
                           "bad canvas scale on " + describeField("scaleFactor") + "; using 1");
            return 1.0f;
        }
        return s;
    }
    // Both sizes must be positive, or the logarithms below would not be finite.
    if (!(referenceResolution.x > 0.0f && referenceResolution.y > 0.0f) ||
        !(screen.x > 0.0f && screen.y > 0.0f)) {
        Log::errorOnce("canvas-ref:" + describeField("referenceResolution"),
                       "canvas needs a positive reference resolution and screen: " +
                           describeField("referenceResolution") + "; using scale 1");
        return 1.0f;
    }
    // Blend in log space, so that a screen twice as wide and half as tall comes out at scale 1.
    const float w = std::log2(screen.x / referenceResolution.x);
    // A 2560 x 720 screen against 1280 x 720 gives w = 1 and h = 0; at a match of 0.5 the scale is
    // 2^0.5, about 1.41.
    const float h = std::log2(screen.y / referenceResolution.y);
    return std::exp2(lerp(w, h, clamp01(matchWidthOrHeight)));
}

UiPlacement Canvas::rootPlacement() const {
    const UiSystem* ui = world().findSystem<UiSystem>();
    const Vec2 screen = ui ? ui->screenSize() : Vec2{1280.0f, 720.0f};
    const float s = effectiveScale();
    UiPlacement p;
    p.origin = Vec2{0.0f};
    p.scale = Vec2{s};
    // At scale 2, a 2560 x 1440 screen is 1280 x 720 canvas units.
    p.size = screen / s;
    return p;
}

bool Canvas::isRoot() const {
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().getComponent<Canvas>()) return false;
    return true;
}

void Canvas::onEnable() {
    world().system<UiSystem>().addCanvas(*this);
}
void Canvas::onDisable() {
    // Looks the system up without requiring it, since there is nothing to unregister from when
    // it's absent.
    if (UiSystem* ui = world().findSystem<UiSystem>()) ui->removeCanvas(*this);
}

}  // namespace kw
