#pragma once

#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/engine/clock.h"
#include "platform/engine/delayed_calls.h"
#include "platform/engine/game_object.h"
#include "platform/engine/random.h"
#include "platform/engine/routine_scheduler.h"
#include "platform/engine/scene_list.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/world_system.h"

namespace kw {

struct WorldOptions {
    uint64_t seed = 1;
    /// Where the settings store and the log file live. Empty: the store stays in memory (tests).
    std::filesystem::path dataFolder;
    /// The log file; empty means "kestrowind.log" in the data folder (none without a data folder).
    std::filesystem::path logFile;
};

/// Owns a running game: the scene's objects, the clock, delayed calls, routines, the scene list, the
/// settings store, random numbers and the platform systems; and steps frames.
///
/// One frame, in this fixed order:
///   1. the clock advances (game time by the scaled, clamped frame time);
///   2. a scene load that only waits for activation activates: the old scene's objects are destroyed
///      (persistent ones stay), the new scene is built and woken;
///   3. `start` of every active, enabled component that has not started;
///   4. physics steps of 0.02 s, as many as the game time owes: `fixedUpdate`, the systems (physics world
///      and trigger events), routines waiting for a physics step;
///   5. `update`;
///   6. routines that are due, then delayed calls that are due;
///   7. `lateUpdate`;
///   8. the systems' end of frame (audio mixing, the interface);
///   9. deferred destroys; the settings store flushes if a change has waited long enough.
class World {
  public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    GameClock& clock() { return clock_; }
    const GameClock& time() const { return clock_; }
    Random& random() { return random_; }
    SettingsStore& settings() { return settings_; }
    const std::filesystem::path& dataFolder() const { return dataFolder_; }
    RoutineScheduler& routines() { return routines_; }
    DelayedCalls& delayedCalls() { return delayedCalls_; }

    // ---- objects ----
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    /// Builds a copy of a template at a place; its components wake once the whole copy exists.
    GameObject& instantiate(const Prefab& prefab, GameObject* parent = nullptr);
    GameObject& instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation,
                            GameObject* parent = nullptr);
    /// Copies an object built from a template (by building the template again). Others cannot be
    /// copied: that is reported and nullptr returned.
    GameObject* instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                            GameObject* parent = nullptr);
    /// Destroys at the end of this frame, or after `delay` seconds of game time.
    void destroy(GameObject& object, float delay = 0.0f);
    void destroy(Component& component, float delay = 0.0f);
    /// Keeps the object (its whole hierarchy) alive across scene loads.
    void dontDestroyOnLoad(GameObject& object);

    GameObject* find(std::string_view name) const;  ///< an active object by name
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (const auto& o : objects_) {
            if (o->destroying_ || (!includeInactive && !o->activeInHierarchy_)) continue;
            if (T* c = o->getComponent<T>()) return c;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : objects_)
            if (!o->destroying_ && (includeInactive || o->activeInHierarchy_)) o->getComponents<T>(out);
        return out;
    }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    /// While held, components added to the world wait with `awake` until the hold is released; scene
    /// builders and templates run inside a hold so that every `awake` sees the whole scene.
    class LifecycleHold {
      public:
        explicit LifecycleHold(World& world) : world_(world) { ++world_.holdDepth_; }
        ~LifecycleHold() { world_.releaseHold(); }
        LifecycleHold(const LifecycleHold&) = delete;
        LifecycleHold& operator=(const LifecycleHold&) = delete;

      private:
        World& world_;
    };

    // ---- scenes ----
    void setSceneList(std::vector<SceneDefinition> scenes);
    int sceneCount() const { return int(scenes_.size()); }
    int activeSceneIndex() const { return activeScene_; }
    std::string activeSceneName() const;
    /// Starts loading a scene by build index (see SceneLoad).
    std::shared_ptr<SceneLoad> loadSceneAsync(int buildIndex);
    /// Replaces the scene at the start of the next frame.
    std::shared_ptr<SceneLoad> loadScene(int buildIndex);
    /// Replaces the scene now (start-up and tests). False, with a log line, for an unknown index.
    bool loadSceneNow(int buildIndex);
    /// Frames a load spends climbing to 0.9 before it may activate (at least 1).
    void setLoadFrames(int frames) { loadFrames_ = frames < 1 ? 1 : frames; }

    // ---- the loop ----
    void step(float realDelta);
    void stepFrames(int frames, float dt);
    /// Steps frames of `dt` until `seconds` of real time have passed.
    void stepSeconds(float seconds, float dt);
    void quit();
    bool quitRequested() const { return quitRequested_; }

    // ---- systems ----
    template <class T>
    T& system() {
        if (T* s = findSystem<T>()) return *s;
        auto owned = std::make_unique<T>(*this);
        T& s = *owned;
        systems_.emplace_back(std::type_index(typeid(T)), std::move(owned));
        return s;
    }
    template <class T>
    T* findSystem() const {
        for (const auto& [type, s] : systems_)
            if (type == std::type_index(typeid(T))) return static_cast<T*>(s.get());
        return nullptr;
    }

    /// Runs `fn` as the `step` of `component`. A configuration error or another failure is logged once
    /// (naming object, component and step) and switches the component off; programmer errors go on to
    /// their handler.
    template <class F>
    void guarded(Component& component, const char* step, F&& fn) {
        try {
            fn();
        } catch (const ProgrammerError&) {
            throw;
        } catch (...) {
            reportFailure(component, step, std::current_exception());
        }
    }
    void reportFailure(Component& component, const char* step, std::exception_ptr error);

    /// State of everything that decides the game's course, for determinism checks.
    uint64_t stateHash() const;

  private:
    friend class Component;
    friend class GameObject;

    void registerComponent(Component& c, uint8_t hooks);
    /// Brings a component's awake / enable / disable in line with its object and its enabled flag.
    void refreshComponent(Component& c);
    void objectActivityChanged(GameObject& object, bool nowActive);
    void releaseHold();
    void runStarts();
    void runFixedSteps();
    template <void (Component::*Step)()>
    void runList(std::vector<Component*>& list, const char* name);
    void processTimedDestroys();
    void processDestroys();
    void destroyNow(GameObject& object);
    void destroyComponentNow(Component& c);
    void finishDestroyedObjects();
    void compactLists();
    void activatePendingLoad();
    void activateScene(int buildIndex);
    bool validSceneIndex(int buildIndex, std::string& error) const;

    WorldOptions options_;
    std::filesystem::path dataFolder_;
    bool ownsLogFile_ = false;
    GameClock clock_;
    Random random_;
    SettingsStore settings_;
    RoutineScheduler routines_;
    DelayedCalls delayedCalls_;
    std::vector<std::pair<std::type_index, std::unique_ptr<WorldSystem>>> systems_;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> updates_, lateUpdates_, fixedUpdates_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> pendingAwake_;
    std::vector<GameObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    struct TimedDestroy {
        Ref<GameObject> object;
        Ref<Component> component;
        double due;
    };
    std::vector<TimedDestroy> timedDestroys_;
    int holdDepth_ = 0;
    bool listsDirty_ = false;

    std::vector<SceneDefinition> scenes_;
    int activeScene_ = -1;
    std::shared_ptr<SceneLoad> pendingLoad_;
    int pendingLoadFrames_ = 0;
    int loadFrames_ = 1;
    bool quitRequested_ = false;
};

}  // namespace kw
