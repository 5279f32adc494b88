#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/ui/selectable.h"

namespace kw {

class ToggleGroup;

/// An on/off switch. A tap flips it. In a group, turning one toggle on turns the others off.
class Toggle : public Selectable {
  public:
    UiEvent<bool> onValueChanged;
    Ref<Graphic> graphic;  ///< the check mark: shown (enabled) exactly while the toggle is on

    bool isOn() const { return isOn_; }
    /// Sets the state and raises `onValueChanged` when it changed. In a group that may not be left with
    /// every toggle off, switching off the one that is on is refused.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);

    ToggleGroup* group() const { return group_.get(); }
    /// Joins a group (nullptr leaves it). Joining switched on, into a group that already has one on,
    /// turns the newcomer off.
    void setGroup(ToggleGroup* group);

    void pointerClick() override;
    void awake() override;
    void start() override;  ///< shows the check mark set up after the toggle was made
    void onDestroy() override;

  private:
    friend class ToggleGroup;
    void apply(bool on, bool notify);
    void refreshGraphic();

    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

/// Keeps a set of toggles mutually exclusive: at most one is on, and exactly one unless
/// `allowSwitchOff`.
class ToggleGroup : public Component {
  public:
    bool allowSwitchOff = false;

    /// In the order they joined.
    const std::vector<Toggle*>& toggles() const { return toggles_; }
    bool anyTogglesOn() const;
    /// The first toggle, in joining order, that is on; nullptr when none is.
    Toggle* firstActiveToggle() const;
    std::vector<Toggle*> activeToggles() const;
    /// Switches every toggle off, even when the group does not allow it (a reset by the game).
    void setAllTogglesOff(bool notify = true);

    /// Makes the state valid at the group's first frame: one toggle on at most, and the first one on when
    /// none is and the group does not allow that.
    void start() override;
    void onDestroy() override;

  private:
    friend class Toggle;
    void add(Toggle& t);
    void remove(Toggle& t);
    void toggleTurnedOn(Toggle& t, bool notify);

    std::vector<Toggle*> toggles_;
};

}  // namespace kw
