/*
 * Runs the game world: builds and wakes objects, steps frames, swaps scenes and takes down what
 * was destroyed. Component hooks run through guarded, while the flags awoken_, enabledCalled_ and
 * started_ record how far a component has come; refreshComponent and runList read them to decide
 * what may run next. Destruction has two phases: destroy marks and queues, then processDestroys
 * runs the last hooks and frees the memory, once the step lists have dropped their raw pointers. A
 * LifecycleHold delays waking until a whole template or scene is built.
 */
#include "platform/engine/world.h"

#include <algorithm>

#include "platform/engine/log.h"

namespace kw {

// The initialisers read options_, not the moved-from parameter. That works because options_ is
// declared first in the class and so is initialised first.
World::World(WorldOptions options)
    : options_(std::move(options)),
      dataFolder_(options_.dataFolder),
      random_(options_.seed),
      routines_(*this),
      delayedCalls_(*this) {
    std::filesystem::path logFile = options_.logFile;
    // An explicit log path wins over the default in the data folder. With neither set, setFile is
    // not called and ownsLogFile_ stays false.
    if (logFile.empty() && !dataFolder_.empty()) logFile = dataFolder_ / "kestrowind.log";
    if (!logFile.empty()) ownsLogFile_ = Log::setFile(logFile);
    if (!dataFolder_.empty()) {
        std::error_code ec;
        // The error_code form reports a failure through ec instead of throwing, and a folder that
        // already exists is no error.
        std::filesystem::create_directories(dataFolder_, ec);
        Log::info("data folder: " + dataFolder_.string());
        settings_.open(dataFolder_ / "settings.kws");
    }
}

World::~World() {
    if (settings_.dirty()) settings_.save();
    // Tear down in a fixed order: routines first (their frames may hold references), then the objects.
    routines_.destroyAll();
    delayedCalls_.clear();
    // Every object is flagged before the first hook runs, so a hook that calls destroy on one of
    // them returns at once and the find methods skip them.
    for (auto& o : objects_) o->destroying_ = true;
    for (auto& o : objects_)
        for (auto& c : o->components_) {
            c->destroying_ = true;
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                guarded(*c, "onDisable", [&] { c->onDisable(); });
            }
            // A component that was never woken gets no onDestroy, so awake and onDestroy stay
            // paired.
            if (c->awoken_) guarded(*c, "onDestroy", [&] { c->onDestroy(); });
        }
    // Runs a second time because the onDisable and onDestroy hooks above may have started new
    // routines.
    routines_.destroyAll();
    // Break parent links before freeing, so no transform points at a freed one.
    for (auto& o : objects_) {
        o->transform_.parent_ = nullptr;
        o->transform_.children_.clear();
    }
    // Objects are freed while the systems still exist, so a component's destructor can still reach
    // a system it uses.
    objects_.clear();
    systems_.clear();
    // The log is released only if this world opened it; a log file set by someone else stays in
    // use.
    if (ownsLogFile_) Log::setFile({});
}

// ---------------------------------------------------------------- objects

GameObject& World::createObject(std::string name, GameObject* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    // The reference survives growth of objects_, because the vector moves the unique_ptr and not
    // the object it points to.
    GameObject& o = *owned;
    objects_.push_back(std::move(owned));
    o.registered_ = true;
    // Passing false keeps the local values, so a new object sits exactly on its parent: under a
    // parent at (5, 0, 0) it appears at (5, 0, 0), where true would leave it at the world origin.
    if (parent) o.transform_.setParent(&parent->transform_, false);
    return o;
}

GameObject& World::instantiate(const Prefab& prefab, GameObject* parent) {
    LifecycleHold hold(*this);
    GameObject& root = createObject("Object", parent);
    // The root keeps its own copy of the template, which is what lets the object be copied later.
    // Children the template makes with createObject get none, so they cannot be copied by
    // themselves.
    root.prefab_ = std::make_shared<const Prefab>(prefab);
    if (prefab) prefab(root);
    return root;
}

