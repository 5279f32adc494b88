#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

enum class AnimatorParameterType : uint8_t { Float, Int, Bool, Trigger };

/// A value an animator's transitions test. A trigger is a bool that a transition using it clears.
struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode : uint8_t {
    If,        ///< the bool or trigger is set
    IfNot,     ///< the bool is clear
    Greater,   ///< the float or int is above the threshold
    Less,      ///< the float or int is below the threshold
    Equals,    ///< the int equals the threshold
    NotEqual,  ///< the int differs from the threshold
};

struct AnimatorCondition {
    int parameter = -1;  ///< index into the controller's parameters; -1 never holds
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

/// Something a state asks of the game when its normalised time passes `normalizedTime` (0 = its start,
/// 1 = its end): the cut scene's "StartGamePlay", a footstep, the moment a magazine drops.
struct AnimatorEvent {
    float normalizedTime = 0.0f;
    std::string function;         ///< what is asked, by name
    std::string stringParameter;  ///< optional arguments, as the receiver expects them
    float floatParameter = 0.0f;
    int intParameter = 0;
};

struct AnimatorState {
    std::string name;
    float length = 1.0f;  ///< seconds at speed 1
    bool loop = false;
    float speed = 1.0f;                 ///< multiplies the animator's speed
    std::vector<AnimatorEvent> events;  ///< kept in order of their normalised time
};

/// A way from one state to another: taken when every condition holds and, with an exit time, once the
/// state's normalised time has reached it (for a looping state: each time it passes it within a loop).
struct AnimatorTransition {
    int from = -1;  ///< state index; -1 = from any state
    int to = -1;    ///< state index; -1 marks a transition that was built wrong and is never taken
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    bool canTransitionToSelf = true;  ///< for any-state transitions: may restart the state it is in
};

/// The states of an animator and the ways between them: data that content supplies, shared (read-only)
/// by every animator that uses it. Build it in this order: parameters, states, transitions and events.
/// Names that are not known when used are reported once and the piece that uses them does nothing.
///
///     auto c = std::make_shared<AnimatorController>("Rifle");
///     c->addTrigger("Fire");
///     c->addState("Idle", 1.0f, true);
///     c->addState("Fire", 0.2f);
///     c->addAnyStateTransition("Fire").when("Fire");
///     c->addExit("Fire", "Idle");
class AnimatorController {
  public:
    explicit AnimatorController(std::string name = "Animator Controller");

    const std::string& name() const { return name_; }

    // ---- building ----
    AnimatorController& addBool(std::string name, bool value = false);
    AnimatorController& addTrigger(std::string name);
    AnimatorController& addFloat(std::string name, float value = 0.0f);
    AnimatorController& addInt(std::string name, int value = 0);
    /// Adds a state and returns it for further settings. The first state added is the default one.
    AnimatorState& addState(std::string name, float length, bool loop = false);
    void setDefaultState(std::string_view name);
    /// Sets up the transition just added.
    class TransitionBuilder {
      public:
        TransitionBuilder(AnimatorController& owner, size_t index) : owner_(owner), index_(index) {}
        /// A condition on a bool or trigger (If / IfNot) or on a number (the other modes).
        TransitionBuilder& when(std::string_view parameter,
                                AnimatorConditionMode mode = AnimatorConditionMode::If,
                                float threshold = 0.0f);
        /// Waits for the state's normalised time to reach `normalizedTime`.
        TransitionBuilder& exitTime(float normalizedTime);
        /// An any-state transition that does not restart the state it leads to.
        TransitionBuilder& notToSelf();
        AnimatorTransition& transition() const { return owner_.transitions_[index_]; }

      private:
        AnimatorController& owner_;
        size_t index_;
    };

    /// A transition between two named states. Transitions are tried in the order they were added,
    /// those from any state first.
    TransitionBuilder addTransition(std::string_view from, std::string_view to);
    TransitionBuilder addAnyStateTransition(std::string_view to);
    /// The way on from a state that does not loop, taken when it ends.
    TransitionBuilder addExit(std::string_view from, std::string_view to);
    /// Adds an event to a named state at a normalised time (0..1).
    AnimatorController& addEvent(std::string_view state, float normalizedTime, std::string function,
                                 std::string stringParameter = {});

    // ---- reading ----
    int stateIndex(std::string_view name) const;  ///< -1 when there is no such state
    int parameterIndex(std::string_view name) const;
    int defaultState() const { return defaultState_; }
    const std::vector<AnimatorState>& states() const { return states_; }
    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::vector<AnimatorTransition>& transitions() const { return transitions_; }

  private:
    AnimatorController& addParameter(AnimatorParameter p);
    TransitionBuilder addTransitionIndexed(int from, int to);
    int knownState(std::string_view name, const char* use) const;
    static float clampTime(float t);

    std::string name_;
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorState> states_;
    std::vector<AnimatorTransition> transitions_;
    int defaultState_ = -1;
};

}  // namespace kw
