/*
 * Turns fingers on the screen into held buttons, stick movement and view turning on the control
 * rig. `layout` computes the positions and sizes that the hit tests rely on, so it has to run
 * before touches can land properly. `fingerDown` gives a finger one role, which it keeps until it
 * lifts; `fingerMove` and `fingerUp` act on that role, not on where the finger has slid to.
 * Buttons, stick and finger slots are shared state, and `fingerUp` is where a finger's hold on
 * them ends.
 */
#include "platform/input/touch_controls.h"

#include <algorithm>

#include "platform/engine/settings_store.h"
#include "platform/input/control_rig.h"

namespace kw {

namespace {
// Where each button sits on a screen 720 pixels high, right-handed: offset from a corner and radius.
struct Place {
    Control control;
    bool fromTop;  ///< measured from the top-right corner, else from the bottom-right
    // `dx` counts leftwards from the right edge, `dy` inwards from the top or bottom edge.
    // `layout` mirrors x for left-handed play.
    float dx, dy, radius;
};
constexpr std::array<Place, 12> kPlaces = {{
    {Control::Fire, false, 190, 200, 72},
    {Control::Aim, false, 350, 110, 50},
    {Control::Reload, false, 330, 260, 44},
    {Control::Jump, false, 70, 310, 42},
    {Control::Prone, false, 70, 195, 38},
    {Control::Crouch, false, 70, 80, 40},
    {Control::Melee, false, 200, 380, 40},
    {Control::Grenade, false, 320, 405, 40},
    {Control::FireMode, false, 470, 235, 36},
    {Control::WeaponSwitch, false, 480, 90, 40},
    {Control::Flashlight, true, 150, 55, 30},
    {Control::Pause, true, 60, 55, 32},
}};
constexpr float kStickRadius = 90.0f;
constexpr float kStickRestX = 190.0f, kStickRestY = 190.0f;
}  // namespace

void TouchControls::layout(const Vec2& screen, const SettingsStore& settings) {
    screen_ = screen;
    leftHanded_ = settings.getInt(kTouchLeftHandedKey, 0) == 1;
    float size = settings.getFloat(kTouchSizeKey, 1.0f);
    // Checked before the clamp, because NaN compares false with both limits.
    if (!std::isfinite(size)) size = 1.0f;
    size = clamp(size, 0.6f, 1.6f);
    // The shorter side decides, so buttons also fit a screen held upright. 1920 by 1080 at size 1
    // gives a scale of 1.5.
    scale_ = std::min(screen.x, screen.y) / 720.0f * size;
    auto mirror = [&](float x) { return leftHanded_ ? screen.x - x : x; };
    for (size_t i = 0; i < kPlaces.size(); ++i) {
        const Place& p = kPlaces[i];
        Button& b = buttons_[i];
        b.control = p.control;
        // At that scale the fire button lies at x = 1920 - 285 = 1635 and y = 1080 - 300 = 780
        // with radius 108; left-handed, x becomes 285.
        b.centre = {mirror(screen.x - p.dx * scale_), p.fromTop ? p.dy * scale_ : screen.y - p.dy * scale_};
        b.radius = p.radius * scale_;
    }
    stick_.radius = kStickRadius * scale_;
    stickRest_ = {mirror(kStickRestX * scale_), screen.y - kStickRestY * scale_};
    // A stick in use keeps its base, so a new layout does not shift it under the thumb. `fingerUp`
    // later sends it to the new rest place.
    if (!stick_.active) stick_.base = stick_.knob = stickRest_;
}

bool TouchControls::inStickZone(const Vec2& p) const {
    const float x = leftHanded_ ? screen_.x - p.x : p.x;
    // On 1920 by 1080 the zone is x below 768 and y above 324, the lower part of the stick's side.
    return x < screen_.x * 0.4f && p.y > screen_.y * 0.3f;
}

const TouchControls::Button* TouchControls::buttonAt(const Vec2& p) const {
    const Button* best = nullptr;
    float bestDistance = 0.0f;
    for (const Button& b : buttons_) {
        // A little slack around each button: thumbs are wide and the screen cannot be felt.
        const float d = glm::length(p - b.centre);
        // The slack can make neighbouring buttons overlap; the nearest centre then wins, whatever
        // the order in the table.
        if (d <= b.radius * 1.15f && (!best || d < bestDistance)) {
            best = &b;
            bestDistance = d;
        }
    }
    return best;
}

TouchControls::Finger* TouchControls::find(int64_t id) {
    for (Finger& f : fingers_)
        if (f.role != Role::None && f.id == id) return &f;
    return nullptr;
}

bool TouchControls::fingerDown(int64_t id, const Vec2& p) {
    // Lifting the old finger first releases its button or stick, which would otherwise stay held
    // once the slot is lost.
    if (Finger* old = find(id)) {  // a lost "up": start the finger afresh
        fingerUp(id);
        (void)old;
    }
    Finger* slot = nullptr;
    for (Finger& f : fingers_)
        if (f.role == Role::None) {
            slot = &f;
            break;
        }
    if (!slot) return false;  // more fingers than we track: the extra ones do nothing
    rig_.noteSource(InputSource::Touch);
    slot->id = id;
    slot->last = p;
    slot->button = -1;
    // The finger still takes a slot as `Ignored`, so sliding off the interface does not turn it
    // into a look or stick finger.
    if (!rig_.gameplayActive() || rig_.isOverInterface(p)) {
        slot->role = Role::Ignored;
        return false;
    }
    if (const Button* b = buttonAt(p)) {
        slot->role = Role::Button;
        slot->button = int(b - buttons_.data());
        buttons_[size_t(slot->button)].held = true;
        rig_.setHeld(b->control, InputSource::Touch, true);
    } else if (inStickZone(p) && !stick_.active) {
        // The base moves to where the thumb lands, so the stick starts at zero. A second finger in
        // the zone falls through to `Look`.
        slot->role = Role::Stick;
        stick_.active = true;
        stick_.base = stick_.knob = p;
        rig_.setMove(InputSource::Touch, Vec2(0.0f));
    } else {
        slot->role = Role::Look;
    }
    return true;
}

void TouchControls::updateStick(const Vec2& p) {
    Vec2 offset = p - stick_.base;
    const float len = glm::length(offset);
    // Limits the length and keeps the direction. With radius 90, an offset of (90, -120) has
    // length 150 and shrinks to (54, -72), so the rig gets (0.6, 0.8).
    if (len > stick_.radius && len > 0.0f) offset *= stick_.radius / len;
    stick_.knob = stick_.base + offset;
    const Vec2 value = stick_.radius > 0.0f ? offset / stick_.radius : Vec2(0.0f);
    rig_.setMove(InputSource::Touch, {value.x, -value.y});  // up the screen is forward
}

void TouchControls::fingerMove(int64_t id, const Vec2& p) {
    Finger* f = find(id);
    if (!f) return;
    const Vec2 delta = p - f->last;
    // Updated for each role, so `delta` covers just the step since this finger's previous event.
    f->last = p;
    switch (f->role) {
        case Role::Stick:
            updateStick(p);
            break;
        case Role::Look:
        case Role::Button: {
            // Only the fire button turns the view; a thumb resting on another button must not.
            if (f->role == Role::Button && buttons_[size_t(f->button)].control != Control::Fire) break;
            // A drag over the full screen height turns the view by `kLookDegreesPerScreen`. Both
            // axes use the height, so they turn at the same rate; the floor of 1 prevents a
            // division by zero.
            const float perPixel = kLookDegreesPerScreen / std::max(screen_.y, 1.0f);
            rig_.addLook({delta.x * perPixel, -delta.y * perPixel});
            break;
        }
        default:
            break;
    }
}

void TouchControls::fingerUp(int64_t id) {
    Finger* f = find(id);
    if (!f) return;
    if (f->role == Role::Button) {
        Button& b = buttons_[size_t(f->button)];
        b.held = false;
        bool stillHeld = false;  // another finger may rest on the same button
        // Without this check, lifting one of two fingers on a button would release the control
        // under the other.
        for (const Finger& g : fingers_)
            if (&g != f && g.role == Role::Button && g.button == f->button) stillHeld = true;
        b.held = stillHeld;
        if (!stillHeld) rig_.setHeld(b.control, InputSource::Touch, false);
    } else if (f->role == Role::Stick) {
        stick_.active = false;
        stick_.base = stick_.knob = stickRest_;
        rig_.setMove(InputSource::Touch, Vec2(0.0f));
    }
    *f = Finger{};
}

void TouchControls::releaseAll() {
    // A finger still on the glass afterwards has no slot, so its moves and its lift are skipped
    // until it goes down again.
    for (Finger& f : fingers_)
        if (f.role != Role::None) fingerUp(f.id);
}

}  // namespace kw
