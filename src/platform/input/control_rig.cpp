/*
 * Merges what several input sources hold, push and turn into one snapshot per frame. The feeding
 * calls write to gathering fields; beginFrame copies these into frame_, which the game reads, and
 * clears what counts only once: edges, look and navigation. Holds and sticks stay until their
 * source changes them. Each source has its own bit or slot, so one letting go does not cut another
 * off. ControlsPanel counts the shown panels in the rig, and that count decides whether gameplay
 * is active.
 */
#include "platform/input/control_rig.h"

#include <string>

#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/ui/ui_system.h"

namespace kw {

ControlRig::ControlRig(World& world) : world_(world), touch_(*this) {
    touch_.layout(screen_, world_.settings());
}

float ControlRig::axis(std::string_view name) const {
    if (name == kAxisMoveX) return frame_.move.x;
    if (name == kAxisMoveY) return frame_.move.y;
    Log::errorOnce("input-axis:" + std::string(name), "no input axis named '" + std::string(name) + "'");
    return 0.0f;
}

void ControlRig::setHeld(Control c, InputSource source, bool down) {
    const size_t i = size_t(c);
    if (i >= holders_.size()) return;
    // Bits follow the InputSource order: Touch is 2, so its bit is 4. Keyboard and Touch together
    // make 5; when Touch lets go, 1 is left and the control is still held.
    const uint8_t bit = uint8_t(1u << unsigned(source));
    const bool wasHeld = holders_[i] != 0;
    holders_[i] = down ? uint8_t(holders_[i] | bit) : uint8_t(holders_[i] & ~bit);
    const bool isHeld = holders_[i] != 0;
    // Only the first source down and the last one up make an edge; a second source joining in
    // gives no new press.
    if (!wasHeld && isHeld) wentDown_[i] = true;
    if (wasHeld && !isHeld) cameUp_[i] = true;
    if (down) lastSource_ = source;
}

void ControlRig::tap(Control c, InputSource source) {
    setHeld(c, source, true);
    setHeld(c, source, false);
}

void ControlRig::setMove(InputSource source, const Vec2& value) {
    const size_t i = size_t(source);
    if (i >= moves_.size()) return;
    moves_[i] = Vec2(std::isfinite(value.x) ? value.x : 0.0f, std::isfinite(value.y) ? value.y : 0.0f);
    if (value != Vec2(0.0f)) lastSource_ = source;
}

void ControlRig::addLook(const Vec2& degrees) {
    if (std::isfinite(degrees.x) && std::isfinite(degrees.y)) lookSum_ += degrees;
}

void ControlRig::releaseAll(InputSource source) {
    for (int c = 0; c < kControlCount; ++c) setHeld(Control(c), source, false);
    setMove(source, Vec2(0.0f));
    if (source == InputSource::Touch) touch_.releaseAll();
}

void ControlRig::releaseAll() {
    for (int s = 0; s < kInputSourceCount; ++s) releaseAll(InputSource(s));
    // Look is one sum for all sources, so only a full release can drop it.
    lookSum_ = Vec2(0.0f);
}

void ControlRig::beginFrame() {
    for (size_t i = 0; i < size_t(kControlCount); ++i) {
        frame_.pressed[i] = wentDown_[i];
        frame_.released[i] = cameUp_[i];
        // A tap that went down and up since the last frame is held for this one frame.
        frame_.held[i] = holders_[i] != 0 || wentDown_[i];
        // Cleared after the copy, so an edge shows in one frame only.
        wentDown_[i] = cameUp_[i] = false;
    }
    Vec2 sum(0.0f);
    for (size_t s = 0; s < moves_.size(); ++s) {
        const Vec2 m = moves_[s];
        sum += m;
        const float own = glm::length(m);
        frame_.moves[s] = own > 1.0f ? m / own : m;
    }
    const float len = glm::length(sum);
    // A sum of (1, 1) has length 1.41 and becomes about (0.71, 0.71); a half push stays a half
    // push.
    frame_.move = len > 1.0f ? sum / len : sum;
    frame_.look = lookSum_;
    lookSum_ = Vec2(0.0f);
    frame_.navigation = navigationNow_;
    // navigationNow_ gathers only the steps; submit and cancel have flags of their own and must be
    // set after the copy above, which overwrites them.
    frame_.navigation.submit = submitNow_;
    frame_.navigation.cancel = cancelNow_;
    navigationNow_ = {};
    submitNow_ = cancelNow_ = false;
    if (frame_.navigation.dx != 0 || frame_.navigation.dy != 0 || frame_.navigation.submit) {
        // Navigation y runs down the screen; the interface's screen space runs up.
        UiSystem& ui = world_.system<UiSystem>();
        if (frame_.navigation.dx != 0) ui.navigate({float(frame_.navigation.dx), 0.0f});
        if (frame_.navigation.dy != 0) ui.navigate({0.0f, -float(frame_.navigation.dy)});
        if (frame_.navigation.submit) ui.submit();
    }
    touch_.layout(screen_, world_.settings());
}

void ControlRig::navigate(int dx, int dy) {
    navigationNow_.dx += dx;
    navigationNow_.dy += dy;
}

void ControlRig::setScreenSize(const Vec2& pixels) {
    // A width or height below one pixel is ignored and the last usable size stays.
    if (pixels.x >= 1.0f && pixels.y >= 1.0f) screen_ = pixels;
    touch_.layout(screen_, world_.settings());
}

bool ControlRig::isOverInterface(const Vec2& pixels) const {
    const UiSystem* ui = world_.findSystem<UiSystem>();
    return ui && ui->isPointerOverInterface(ui->screenPointFromWindow(pixels));
}

bool ControlRig::touchControlsVisible() const {
    if (!gameplayActive()) return false;
    return lastSource_ == InputSource::Touch || world_.settings().getInt(kTouchAlwaysKey, 0) == 1;
}

void ControlsPanel::onEnable() {
    ++world().system<ControlRig>().panels_;
}

void ControlsPanel::onDisable() {
    ControlRig& rig = world().system<ControlRig>();
    // While another panel is still shown the fingers keep their controls; only the last one to go
    // lets them off.
    if (--rig.panels_ <= 0) {
        rig.panels_ = 0;
        // Fingers on the controls must not keep firing behind a pause or result panel.
        rig.releaseAll(InputSource::Touch);
    }
}

}  // namespace kw