GameObject& World::instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation,
                               GameObject* parent) {
    // This outer hold keeps the depth above zero when the inner instantiate releases its own, so
    // awake runs after the position and rotation are set and sees the final place.
    LifecycleHold hold(*this);
    GameObject& root = instantiate(prefab, parent);
    root.transform_.setPositionAndRotation(position, rotation);
    return root;
}

GameObject* World::instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                               GameObject* parent) {
    if (!original.prefab_) {
        Log::error("cannot copy '" + original.name + "': it was not built from a template");
        return nullptr;
    }
    LifecycleHold hold(*this);
    // Holding a shared pointer here keeps the template alive during the build, whatever the build
    // does to the original. The copy starts from the template's state, not from the original's
    // current state.
    const std::shared_ptr<const Prefab> prefab = original.prefab_;
    GameObject& copy = instantiate(*prefab, position, rotation, parent);
    // Replaces the fresh template copy made by the inner call, so the original and its copies
    // share one.
    copy.prefab_ = prefab;
    return &copy;
}

// Puts the component in the step lists named by its hook bits, then wakes it or queues it for the
// end of the hold. Being listed early does no harm, since runList skips it until it is enabled and
// started.
void World::registerComponent(Component& c, uint8_t hooks) {
    c.hooks_ = hooks;
    if (hooks & Component::kHookUpdate) updates_.push_back(&c);
    if (hooks & Component::kHookLateUpdate) lateUpdates_.push_back(&c);
    if (hooks & Component::kHookFixedUpdate) fixedUpdates_.push_back(&c);
    if (holdDepth_ > 0) {
        pendingAwake_.push_back(&c);
        return;
    }
    refreshComponent(c);
}

// Compares what the component should be with what its flags say and runs just the missing hooks,
// so repeated calls without a change do nothing. Each flag is set before its hook, which keeps a
// nested call from running the same hook twice.
void World::refreshComponent(Component& c) {
    if (c.destroying_ || !c.gameObject_) return;
    GameObject& o = *c.gameObject_;
    const bool objectActive = o.activeInHierarchy_ && !o.destroying_;
    if (!c.awoken_) {
        // A component on an inactive object stays asleep here and wakes when objectActivityChanged
        // comes back to it.
        if (!objectActive || holdDepth_ > 0) return;
        c.awoken_ = true;
        guarded(c, "awake", [&] { c.awake(); });
        if (c.destroying_) return;
    }
    // Worked out again after awake, because awake may have switched the component or its object
    // off, and a failure in awake clears enabled_.
    const bool shouldBeEnabled = o.activeInHierarchy_ && !o.destroying_ && c.enabled_;
    if (shouldBeEnabled && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        guarded(c, "onEnable", [&] { c.onEnable(); });
        // If onEnable failed, the component is queued all the same; runStarts then drops it
        // because enabledCalled_ is false again.
        if (!c.started_) pendingStart_.push_back(&c);
    } else if (!shouldBeEnabled && c.enabledCalled_) {
        c.enabledCalled_ = false;
        guarded(c, "onDisable", [&] { c.onDisable(); });
    }
}

void World::objectActivityChanged(GameObject& object, bool nowActive) {
    // Copy: a component's onEnable / onDisable may add components to the same object.
    const size_t count = object.components_.size();
    // Components appended by a hook lie beyond count and are not visited; registerComponent has
    // already dealt with them.
    for (size_t i = 0; i < count; ++i) {
        Component& c = *object.components_[i];
        // Routines stop before onDisable runs, and they stop even if the component was already
        // disabled.
        if (!nowActive) routines_.stopAll(c);
        refreshComponent(c);
    }
}

void World::releaseHold() {
    // With nested holds just the outermost release wakes anything: depth 2 to 1 returns here, 1 to
    // 0 goes on.
    if (--holdDepth_ > 0) return;
    // Wake in creation order; components added meanwhile join the end of the list.
    for (size_t i = 0; i < pendingAwake_.size(); ++i) {
        Component* c = pendingAwake_[i];
        refreshComponent(*c);
        if (holdDepth_ > 0) break;  // a wake step opened a hold of its own; its release continues
    }
    if (holdDepth_ == 0) pendingAwake_.clear();
}

