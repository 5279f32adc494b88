/*
 * Lays out interface elements by walking from an element up to its outermost canvas and composing
 * placements back down, one parent rectangle at a time. placementOf finds that canvas and
 * recurses; each object with a rect transform turns its parent's placement into its own through
 * placeIn. No result is stored here, so a query reflects the anchors and scales of the moment and
 * costs a walk of the hierarchy.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"

namespace kw {

UiRect UiPlacement::screenRect() const {
    const Vec2 a = origin;
    const Vec2 b = origin + scale * size;
    // A negative scale mirrors the element; its rectangle is still the same area.
    const Vec2 lo = glm::min(a, b);
    const Vec2 hi = glm::max(a, b);
    return UiRect{lo, hi - lo};
}

Vec2 UiPlacement::toLocal(const Vec2& screen) const {
    Vec2 out{0.0f};
    // A zero scale squashes the axis to a point and has no inverse, so 0 is returned instead of
    // dividing.
    out.x = scale.x != 0.0f ? (screen.x - origin.x) / scale.x : 0.0f;
    out.y = scale.y != 0.0f ? (screen.y - origin.y) / scale.y : 0.0f;
    return out;
}

void RectTransform::setAnchor(const Vec2& anchor, const Vec2& size, const Vec2& position) {
    anchorMin = anchorMax = anchor;
    sizeDelta = size;
    anchoredPosition = position;
}

void RectTransform::stretch(float inset) {
    anchorMin = Vec2{0.0f};
    anchorMax = Vec2{1.0f};
    anchoredPosition = Vec2{0.0f};
    // The anchored area is the whole parent, so an inset of 10 makes the element 20 smaller on
    // each axis; the default centred pivot splits that into 10 per side.
    sizeDelta = Vec2{-2.0f * inset};
}

Vec3 RectTransform::localScale() const {
    return transform().localScale();
}
void RectTransform::setLocalScale(const Vec3& scale) {
    transform().setLocalScale(scale);
}

UiPlacement RectTransform::placeIn(const UiPlacement& parent) const {
    const Vec2 lo = parent.size * anchorMin;
    const Vec2 hi = parent.size * anchorMax;
    const Vec2 size = (hi - lo) + sizeDelta;
    const Vec2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition;
    const Vec3 s3 = transform().localScale();
    const Vec2 s{s3.x, s3.y};
    UiPlacement out;
    // The offset uses the scaled size, which keeps the pivot still: with the pivot at 100, pivot
    // fraction 0.5, size 100 and scale 2, the element starts at 0 and ends at 200.
    out.origin = parent.toScreen(pivotAt - s * pivot * size);
    out.scale = parent.scale * s;
    out.size = size;
    return out;
}

UiPlacement RectTransform::placement() const {
    return placementOf(gameObject());
}
UiRect RectTransform::screenRect() const {
    return placement().screenRect();
}

Canvas* rootCanvasOf(const GameObject& object) {
    Canvas* root = nullptr;
    // The walk doesn't stop at the first canvas, so the outermost one wins.
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject().getComponent<Canvas>()) root = c;
    return root;
}

namespace {
UiPlacement place(const GameObject& object, const Canvas& root) {
    if (&object == &root.gameObject()) return root.rootPlacement();
    const Transform* parent = object.transform().parent();
    // `root` is an ancestor, so the walk up always ends at it.
    UiPlacement p = place(parent->gameObject(), root);
    if (const auto* rt = object.getComponent<RectTransform>()) return rt->placeIn(p);
    return p;
}
}  // namespace

UiPlacement placementOf(const GameObject& object) {
    if (const Canvas* root = rootCanvasOf(object)) return place(object, *root);
    // This parent has zero size, so the anchors add nothing and sizeDelta alone gives the size.
    UiPlacement empty;
    if (const auto* rt = object.getComponent<RectTransform>()) return rt->placeIn(empty);
    return empty;
}

}  // namespace kw
