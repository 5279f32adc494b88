/*
 * Runs one state machine per object: time moves forward in the current state, measured in state
 * lengths, the events it passed are delivered, and then at most one transition is taken.
 * Parameters live in a value list whose front part follows the controller's own order, so a
 * transition's conditions reach them by index while the setters and getters go by name. A changed
 * controller is picked up when time advances, a setter runs or a state is played; the getters read
 * whatever is bound already. Event callbacks may play another state, so the steps after a delivery
 * check where the animator stands.
 */
#include "platform/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/clock.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace kw {

namespace {

constexpr int kMaxLoopsPerStep = 8;  ///< events of a very short looping state are not replayed without end

const char* typeWord(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Bool:
            return "bool";
        default:
            return "trigger";
    }
}

}  // namespace

bool Animator::isInitialized() const {
    return controller && !controller->states().empty();
}

void Animator::awake() {
    bindIfChanged();
}

// The reset waits for the next enable: declared parameters return to their defaults and the
// default state starts again, while undeclared values survive.
void Animator::onEnable() {
    if (resetOnEnable_) {
        resetOnEnable_ = false;
        rebind();
    }
}

void Animator::onDisable() {
    if (!keepStateOnDisable) resetOnEnable_ = true;
}

// Compares the controller object by address, so changes made inside the same controller do not
// cause a reset.
void Animator::bindIfChanged() {
    if (controller.get() == bound_) return;
    rebind();
}

// Keeps the invariant that a declared parameter's index in `values_` equals its index in the
// controller, which `conditionsHold` and `takeTransition` depend on.
void Animator::rebind() {
    bound_ = controller.get();
    // Values the controller does not declare were set by the game on purpose: they stay.
    std::vector<Value> kept;
    for (Value& v : values_)
        if (!bound_ || bound_->parameterIndex(v.name) < 0) kept.push_back(std::move(v));
    values_.clear();
    if (bound_)
        for (const AnimatorParameter& p : bound_->parameters())
            values_.push_back({p.name, p.type, p.defaultFloat, p.defaultInt, p.defaultBool});
    // Kept values go behind the declared ones; placed in front, they would shift every index the
    // conditions use.
    for (Value& v : kept) values_.push_back(std::move(v));
    // -1 means no state. It remains when there is no controller or it has no states, and `advance`
    // then does nothing.
    state_ = -1;
    if (isInitialized()) enter(std::max(0, bound_->defaultState()));
}

// ---------------------------------------------------------------- parameters

Animator::Value* Animator::find(std::string_view name, AnimatorParameterType type, const char* use) {
    bindIfChanged();
    for (Value& v : values_) {
        if (v.name != name) continue;
        // Bool and trigger share the field `b`, so `setBool` on a trigger or `setTrigger` on a
        // bool is accepted.
        const bool boolish =
            (v.type == AnimatorParameterType::Bool || v.type == AnimatorParameterType::Trigger) &&
            (type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger);
        if (v.type == type || boolish) return &v;
        Log::errorOnce("animator-type/" + describeField(name), describeField(name) + ": the parameter is a " +
                                                                   typeWord(v.type) + ", not a " +
                                                                   typeWord(type) + " (" + use + " ignored)");
        return nullptr;
    }
    if (bound_)
        Log::warning("animator controller '" + bound_->name() + "' on '" + gameObject().name +
                     "' has no parameter '" + std::string(name) + "'; it is kept for reading only");
    // The first setter fixes the type of an undeclared name, and a later setter of another kind is
    // refused. Since the name is now found, the warning above is not repeated for it. The returned
    // pointer holds only until `values_` changes again.
    values_.push_back({std::string(name), type});
    return &values_.back();
}

// Neither binds nor checks the type: an unknown name gives null, which the getters turn into false
// or 0, and `getFloat` on an int parameter reads its float field, not the int.
const Animator::Value* Animator::find(std::string_view name) const {
    for (const Value& v : values_)
        if (v.name == name) return &v;
    return nullptr;
}

// Stays set across steps until a transition that tests it is taken or `resetTrigger` clears it.
void Animator::setTrigger(std::string_view name) {
    if (Value* v = find(name, AnimatorParameterType::Trigger, "setTrigger")) v->b = true;
}
void Animator::resetTrigger(std::string_view name) {
    if (Value* v = find(name, AnimatorParameterType::Trigger, "resetTrigger")) v->b = false;
}
bool Animator::getTrigger(std::string_view name) const {
    const Value* v = find(name);
    return v && v->b;
}
void Animator::setBool(std::string_view name, bool value) {
    if (Value* v = find(name, AnimatorParameterType::Bool, "setBool")) v->b = value;
}
bool Animator::getBool(std::string_view name) const {
    const Value* v = find(name);
    return v && v->b;
}
void Animator::setFloat(std::string_view name, float value) {
    if (Value* v = find(name, AnimatorParameterType::Float, "setFloat")) v->f = value;
}
float Animator::getFloat(std::string_view name) const {
    const Value* v = find(name);
    return v ? v->f : 0.0f;
}
void Animator::setInteger(std::string_view name, int value) {
    if (Value* v = find(name, AnimatorParameterType::Int, "setInteger")) v->i = value;
}
int Animator::getInteger(std::string_view name) const {
    const Value* v = find(name);
    return v ? v->i : 0;
}
bool Animator::hasParameter(std::string_view name) const {
    return bound_ && bound_->parameterIndex(name) >= 0;
}