void World::destroy(GameObject& object, float delay) {
    if (object.destroying_) return;
    if (delay > 0.0f) {
        // The Ref lets the entry notice that the object has died in the meantime. The due moment
        // is game time: a delay of 0.5 asked for at 10.0 falls due at 10.5.
        timedDestroys_.push_back({Ref<GameObject>(&object), {}, clock_.preciseTime() + delay});
        return;
    }
    // Walks the hierarchy with an explicit stack and queues the object and its descendants. A
    // child that was queued earlier is not queued twice, but its own children are still visited.
    std::vector<Transform*> stack{&object.transform_};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        GameObject& o = t->gameObject();
        if (!o.destroying_) {
            o.destroying_ = true;
            destroyObjects_.push_back(&o);
        }
        for (Transform* c : t->children_) stack.push_back(c);
    }
}

void World::destroy(Component& component, float delay) {
    if (component.destroying_) return;
    if (delay > 0.0f) {
        timedDestroys_.push_back({{}, Ref<Component>(&component), clock_.preciseTime() + delay});
        return;
    }
    // Marking is immediate, removal is not: until processDestroys runs, enabledCalled_ stays set
    // and the component can still get the rest of this frame's steps.
    component.destroying_ = true;
    destroyComponents_.push_back(&component);
}

void World::dontDestroyOnLoad(GameObject& object) {
    GameObject& root = object.transform_.root().gameObject();
    if (&root != &object)
        Log::warning("'" + object.name + "' is not a root; its root '" + root.name + "' is kept instead");
    // The flag goes on the root because a scene change keeps or drops whole hierarchies.
    root.persistent_ = true;
}

// Linear search in creation order, so the oldest match wins when names repeat. Inactive objects
// and those waiting for destruction are not found.
GameObject* World::find(std::string_view name) const {
    for (const auto& o : objects_)
        if (!o->destroying_ && o->activeInHierarchy_ && o->name == name) return o.get();
    return nullptr;
}

GameObject* World::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (!o->destroying_ && o->activeInHierarchy_ && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (!o->destroying_ && o->activeInHierarchy_ && o->tag == tag) out.push_back(o.get());
    return out;
}

void World::reportFailure(Component& component, const char* step, std::exception_ptr error) {
    std::string what = "unknown failure";
    try {
        std::rethrow_exception(error);
    } catch (const ProgrammerError&) {
        // Passes through to the caller of guarded, so the component is neither logged nor switched
        // off for it.
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    const std::string where = component.gameObject_ ? component.gameObject_->name : std::string("?");
    // The key leaves out the step, so the same message from update and lateUpdate of one component
    // is logged once.
    Log::errorOnce(where + "/" + component.typeName() + "/" + what,
                   "in " + std::string(step) + " of " + component.typeName() + " on '" + where +
                       "': " + what + " (the component is switched off)");
    // This check ends the recursion: refreshComponent may run onDisable, and if that fails too,
    // the second report finds enabled_ already false.
    if (component.enabled_) {
        component.enabled_ = false;
        refreshComponent(component);
    }
}

// ---------------------------------------------------------------- destruction

void World::destroyComponentNow(Component& c) {
    c.destroying_ = true;
    // Routines and delayed calls are cancelled before the hooks, so none of the component's own
    // remain while it shuts down.
    routines_.stopAll(c);
    delayedCalls_.cancelAll(c);
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        guarded(c, "onDisable", [&] { c.onDisable(); });
    }
    if (c.awoken_) guarded(c, "onDestroy", [&] { c.onDestroy(); });
    routines_.stopAll(c);  // onDestroy may have started one
    delayedCalls_.cancelAll(c);
    c.markDead();
    listsDirty_ = true;
}

