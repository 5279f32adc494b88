/*
 * Builds the tables of a state graph: parameters, states with their events, and transitions with
 * their conditions. Names are turned into vector indexes at the moment of the call, so what a
 * transition, condition or event refers to must already have been added. A failed lookup is logged
 * and comes back as -1, which is either stored as an entry that cannot fire or makes the call do
 * nothing. The tables grow at the end and nothing here erases from them, which keeps the stored
 * indexes valid.
 */
#include "platform/animation/animator_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"

namespace kw {

AnimatorController::AnimatorController(std::string name) : name_(std::move(name)) {}

// The add functions for the four types all end here. A repeated name is dropped even when its type
// differs, so conditions and name lookups refer to the first declaration.
AnimatorController& AnimatorController::addParameter(AnimatorParameter p) {
    if (parameterIndex(p.name) >= 0) {
        Log::errorOnce("animator-param-twice/" + name_ + "/" + p.name,
                       "animator controller '" + name_ + "' declares the parameter '" + p.name +
                           "' twice; the first one stays");
        return *this;
    }
    parameters_.push_back(std::move(p));
    return *this;
}

AnimatorController& AnimatorController::addBool(std::string name, bool value) {
    AnimatorParameter p{std::move(name), AnimatorParameterType::Bool};
    p.defaultBool = value;
    return addParameter(std::move(p));
}

AnimatorController& AnimatorController::addTrigger(std::string name) {
    return addParameter({std::move(name), AnimatorParameterType::Trigger});
}

AnimatorController& AnimatorController::addFloat(std::string name, float value) {
    AnimatorParameter p{std::move(name), AnimatorParameterType::Float};
    p.defaultFloat = value;
    return addParameter(std::move(p));
}

AnimatorController& AnimatorController::addInt(std::string name, int value) {
    AnimatorParameter p{std::move(name), AnimatorParameterType::Int};
    p.defaultInt = value;
    return addParameter(std::move(p));
}

AnimatorState& AnimatorController::addState(std::string name, float length, bool loop) {
    // NaN compares false with everything, so `length <= 0` alone would let it through; isfinite
    // catches it, along with the infinities.
    if (!std::isfinite(length) || length <= 0.0f) {
        Log::errorOnce("animator-length/" + name_ + "/" + name,
                       "animator controller '" + name_ + "': state '" + name + "' has the length " +
                           std::to_string(length) + "; it lasts a thousandth of a second instead");
        length = 0.001f;
    }
    AnimatorState s;
    s.name = std::move(name);
    s.length = length;
    s.loop = loop;
    states_.push_back(std::move(s));
    // Index 0 becomes the default once, when the first state arrives; later states leave the
    // choice alone, including one made by setDefaultState.
    if (defaultState_ < 0) defaultState_ = 0;
    // The reference points into `states_`, and the next addState may move that vector's storage.
    // Finish setting up one state before adding another.
    return states_.back();
}

void AnimatorController::setDefaultState(std::string_view name) {
    const int i = knownState(name, "the default state");
    // An unknown name keeps the default that was there before.
    if (i >= 0) defaultState_ = i;
}

int AnimatorController::stateIndex(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return int(i);
    return -1;
}

int AnimatorController::parameterIndex(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return int(i);
    return -1;
}

// The lookup for building: it returns -1 like stateIndex but also logs, with `use` saying what the
// name was wanted for. The log key holds the controller and the name but not `use`, so a name
// missing for both a transition and an event shares one key.
int AnimatorController::knownState(std::string_view name, const char* use) const {
    const int i = stateIndex(name);
    if (i < 0)
        Log::errorOnce("animator-state/" + name_ + "/" + std::string(name),
                       "animator controller '" + name_ + "' has no state '" + std::string(name) + "' for " +
                           use + "; that part is left out");
    return i;
}

AnimatorController::TransitionBuilder AnimatorController::addTransitionIndexed(int from, int to) {
    AnimatorTransition t;
    t.from = from;
    t.to = to;
    transitions_.push_back(std::move(t));
    // The builder gets an index, not a pointer, so it still finds its transition after
    // `transitions_` has grown and moved.
    return TransitionBuilder(*this, transitions_.size() - 1);
}

AnimatorController::TransitionBuilder AnimatorController::addTransition(std::string_view from,
                                                                        std::string_view to) {
    const int f = knownState(from, "a transition");
    const int t = knownState(to, "a transition");
    // A failed source lookup gives -1, which as `from` would mean any state, so it is stored as
    // -2. With Idle at index 0, a transition from a misspelt name to Idle is stored as from -2, to
    // -1.
    return addTransitionIndexed(f < 0 ? -2 : f, f < 0 ? -1 : t);  // an unknown source: never taken
}

AnimatorController::TransitionBuilder AnimatorController::addAnyStateTransition(std::string_view to) {
    return addTransitionIndexed(-1, knownState(to, "a transition"));
}

AnimatorController::TransitionBuilder AnimatorController::addExit(std::string_view from,
                                                                  std::string_view to) {
    TransitionBuilder b = addTransition(from, to);
    // An exit time of 1 is the end of one pass. The builder is returned, so conditions can still
    // be added, and they must then hold as well.
    b.exitTime(1.0f);
    return b;
}

AnimatorController& AnimatorController::addEvent(std::string_view state, float normalizedTime,
                                                 std::string function, std::string stringParameter) {
    const int i = knownState(state, "an event");
    if (i < 0) return *this;
    // clampTime passes NaN through, since both of its comparisons are false, and upper_bound needs
    // ordered values. Infinity also becomes 0 here, not 1.
    if (!std::isfinite(normalizedTime)) normalizedTime = 0.0f;
    std::vector<AnimatorEvent>& events = states_[size_t(i)].events;
    AnimatorEvent e;
    e.normalizedTime = clampTime(normalizedTime);
    e.function = std::move(function);
    e.stringParameter = std::move(stringParameter);
    // Kept in time order; events at the same time keep the order they were added in.
    auto at = std::upper_bound(events.begin(), events.end(), e.normalizedTime,
                               [](float t, const AnimatorEvent& x) { return t < x.normalizedTime; });
    // With events at 0.2, 0.5 and 0.8, a new one at 0.5 goes in at index 2, just before 0.8.
    events.insert(at, std::move(e));
    return *this;
}

float AnimatorController::clampTime(float t) {
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

AnimatorController::TransitionBuilder& AnimatorController::TransitionBuilder::when(std::string_view parameter,
                                                                                   AnimatorConditionMode mode,
                                                                                   float threshold) {
    const int p = owner_.parameterIndex(parameter);
    if (p < 0)
        Log::errorOnce("animator-condition/" + owner_.name_ + "/" + std::string(parameter),
                       "animator controller '" + owner_.name_ + "' has no parameter '" +
                           std::string(parameter) +
                           "' for a transition's condition; the transition is never taken");
    // Stored even when `p` is -1: a condition that cannot hold blocks the transition, whereas
    // leaving it out would let the transition run with one test fewer.
    transition().conditions.push_back({p, mode, threshold});
    return *this;
}

AnimatorController::TransitionBuilder& AnimatorController::TransitionBuilder::exitTime(float normalizedTime) {
    AnimatorTransition& t = transition();
    t.hasExitTime = true;
    // Negative, NaN and infinite times fall back to the end of the pass. Values above 1 are kept,
    // so 2.5 stays 2.5.
    t.exitTime = std::isfinite(normalizedTime) && normalizedTime >= 0.0f ? normalizedTime : 1.0f;
    return *this;
}

AnimatorController::TransitionBuilder& AnimatorController::TransitionBuilder::notToSelf() {
    transition().canTransitionToSelf = false;
    return *this;
}

}  // namespace kw
