/*
 * Gives components short calls to the services of their world, reached through the object they sit
 * on. Delayed calls and routines are filed under the component together with the interned name, so
 * stopping by name concerns this component's own entries. Most calls here need the component to be
 * attached to an object already; only the enabled state and the field description cope without
 * one.
 */
#include "platform/engine/component.h"

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/names.h"
#include "platform/engine/world.h"

namespace kw {

Component::~Component() = default;

Transform& Component::transform() const {
    return gameObject_->transform();
}
World& Component::world() const {
    return gameObject_->world();
}
const GameClock& Component::time() const {
    return world().time();
}
SettingsStore& Component::prefs() const {
    return world().settings();
}
Random& Component::random() const {
    return world().random();
}

// Setting the same value again does nothing, so the world refreshes the component only on a real
// change. Before attachment just the flag is stored.
void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (gameObject_) world().refreshComponent(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::invoke(std::string_view name, float delay, Callback fn) {
    world().delayedCalls().schedule(*this, internName(name), delay, -1.0f, std::move(fn));
}

void Component::invokeRepeating(std::string_view name, float delay, float repeatRate, Callback fn) {
    // A negative rate becomes 0, which keeps a repeating call distinct from the -1 that a single
    // call passes.
    world().delayedCalls().schedule(*this, internName(name), delay, repeatRate < 0.0f ? 0.0f : repeatRate,
                                    std::move(fn));
}

void Component::cancelInvoke(std::string_view name) {
    world().delayedCalls().cancel(*this, internName(name));
}
void Component::cancelInvoke() {
    world().delayedCalls().cancelAll(*this);
}
bool Component::isInvoking(std::string_view name) const {
    return world().delayedCalls().pending(*this, internName(name));
}
bool Component::isInvoking() const {
    return world().delayedCalls().pendingAny(*this);
}

RoutineHandle Component::startRoutine(std::string_view name, Routine routine) {
    // The component's own enabled flag is not tested, so a disabled component on an active object
    // can still start routines. A refusal gives the caller an empty handle.
    if (!gameObject_->activeInHierarchy() || destroying_) {
        Log::warning("routine '" + std::string(name) + "' not started: " + gameObject_->name +
                     " is switched off");
        return {};
    }
    return world().routines().start(*this, internName(name), std::move(routine));
}

void Component::stopRoutine(std::string_view name) {
    world().routines().stopNamed(*this, internName(name));
}
void Component::stopRoutine(RoutineHandle handle) {
    world().routines().stop(handle);
}
void Component::stopAllRoutines() {
    world().routines().stopAll(*this);
}
bool Component::isRoutineRunning(std::string_view name) const {
    return world().routines().isRunning(*this, internName(name));
}

std::string Component::describeField(std::string_view field) const {
    // An unattached component is reported with "?" as its object name.
    return "object '" + (gameObject_ ? gameObject_->name : std::string("?")) + "', component '" + typeName() +
           "', field '" + std::string(field) + "'";
}

void Component::missingLink(std::string_view field) const {
    configError(describeField(field) + " is not set");
}

}  // namespace kw