void World::destroyNow(GameObject& o) {
    o.destroying_ = true;
    for (auto& s : systems_) s.second->objectDestroyed(o);
    // The size is read on each turn, so a component added to this object by an onDestroy hook is
    // destroyed as well.
    for (size_t i = 0; i < o.components_.size(); ++i) destroyComponentNow(*o.components_[i]);
    o.markDead();
}

void World::processTimedDestroys() {
    if (timedDestroys_.empty()) return;
    const double now = clock_.preciseTime();
    for (size_t i = 0; i < timedDestroys_.size();) {
        TimedDestroy& t = timedDestroys_[i];
        // The target died some other way, so the entry is dropped without waiting for its time.
        // Erasing moves the next entry to index i, which is why i does not advance.
        if (!t.object && !t.component) {
            timedDestroys_.erase(timedDestroys_.begin() + long(i));
            continue;
        }
        if (now >= t.due) {
            // Without a delay, destroy just queues and leaves timedDestroys_ alone, so t stays
            // valid up to the erase below.
            if (GameObject* o = t.object.get()) destroy(*o);
            if (Component* c = t.component.get()) destroy(*c);
            timedDestroys_.erase(timedDestroys_.begin() + long(i));
            continue;
        }
        ++i;
    }
}

void World::processDestroys() {
    processTimedDestroys();
    // onDestroy steps may destroy more; keep going until nothing is left.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        std::vector<Component*> components;
        // Swapping empties the shared queue first, so destroys requested by hooks go into the next
        // pass instead of changing the list being walked.
        components.swap(destroyComponents_);
        for (Component* c : components)
            if (c->alive()) destroyComponentNow(*c);
        if (!components.empty()) {
            compactLists();  // drop the raw pointers before the components go
            for (Component* c : components) {
                auto& list = c->gameObject_->components_;
                list.erase(std::remove_if(list.begin(), list.end(),
                                          [c](const auto& p) { return p.get() == c && !c->alive(); }),
                           list.end());
            }
        }
        std::vector<GameObject*> objects;
        objects.swap(destroyObjects_);
        for (GameObject* o : objects)
            if (o->alive()) destroyNow(*o);
        if (!objects.empty()) finishDestroyedObjects();
    }
    if (listsDirty_) compactLists();
}

void World::finishDestroyedObjects() {
    compactLists();
    for (auto& o : objects_) {
        if (o->alive()) continue;
        // Takes the dead object out of a parent that may live on, which would otherwise keep a
        // pointer to freed memory.
        o->transform_.detachFromParent();
        for (Transform* child : o->transform_.children_) child->parent_ = nullptr;  // all dead too
        o->transform_.children_.clear();
    }
    objects_.erase(
        std::remove_if(objects_.begin(), objects_.end(), [](const auto& o) { return !o->alive(); }),
        objects_.end());
}

void World::compactLists() {
    // The test reads the component itself, so compacting has to come before the memory is freed. A
    // component that is marked but still alive stays listed, as its last hooks have yet to run.
    auto dead = [](Component* c) { return c->destroying_ && !c->alive(); };
    for (auto* list : {&updates_, &lateUpdates_, &fixedUpdates_, &pendingStart_, &pendingAwake_})
        list->erase(std::remove_if(list->begin(), list->end(), dead), list->end());
    listsDirty_ = false;
}

// ---------------------------------------------------------------- scenes

void World::setSceneList(std::vector<SceneDefinition> scenes) {
    scenes_ = std::move(scenes);
}

std::string World::activeSceneName() const {
    // The index is -1 before the first scene, and a shorter list set later can leave it out of
    // range; both give an empty name.
    return activeScene_ >= 0 && activeScene_ < sceneCount() ? scenes_[size_t(activeScene_)].name
                                                            : std::string();
}

