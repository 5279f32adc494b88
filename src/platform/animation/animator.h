#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animator_controller.h"
#include "platform/engine/component.h"

namespace kw {

class Animator;

/// Implemented by components that want the events of the animator on their object: a cut scene's
/// "StartGamePlay", say. Each event reaches every such component that is switched on.
class AnimatorEventReceiver {
  public:
    virtual ~AnimatorEventReceiver() = default;
    virtual void onAnimatorEvent(Animator& animator, const AnimatorEvent& event) = 0;
};

/// Where an animator stands: its state and how far through it.
struct AnimatorStateInfo {
    std::string_view name;        ///< empty while the animator has no controller
    float normalizedTime = 0.0f;  ///< 0 at the start, 1 at the end of one pass; keeps growing while the
                                  ///< state loops or holds its last pose (2.5 = halfway through the third)
    float length = 0.0f;          ///< seconds of one pass at speed 1
    bool loop = false;
    bool isName(std::string_view n) const { return name == n; }
};

/// Plays an AnimatorController: holds the parameter values, the current state and its normalised time,
/// which advances with game time x `speed` x the state's speed (with `useUnscaledTime`, with real
/// time). It steps after the frame's updates, routines and delayed calls: parameters set during the
/// frame are seen at its end. Each step first advances time (firing the events passed on the way),
/// then takes at most one transition; a state entered starts at time 0.
///
/// Switched off and on again (or its object hidden and shown), it starts over from the default state with
/// the parameters' default values, unless `keepStateOnDisable`: a weapon drawn again plays its draw
/// again.
class Animator : public Component {
  public:
    std::shared_ptr<const AnimatorController> controller;
    float speed = 1.0f;            ///< multiplies every state's speed; below 0 is held at 0
    bool useUnscaledTime = false;  ///< runs on while the game clock is slowed or stopped
    bool keepStateOnDisable = false;

    /// True once a controller with at least one state is in place.
    bool isInitialized() const;

    // ---- parameters ----
    // Setting one the controller does not declare is reported once and remembered all the same.
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool getTrigger(std::string_view name) const;
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;
    void setInteger(std::string_view name, int value);
    int getInteger(std::string_view name) const;
    bool hasParameter(std::string_view name) const;

    // ---- states ----
    /// The current state (only layer 0 exists; other layers read as no state).
    AnimatorStateInfo currentStateInfo(int layer = 0) const;
    /// Jumps to a state at a normalised time (events before that time do not fire).
    void play(std::string_view state, float normalizedTime = 0.0f);
    /// Back to the default state and the parameters' defaults.
    void rebind();

    // ---- events ----
    using EventListener = std::function<void(Animator&, const AnimatorEvent&)>;
    /// Adds a listener for every event; returns a number to remove it by.
    int addEventListener(EventListener listener);
    void removeEventListener(int id);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

    /// Advances by `seconds` of animation time at once (the frame step does this with the frame's time).
    void advance(float seconds);

  private:
    struct Value {
        std::string name;
        AnimatorParameterType type;
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct Listener {
        int id;
        EventListener fn;
    };

    void bindIfChanged();
    Value* find(std::string_view name, AnimatorParameterType type, const char* use);
    const Value* find(std::string_view name) const;
    void enter(int state);
    void fireEvents(float from, float to, bool includeFrom);
    void dispatch(const AnimatorEvent& event);
    bool conditionsHold(const AnimatorTransition& t) const;
    bool exitTimeReached(const AnimatorTransition& t, float previous) const;
    void takeTransition(float previous);

    const AnimatorController* bound_ = nullptr;
    std::vector<Value> values_;
    int state_ = -1;
    float time_ = 0.0f;       ///< normalised time in the current state
    bool freshState_ = true;  ///< events at time 0 still to fire
    bool resetOnEnable_ = false;
    std::vector<Listener> listeners_;
    int nextListenerId_ = 1;
    int dispatching_ = 0;
};

}  // namespace kw