// ---------------------------------------------------------------- states

AnimatorStateInfo Animator::currentStateInfo(int layer) const {
    // Only layer 0 exists. The time is not wrapped for a looping state: 2.25 is a quarter into the
    // third pass.
    if (layer != 0 || !bound_ || state_ < 0) return {};
    const AnimatorState& s = bound_->states()[size_t(state_)];
    return {s.name, time_, s.length, s.loop};
}

void Animator::play(std::string_view state, float normalizedTime) {
    bindIfChanged();
    const int i = bound_ ? bound_->stateIndex(state) : -1;
    if (i < 0) {
        Log::errorOnce(
            "animator-play/" + describeField(state),
            "'" + gameObject().name + "' has no animator state '" + std::string(state) + "' to play");
        return;
    }
    // Playing the state already running restarts it from 0.
    enter(i);
    if (std::isfinite(normalizedTime) && normalizedTime > 0.0f) {
        time_ = normalizedTime;
        // A start inside the state leaves out events exactly at that point: from 0.5, an event at
        // 0.5 is not delivered but one at 0.51 is.
        freshState_ = false;
    }
}

void Animator::enter(int state) {
    state_ = state;
    time_ = 0.0f;
    // Asks the next step to include an event at exactly 0, which the usual test for times after
    // the start would miss.
    freshState_ = true;
}

void Animator::lateUpdate() {
    const GameClock& clock = time();
    advance(useUnscaledTime ? clock.unscaledDeltaTime() : clock.deltaTime());
}

// A step of zero seconds still delivers a fresh state's events at 0 and still tests the
// transitions, so a parameter change can act while time stands still.
void Animator::advance(float seconds) {
    bindIfChanged();
    if (!isInitialized() || state_ < 0) return;
    float rate = speed;
    if (!std::isfinite(rate) || rate < 0.0f) {
        Log::errorOnce(
            "animator-speed/" + describeField("speed"),
            describeField("speed") + " is " + std::to_string(speed) + "; the animation stands still");
        rate = 0.0f;
    }
    const AnimatorState& s = bound_->states()[size_t(state_)];
    const float previous = time_;
    // Converts seconds to state lengths: 0.5 s at rate 1 and state speed 2 in a state of length 4
    // adds 0.25. A negative state speed counts as 0, so time does not run backwards.
    if (seconds > 0.0f && std::isfinite(seconds))
        time_ += seconds * rate * std::max(0.0f, s.speed) / s.length;
    const int before = state_;
    fireEvents(previous, time_, freshState_);
    freshState_ = false;
    // An event may have jumped elsewhere (play) or switched the animator off: that stands.
    if (state_ == before && isActiveAndEnabled()) takeTransition(previous);
}

void Animator::fireEvents(float from, float to, bool includeFrom) {
    const AnimatorState& s = bound_->states()[size_t(state_)];
    if (s.events.empty() || (to <= from && !includeFrom)) return;
    const int state = state_;
    // The range is open at the start and closed at the end, so neighbouring steps share no event:
    // 0.4 to 0.5 delivers one at 0.5, and 0.5 to 0.6 does not repeat it.
    auto inRange = [&](float t) { return (includeFrom ? t >= from : t > from) && t <= to; };
    if (!s.loop) {
        for (const AnimatorEvent& e : s.events) {
            if (inRange(e.normalizedTime)) dispatch(e);
            if (state_ != state) return;
        }
        return;
    }
    // A looping state passes its events once per pass.
    const int first = int(std::floor(from));
    // Bounds the passes replayed, not the time: from 0.5 to 20.2, passes 0 to 8 are delivered and
    // the later ones dropped.
    const int last = std::min(int(std::floor(to)), first + kMaxLoopsPerStep);
    for (int pass = first; pass <= last; ++pass)
        for (const AnimatorEvent& e : s.events) {
            // Shifts the event into its pass, keeping one at 1.0 just inside the end of its own
            // pass. A step from 0.9 to 1.2 delivers an event at 0.95 in pass 0 and one at 0.1 in
            // pass 1, as 1.1.
            const float t = float(pass) + std::min(e.normalizedTime, 0.99999f);
            if (inRange(t)) dispatch(e);
            // The remaining events belong to a state that has been left.
            if (state_ != state) return;
        }
}