// Fills error only on failure. With three scenes, index 5 is reported as outside "0 to 2".
bool World::validSceneIndex(int buildIndex, std::string& error) const {
    if (buildIndex >= 0 && buildIndex < sceneCount()) return true;
    error = "scene build index " + std::to_string(buildIndex) + " is outside the scene list (" +
            (scenes_.empty() ? std::string("which is empty") : "0 to " + std::to_string(sceneCount() - 1)) +
            "); the current scene stays";
    return false;
}

std::shared_ptr<SceneLoad> World::loadSceneAsync(int buildIndex) {
    auto load = std::make_shared<SceneLoad>();
    load->buildIndex = buildIndex;
    if (!validSceneIndex(buildIndex, load->error)) {
        Log::error(load->error);
        load->failed = true;
        // A refused load counts as done, so code waiting on isDone does not wait forever. A load
        // that was already pending is left alone.
        load->isDone = true;
        return load;
    }
    if (pendingLoad_)
        Log::info("scene load of " + std::to_string(pendingLoad_->buildIndex) + " replaced by " +
                  std::to_string(buildIndex));
    pendingLoad_ = load;
    pendingLoadFrames_ = 0;
    return load;
}

std::shared_ptr<SceneLoad> World::loadScene(int buildIndex) {
    auto load = loadSceneAsync(buildIndex);
    // Marks the climb as finished, so activatePendingLoad goes straight to activation at the start
    // of the next frame.
    if (!load->failed) pendingLoadFrames_ = loadFrames_;  // nothing to wait for: activates next frame
    return load;
}

bool World::loadSceneNow(int buildIndex) {
    std::string error;
    if (!validSceneIndex(buildIndex, error)) {
        Log::error(error);
        return false;
    }
    activateScene(buildIndex);
    return true;
}

void World::activatePendingLoad() {
    if (!pendingLoad_) return;
    SceneLoad& load = *pendingLoad_;
    if (pendingLoadFrames_ < loadFrames_) {
        ++pendingLoadFrames_;
        // With loadFrames_ at 3, progress reads 0.3, 0.6 and 0.9 on successive frames, and the
        // third goes on to activate in the same call.
        load.progress = 0.9f * float(pendingLoadFrames_) / float(loadFrames_);
        if (pendingLoadFrames_ < loadFrames_) return;
    }
    // The load waits here, checked once a frame, until its holder allows activation.
    if (!load.allowSceneActivation) return;
    std::shared_ptr<SceneLoad> keep = pendingLoad_;
    // Cleared before activation, so a load requested while the new scene is being built becomes
    // the next pending one and is not wiped out afterwards.
    pendingLoad_.reset();
    activateScene(keep->buildIndex);
    keep->progress = 1.0f;
    keep->isDone = true;
}

// Expects an index that validSceneIndex has accepted, as scenes_ is indexed without another check.
void World::activateScene(int buildIndex) {
    if (settings_.dirty()) settings_.save();
    for (auto& s : systems_) s.second->sceneUnloading();
    // Everything of the old scene goes now; persistent hierarchies stay.
    for (auto& o : objects_)
        if (!o->persistent() && !o->destroying_) destroy(*o);
    // Runs at once instead of at the end of the frame, so the old scene's onDestroy hooks finish
    // before the new scene is built.
    processDestroys();
    timedDestroys_.clear();
    activeScene_ = buildIndex;
    clock_.markLevelLoaded();
    {
        // The inner block ends the hold, so the new components have woken before the systems hear
        // sceneLoaded.
        LifecycleHold hold(*this);
        if (scenes_[size_t(buildIndex)].build) scenes_[size_t(buildIndex)].build(*this);
    }
    for (auto& s : systems_) s.second->sceneLoaded();
    Log::info("scene " + std::to_string(buildIndex) + " '" + scenes_[size_t(buildIndex)].name + "' loaded");
}

// ---------------------------------------------------------------- the loop

template <void (Component::*Step)()>
void World::runList(std::vector<Component*>& list, const char* name) {
    // The count is fixed up front, so components added during this step wait for a later run of
    // the list.
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        // enabledCalled_ is kept equal to "enabled and its object active"; destroyed components have left
        // the lists before any step runs, so nothing else needs checking here.
        if (!c->enabledCalled_ || !c->started_) continue;
        guarded(*c, name, [c] { (c->*Step)(); });
    }
}

