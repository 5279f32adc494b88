#pragma once

namespace kw {

class GameObject;
class World;

/// A platform service that lives in the world and takes part in its loop (the physics world, the audio
/// mixer, the interface). Systems are created on first use through `World::system<T>()`.
class WorldSystem {
  public:
    virtual ~WorldSystem() = default;
    /// After the components' `fixedUpdate` of each physics step.
    virtual void fixedStep(float /*dt*/) {}
    /// At the end of each frame, after `lateUpdate`, before deferred destroys.
    virtual void endOfFrame() {}
    /// Before an object's components are destroyed.
    virtual void objectDestroyed(GameObject& /*object*/) {}
    /// A scene is about to be replaced (its objects still exist), and a new one has been built and woken.
    virtual void sceneUnloading() {}
    virtual void sceneLoaded() {}
};

}  // namespace kw
