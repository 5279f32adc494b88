#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/scene_list.h"

namespace kw {

/// The game's scenes in build order: what the app runs. Until the real intro, menu and levels are built
/// here, this is a stand-in list: an intro that moves on by itself, a menu with a play button, and a small
/// walled yard to walk and look around in, so the window, the renderer and scripted input have something to
/// show.
std::vector<SceneDefinition> gameScenes();

/// Loads the next scene in build order after `delay` seconds of real time (the intro's hand-over).
class AdvanceAfter : public Component {
  public:
    float delay = 1.5f;  ///< seconds
    void start() override;
};

/// Walks its object over the ground and turns it with the control rig: the stick moves, the view turns with
/// the mouse, the fire button or a finger. Stands in for the character kit's motion in the yard scene.
class YardWalker : public Component {
  public:
    float speed = 4.0f;              ///< metres per second at a full push
    float sprintFactor = 1.8f;       ///< speed multiplier while sprint is held
    float yaw = 0.0f, pitch = 0.0f;  ///< degrees
    void update() override;
};

}  // namespace kw