void World::runStarts() {
    if (pendingStart_.empty()) return;
    std::vector<Component*> batch;
    // Components enabled by a start hook go into the emptied list and start next frame.
    batch.swap(pendingStart_);
    for (Component* c : batch) {
        // A component enabled, disabled and enabled again before its first frame is queued twice;
        // started_ makes the second entry a no-op.
        if (!c->alive() || c->destroying_ || c->started_) continue;
        if (!c->enabledCalled_) continue;  // switched off again before its first frame: waits for onEnable
        // Set before the call, so a start that fails is not tried again when the component is
        // switched back on.
        c->started_ = true;
        guarded(*c, "start", [c] { c->start(); });
    }
}

void World::runFixedSteps() {
    const int steps = clock_.takeFixedSteps();
    for (int i = 0; i < steps; ++i) {
        clock_.beginFixedStep();
        runList<&Component::fixedUpdate>(fixedUpdates_, "fixedUpdate");
        for (auto& s : systems_) s.second->fixedStep(GameClock::kFixedDeltaTime);
        routines_.resumeFixedWaits();
        clock_.endFixedStep();
    }
}

void World::step(float realDelta) {
    clock_.beginFrame(realDelta);
    activatePendingLoad();
    // Follows scene activation so a new scene's components start in the frame that loads it. A
    // component created during update wakes at once but starts next frame, and runList skips it
    // until then.
    runStarts();
    runFixedSteps();
    runList<&Component::update>(updates_, "update");
    routines_.resumeFrameWaits();
    delayedCalls_.fireDue();
    runList<&Component::lateUpdate>(lateUpdates_, "lateUpdate");
    for (auto& s : systems_) s.second->endOfFrame();
    processDestroys();
    settings_.flushIfDue(clock_.preciseRealTime());
}

void World::stepFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) step(dt);
}

void World::stepSeconds(float seconds, float dt) {
    // The small slack keeps a rounding shortfall from costing an extra frame; the last frame may
    // still run past the end. Each step has to move real time forward, or the loop does not
    // finish.
    const double end = clock_.preciseRealTime() + seconds - 1e-9;
    while (clock_.preciseRealTime() < end) step(dt);
}

void World::quit() {
    // Only a request: step does not look at the flag, so the code driving the frames has to read
    // quitRequested().
    quitRequested_ = true;
    if (settings_.dirty()) settings_.save();
}

uint64_t World::stateHash() const {
    uint64_t h = 1469598103934665603ULL;
    auto mix = [&h](const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        // Each byte is xored in before the multiply, as in FNV-1a, so the order of the data counts
        // as well as its values.
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ULL;
    };
    const int64_t frame = clock_.frameCount();
    const double t = clock_.preciseTime();
    const uint64_t rs = random_.state();
    mix(&frame, sizeof frame);
    mix(&t, sizeof t);
    mix(&rs, sizeof rs);
    // Objects are mixed in creation order with their local position, rotation and own active flag.
    // Raw float bytes go in, so the smallest numeric difference changes the hash.
    for (const auto& o : objects_) {
        mix(o->name.data(), o->name.size());
        const Vec3 p = o->transform_.localPosition();
        const Quat q = o->transform_.localRotation();
        mix(&p, sizeof p);
        mix(&q, sizeof q);
        const bool active = o->activeSelf_;
        mix(&active, sizeof active);
    }
    for (const auto& [key, value] : settings_.values()) {
        mix(key.data(), key.size());
        std::visit(
            [&](const auto& v) {
                // Strings are hashed by their characters, because the bytes of the string object
                // itself would include a pointer that differs between runs.
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                    mix(v.data(), v.size());
                else
                    mix(&v, sizeof v);
            },
            value);
    }
    return h;
}

}  // namespace kw
