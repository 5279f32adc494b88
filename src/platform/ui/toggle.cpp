/*
 * Switches toggles on and off and keeps grouped ones exclusive. State changes go through
 * Toggle::apply, which may refuse, then stores the state, updates the check mark, has the group
 * switch the others off and finally notifies. The group does its part by calling apply on its
 * other members, lifting its allowSwitchOff rule meanwhile. Toggle and group point at each other,
 * so joining, leaving and destruction update both sides.
 */
#include "platform/ui/toggle.h"

#include <algorithm>

namespace kw {

void Toggle::awake() {
    refreshGraphic();
}

void Toggle::start() {
    refreshGraphic();
}

void Toggle::onDestroy() {
    if (ToggleGroup* g = group_.get()) g->remove(*this);
}

void Toggle::setGroup(ToggleGroup* group) {
    // Rejoining the same group would otherwise move the toggle to the end of the joining order.
    if (group_.get() == group) return;
    if (ToggleGroup* old = group_.get()) old->remove(*this);
    group_ = group;
    if (!group) return;
    // Asked before joining, so that the newcomer's own state doesn't count.
    const bool othersOn = group->anyTogglesOn();
    group->add(*this);
    if (isOn_ && othersOn) apply(false, true);
}

void Toggle::setIsOn(bool on) {
    apply(on, true);
}
void Toggle::setIsOnWithoutNotify(bool on) {
    apply(on, false);
}

void Toggle::pointerClick() {
    if (!isInteractable()) return;
    setIsOn(!isOn_);
}

void Toggle::apply(bool on, bool notify) {
    ToggleGroup* g = group_.get();
    if (!on && isOn_ && g && !g->allowSwitchOff) {
        // The one toggle on in a group that must keep one: switching it off is refused.
        bool otherOn = false;
        for (Toggle* t : g->toggles_) otherOn |= t != this && t->isOn_;
        if (!otherOn) return;
    }
    if (on == isOn_) return;
    // Stored before the group is told, so listeners of the toggles going off already see this one
    // on; its own listeners run last.
    isOn_ = on;
    refreshGraphic();
    if (on && g) g->toggleTurnedOn(*this, notify);
    if (notify) onValueChanged.invoke(isOn_);
}

void Toggle::refreshGraphic() {
    if (Graphic* check = graphic.get()) check->setEnabled(isOn_);
}

// ---------------------------------------------------------------- group

bool ToggleGroup::anyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Toggle* t) { return t->isOn(); });
}

Toggle* ToggleGroup::firstActiveToggle() const {
    for (Toggle* t : toggles_)
        if (t->isOn()) return t;
    return nullptr;
}

std::vector<Toggle*> ToggleGroup::activeToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles_)
        if (t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::setAllTogglesOff(bool notify) {
    // apply reads this flag to refuse a switch-off, so it is lifted for the loop and then put
    // back.
    const bool keep = allowSwitchOff;
    allowSwitchOff = true;
    // Copy: a listener may leave the group while we go through it.
    const std::vector<Toggle*> members = toggles_;
    for (Toggle* t : members)
        if (t->alive()) t->apply(false, notify);
    allowSwitchOff = keep;
}

void ToggleGroup::start() {
    Toggle* first = firstActiveToggle();
    if (first) {
        // Several toggles may have been set on before they were grouped or checked; the first in
        // joining order stays on.
        toggleTurnedOn(*first, true);
    } else if (!allowSwitchOff && !toggles_.empty()) {
        toggles_.front()->apply(true, true);
    }
}

void ToggleGroup::onDestroy() {
    // Toggles that outlive the group carry on as ungrouped ones.
    for (Toggle* t : toggles_) t->group_.reset();
    toggles_.clear();
}

void ToggleGroup::add(Toggle& t) {
    if (std::find(toggles_.begin(), toggles_.end(), &t) == toggles_.end()) toggles_.push_back(&t);
}

void ToggleGroup::remove(Toggle& t) {
    std::erase(toggles_, &t);
}

void ToggleGroup::toggleTurnedOn(Toggle& on, bool notify) {
    // A copy, because listeners run by apply may change the membership during the loop.
    const std::vector<Toggle*> members = toggles_;
    const bool keep = allowSwitchOff;
    allowSwitchOff = true;  // the others may go off now that `on` is on
    for (Toggle* t : members)
        if (t != &on && t->alive() && t->isOn()) t->apply(false, notify);
    allowSwitchOff = keep;
}

}  // namespace kw
