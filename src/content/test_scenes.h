#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_list.h"

namespace kw {

/// The game's scenes in build order: what the app runs. The intro and the menu are still stand-ins (an intro
/// that moves on by itself, a menu with a play button); the menu's play button starts the first playable
/// level, the walled compound (build index 2). After it comes the stand-in yard, to walk and look around
/// in with the HUD on its own.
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

class Button;
class Image;

/// Backs out of the menu's open panel when the player asks to (Escape, a game pad's B): the first close
/// button that is on screen is pressed.
class MenuBack : public Component {
  public:
    std::vector<Ref<Button>> closeButtons;
    void update() override;
};

/// Stands in for an enemy that fires at the player: while the player is within `range`, every `interval`
/// seconds a shot lands: the damage-direction marker points at this enemy, the player's body keeps the
/// damage record and the stand-in health bar drops (never below a sliver: nobody dies in the yard).
class YardSentry : public Component {
  public:
    Ref<GameObject> target;  ///< the player
    Ref<Image> healthBar;    ///< filled image, optional
    float firstShot = 1.0f;  ///< seconds after the yard opens
    float interval = 5.0f;   ///< seconds between shots
    float range = 40.0f;     ///< metres
    float damage = 10.0f;    ///< hit points of a shot, out of 250 shown by the bar
    void start() override;

  private:
    Routine Shoot();
    void hit();
};

/// The yard's pause button: the pause panel with its ads (a video ad, the rectangle banner) over a
/// frozen game, resume and home. Stands in for the mission controller's pause.
class YardPause : public Component {
  public:
    Ref<GameObject> pausePanel;
    Ref<GameObject> gamePlayPanel;
    Ref<GameObject> navigationHud;
    Ref<GameObject> crosHair;
    void update() override;
    void Pause();
    void Resume();
    void Home();
    bool paused() const { return paused_; }

  private:
    bool paused_ = false;
};

}  // namespace kw