void Animator::dispatch(const AnimatorEvent& event) {
    // A depth count, because a callback can cause another delivery. Removed listeners are only
    // emptied until the outermost one ends, so the indices of running loops do not shift.
    ++dispatching_;
    for (size_t i = 0; i < listeners_.size(); ++i)
        if (listeners_[i].fn) listeners_[i].fn(*this, event);
    --dispatching_;
    if (dispatching_ == 0)
        listeners_.erase(
            std::remove_if(listeners_.begin(), listeners_.end(), [](const Listener& l) { return !l.fn; }),
            listeners_.end());
    GameObject& o = gameObject();
    // Components added by a receiver do not get this event; the second bound in the loop covers a
    // list that shrinks meanwhile.
    const size_t count = o.components().size();
    for (size_t i = 0; i < count && i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        auto* receiver = dynamic_cast<AnimatorEventReceiver*>(c);
        if (!receiver || !c->alive() || !c->isActiveAndEnabled()) continue;
        world().guarded(*c, "onAnimatorEvent", [&] { receiver->onAnimatorEvent(*this, event); });
    }
}

int Animator::addEventListener(EventListener listener) {
    listeners_.push_back({nextListenerId_, std::move(listener)});
    return nextListenerId_++;
}

void Animator::removeEventListener(int id) {
    for (Listener& l : listeners_)
        if (l.id == id) l.fn = nullptr;  // dropped once no event is being delivered
    if (dispatching_ == 0)
        listeners_.erase(
            std::remove_if(listeners_.begin(), listeners_.end(), [](const Listener& l) { return !l.fn; }),
            listeners_.end());
}

bool Animator::conditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        // An index outside the list blocks the transition, which also lets `takeTransition` index
        // the same conditions without a check of its own.
        if (c.parameter < 0 || size_t(c.parameter) >= values_.size()) return false;
        const Value& v = values_[size_t(c.parameter)];
        const bool number = v.type == AnimatorParameterType::Float || v.type == AnimatorParameterType::Int;
        const float x = v.type == AnimatorParameterType::Float ? v.f : float(v.i);
        bool holds = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                // A numeric parameter fails both If and IfNot.
                holds = !number && v.b;
                break;
            case AnimatorConditionMode::IfNot:
                holds = !number && !v.b;
                break;
            case AnimatorConditionMode::Greater:
                holds = number && x > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                holds = number && x < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                // Equality is for int parameters only, and the threshold loses its fraction: 2.9
                // compares as 2.
                holds = v.type == AnimatorParameterType::Int && v.i == int(c.threshold);
                break;
            case AnimatorConditionMode::NotEqual:
                holds = v.type == AnimatorParameterType::Int && v.i != int(c.threshold);
                break;
        }
        if (!holds) return false;
    }
    return true;
}

bool Animator::exitTimeReached(const AnimatorTransition& t, float previous) const {
    if (!t.hasExitTime) return true;
    const bool loop = bound_->states()[size_t(state_)].loop;
    // Measured on the total time, so once reached it stays reached; in a looping state, 2.5 means
    // halfway through the third pass.
    if (!loop || t.exitTime >= 1.0f) return time_ >= t.exitTime;
    // Looping: each pass through the exit time counts, the one at the very start included.
    const float mark = std::floor(time_ - t.exitTime) + t.exitTime;
    // The mark is the latest exit point not after the current time, and it must lie within this
    // step. With exit time 0.75 and time 2.1 the mark is 1.75: a previous time of 1.7 passes, 1.8
    // does not. Conditions that fail on that step therefore wait for the next pass. Before the
    // first exit point the mark is negative.
    return mark >= 0.0f && mark <= time_ && (mark > previous || (mark == 0.0f && previous == 0.0f));
}

void Animator::takeTransition(float previous) {
    // Any-state transitions come first, then those of the current state, each in the order given.
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorTransition& t : bound_->transitions()) {
            if (t.to < 0) continue;
            if (pass == 0 ? t.from != -1 : t.from != state_) continue;
            if (pass == 0 && !t.canTransitionToSelf && t.to == state_) continue;
            // A transition that fails here leaves its triggers set for later ones.
            if (!exitTimeReached(t, previous) || !conditionsHold(t)) continue;
            // The triggers it used are spent.
            for (const AnimatorCondition& c : t.conditions)
                if (values_[size_t(c.parameter)].type == AnimatorParameterType::Trigger)
                    values_[size_t(c.parameter)].b = false;
            // The new state starts at 0 without the step's leftover time, and a chain of
            // transitions needs one step for each link.
            enter(t.to);
            return;
        }
    }
}

}  // namespace kw
