/*
 * Routes pointer, key and navigation input to controls, and builds the list of graphics that
 * serves both as drawing order and for hit tests. A hit test reads that list from the end, so what
 * is drawn on top is hit first, and then climbs from the graphic to the control that handles it. A
 * press is remembered in its pointer's record until release or cancel, and a click needs both ends
 * on the same control. The draw list and sorting buffers are reused: every raycast refills
 * scratch_, so nothing may rely on its contents across one.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout.h"
#include "platform/ui/selectable.h"

namespace kw {

void UiSystem::setScreenSize(const Vec2& pixels) {
    // Written as a negated test so that not-a-number fails it too; infinity needs its own check.
    if (!(pixels.x > 0.0f && pixels.y > 0.0f) || !std::isfinite(pixels.x) || !std::isfinite(pixels.y)) {
        Log::errorOnce("ui-screen-size", "screen size must be positive; kept the old one");
        return;
    }
    screen_ = pixels;
}

void UiSystem::setPixelDensity(float density) {
    if (!(density > 0.0f) || !std::isfinite(density)) return;
    density_ = density;
}

void UiSystem::addCanvas(Canvas& canvas) {
    // A canvas listed twice would be walked, and so drawn, twice.
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
        canvases_.push_back(&canvas);
}

void UiSystem::removeCanvas(Canvas& canvas) {
    std::erase(canvases_, &canvas);
}

// ---------------------------------------------------------------- drawing order

void UiSystem::collectFrom(const GameObject& object, const UiPlacement& parent, const Canvas& canvas,
                           std::vector<DrawItem>& out) const {
    if (!object.activeInHierarchy() || object.destroying()) return;
    UiPlacement here = parent;
    if (&object == &canvas.gameObject()) {
        here = canvas.rootPlacement();
    } else {
        // A nested canvas that is switched off hides its whole subtree; the root canvas was
        // checked by collectDrawList.
        if (const auto* nested = object.getComponent<Canvas>(); nested && !nested->enabled()) return;
        if (const auto* rt = object.getComponent<RectTransform>()) here = rt->placeIn(parent);
    }
    // An object's own graphics go in before its children's, so children draw over their parent and
    // are hit first.
    for (const auto& c : object.components())
        if (const auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->enabled() && g->alive())
            out.push_back(DrawItem{g, here, &canvas});
    for (const Transform* child : object.transform().children())
        collectFrom(child->gameObject(), here, canvas, out);
}

void UiSystem::collectDrawList(std::vector<DrawItem>& out) const {
    out.clear();
    // An insertion sort: stable (canvases of one sorting order draw in the order they came), and with the
    // few canvases a game has it needs no buffer of its own.
    sorted_.assign(canvases_.begin(), canvases_.end());
    for (size_t i = 1; i < sorted_.size(); ++i)
        for (size_t j = i; j > 0 && sorted_[j - 1]->sortingOrder > sorted_[j]->sortingOrder; --j)
            std::swap(sorted_[j - 1], sorted_[j]);
    // Only root canvases start a walk; nested ones are reached as children of theirs.
    for (const Canvas* c : sorted_)
        if (c->isActiveAndEnabled() && c->isRoot()) collectFrom(c->gameObject(), UiPlacement{}, *c, out);
}

Graphic* UiSystem::raycast(const Vec2& screen) const {
    collectDrawList(scratch_);
    for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it) {
        // Graphics that aren't raycast targets let the point through: a text, off by default,
        // doesn't block the button image beneath it.
        if (!it->graphic->raycastTarget) continue;
        if (it->placement.screenRect().contains(screen)) return const_cast<Graphic*>(it->graphic);
    }
    return nullptr;
}

bool UiSystem::isPointerOverInterface(const Vec2& screen) const {
    return raycast(screen) != nullptr;
}

bool UiSystem::isPointerOverInterface(int pointerId) const {
    for (const Pointer& p : pointers_)
        if (p.id == pointerId) return isPointerOverInterface(p.position);
    return false;
}

Selectable* UiSystem::handlerAt(const Vec2& screen) const {
    const Graphic* hit = raycast(screen);
    if (!hit) return nullptr;
    for (const Transform* t = &hit->transform(); t; t = t->parent()) {
        // A disabled component is passed over and the climb goes on, but an enabled control that
        // isn't interactable is still returned, which lets it swallow the press.
        for (const auto& c : t->gameObject().components())
            if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->enabled() && s->alive()) return s;
    }
    return nullptr;
}

// ---------------------------------------------------------------- pointer

UiSystem::Pointer* UiSystem::pointer(int id, bool create) {
    for (Pointer& p : pointers_)
        if (p.id == id) return &p;
    if (!create) return nullptr;
    Pointer p;
    p.id = id;
    // Growing the vector may move the records, so a Pointer obtained earlier must not be used
    // after this.
    pointers_.push_back(std::move(p));
    return &pointers_.back();
}

void UiSystem::pointerDown(int pointerId, const Vec2& screen) {
    Pointer& p = *pointer(pointerId, true);
    p.position = screen;
    p.down = true;
    p.pressed.reset();
    Selectable* target = handlerAt(screen);
    // A press anywhere but on the field being edited ends the edit, as on a phone.
    if (InputField* f = focused_.get(); f && f != target) f->deactivateInputField();
    // A control that can't be used gets no press record, so the drag and release that follow don't
    // reach it either.
    if (target && target->isInteractable()) {
        p.pressed = target;
        target->pointerDown(screen);
    }
}

void UiSystem::pointerMove(int pointerId, const Vec2& screen) {
    Pointer& p = *pointer(pointerId, true);
    p.position = screen;
    // A control that stops being interactable mid-drag misses the moves but stays recorded, so it
    // still gets its release.
    if (Selectable* s = p.pressed.get(); s && s->isInteractable()) s->pointerDrag(screen);
}

void UiSystem::pointerUp(int pointerId, const Vec2& screen) {
    Pointer* p = pointer(pointerId, false);
    if (!p) return;
    p->position = screen;
    p->down = false;
    // Taken out of the record first, since the erase below may destroy the record; p must not be
    // used after that.
    Ref<Selectable> pressed = std::move(p->pressed);
    p->pressed.reset();
    // The record of pointer 0 survives its release, so queries by id still find its last position.
    if (pointerId != 0) std::erase_if(pointers_, [&](const Pointer& q) { return q.id == pointerId; });
    if (Selectable* s = pressed.get()) {
        // Tested before the control hears of the release, whose handling might change what lies
        // under the pointer.
        const bool over = handlerAt(screen) == s;
        s->pointerUp(screen, over);
        // The click follows the release and checks again, as the release may have made the control
        // unusable.
        if (over && s->isInteractable()) s->pointerClick();
    }
}

void UiSystem::pointerCancel(int pointerId) {
    Pointer* p = pointer(pointerId, false);
    if (!p) return;
    Ref<Selectable> pressed = std::move(p->pressed);
    // Copied because the erase destroys the record. A cancelled press ends as a release elsewhere,
    // so there is no click.
    const Vec2 at = p->position;
    std::erase_if(pointers_, [&](const Pointer& q) { return q.id == pointerId; });
    if (Selectable* s = pressed.get()) s->pointerUp(at, false);
}

bool UiSystem::tap(std::string_view objectName) {
    GameObject* object = world_.find(objectName);
    if (!object) {
        Log::warning("tap: no active object named '" + std::string(objectName) + "'");
        return false;
    }
    const UiRect rect = placementOf(*object).screenRect();
    // The canvas is checked separately because an element outside any canvas can still have a size
    // from its sizeDelta.
    if (rect.size.x <= 0.0f || rect.size.y <= 0.0f || !rootCanvasOf(*object)) {
        Log::warning("tap: '" + std::string(objectName) + "' has no area on any canvas");
        return false;
    }
    const Vec2 at = rect.center();
    const Graphic* hit = raycast(at);
    Selectable* expected = object->getComponentInParent<Selectable>();
    Selectable* handler = handlerAt(at);
    // Either the topmost graphic belongs to the named object, or the press goes to the control the
    // object is part of. Tapping a button's label counts, for example, although the graphic hit is
    // the button's image.
    bool landed =
        hit && (hit->transform().isChildOf(object->transform()) || (expected && handler == expected));
    // The verdict and its wording are settled before the press, because listeners may change or
    // remove the objects involved.
    std::string why;
    if (!landed) {
        why = hit ? "covered by '" + hit->gameObject().name + "'" : "nothing there takes the pointer";
    } else if (handler && !handler->isInteractable()) {
        landed = false;
        why = "'" + handler->gameObject().name + "' is not interactable";
    }
    // Sent even when the target is covered, so whatever lies on top receives the tap as it would
    // from a real pointer.
    pointerDown(kScriptedPointerId, at);
    pointerUp(kScriptedPointerId, at);
    if (!landed) Log::warning("tap: '" + std::string(objectName) + "' not reached: " + why);
    return landed;
}

// ---------------------------------------------------------------- keyboard

void UiSystem::setFocusedInputField(InputField* field) {
    InputField* old = focused_.get();
    // Stored before the old field's edit ends, so code run by that ending already sees the new
    // focus.
    focused_ = field;
    // One field takes the keys at a time: focusing another ends the edit of the first.
    if (old && old != field && old->isFocused()) old->deactivateInputField();
}

void UiSystem::textInput(std::string_view utf8) {
    if (InputField* f = focused_.get()) f->insert(utf8);
}

void UiSystem::keyInput(Key key) {
    InputField* f = focused_.get();
    if (!f) {
        // With no field being edited, Enter activates the selected control and the other keys do
        // nothing.
        if (key == Key::Enter) submit();
        return;
    }
    switch (key) {
        case Key::Backspace:
            f->backspace();
            break;
        case Key::Delete:
            f->deleteForward();
            break;
        case Key::Left:
            f->moveCaret(-1);
            break;
        case Key::Right:
            f->moveCaret(1);
            break;
        case Key::Home:
            f->home();
            break;
        case Key::End:
            f->end();
            break;
        case Key::Enter:
            f->submit();
            break;
        case Key::Escape:
            f->deactivateInputField();
            break;
    }
}

// ---------------------------------------------------------------- navigation

void UiSystem::collectSelectables(std::vector<Selectable*>& out) const {
    out.clear();
    collectDrawList(scratch_);
    for (const DrawItem& item : scratch_) {
        if (!item.graphic->raycastTarget) continue;
        auto* s = item.graphic->gameObject().getComponentInParent<Selectable>();
        if (!s || !s->isInteractable()) continue;
        // A control with several graphics is listed once, at the place of its first in drawing
        // order.
        if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    }
}

void UiSystem::select(Selectable* selectable) {
    // Clearing the old one first means that selecting the same control again leaves it selected.
    if (Selectable* old = selected_.get()) old->setSelected(false);
    selected_ = selectable;
    if (selectable) selectable->setSelected(true);
}

bool UiSystem::navigate(const Vec2& direction) {
    std::vector<Selectable*> candidates;
    collectSelectables(candidates);
    if (candidates.empty()) return false;
    Selectable* current = selected_.get();
    // A selection that has since been hidden or made unusable is no candidate, so navigation
    // starts afresh.
    if (current && std::find(candidates.begin(), candidates.end(), current) == candidates.end())
        current = nullptr;
    if (!current) {
        // Nothing selected yet: start at the top-left control.
        Selectable* best = nullptr;
        float bestScore = 0.0f;
        for (Selectable* s : candidates) {
            const Vec2 c = placementOf(s->gameObject()).screenRect().center();
            // With y pointing up, the smallest x - y is nearest the top left: a centre at (100,
            // 500) scores -400 and beats (300, 500) with -200 and (100, 100) with 0.
            const float score = c.x - c.y;
            if (!best || score < bestScore) {
                best = s;
                bestScore = score;
            }
        }
        // This first move only places the selection; the direction isn't used.
        select(best);
        return true;
    }
    const float len = glm::length(direction);
    if (!(len > 0.0f)) return false;
    const Vec2 dir = direction / len;
    const Vec2 from = placementOf(current->gameObject()).screenRect().center();
    Selectable* best = nullptr;
    float bestScore = 0.0f;
    for (Selectable* s : candidates) {
        if (s == current) continue;
        const Vec2 d = placementOf(s->gameObject()).screenRect().center() - from;
        const float along = glm::dot(d, dir);
        // Drops controls behind the current one or exactly beside it.
        if (along <= 0.0f) continue;
        const float across = std::abs(d.x * dir.y - d.y * dir.x);
        // Moving right, a control 100 straight ahead scores 100 and beats one 60 ahead and 30 to
        // the side, which scores 60 + 2 * 30 = 120.
        const float score = along + 2.0f * across;  // prefer controls straight ahead
        if (!best || score < bestScore) {
            best = s;
            bestScore = score;
        }
    }
    if (!best) return false;
    select(best);
    return true;
}

bool UiSystem::submit() {
    Selectable* s = selected_.get();
    if (!s || !s->isInteractable()) return false;
    s->pointerClick();
    return true;
}

void UiSystem::sceneUnloading() {
    // Presses and focus on the old scene's controls end with it; persistent controls are released too.
    for (Pointer& p : pointers_)
        if (Selectable* s = p.pressed.get()) s->pointerUp(p.position, false);
    // Done after the releases above, which still need the records. Pointer 0 keeps its record and
    // position, and only its press is dropped.
    std::erase_if(pointers_, [](const Pointer& p) { return p.id != 0; });
    for (Pointer& p : pointers_) p.pressed.reset();
    if (InputField* f = focused_.get()) f->deactivateInputField();
    select(nullptr);
}

}  // namespace kw
