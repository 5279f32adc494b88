#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/physics/layer_mask.h"

namespace kw {

class GameManger;
class Image;
class Text;

/// The level's own keys: the pause control opens the pause panel while the level is played and closes
/// it again, once no ad covers the screen. The pause panel takes the controls while it is open, so the
/// mouse is free for its buttons.
class LevelControls : public Component {
  public:
    void update() override;
};

/// Puts the level in its starting state as soon as the scene is set up: the play controls hidden until
/// the landing is over, and the controller's starting slot taken from the equipped weapon. It wakes
/// after the controller's own set-up and before the first frame, so a skip tapped at once, before the
/// landing has played a single frame, still hands over the equipped gun.
class LevelStartSetting : public Component {
  public:
    Ref<GameManger> mission;
    void awake() override;
};

/// Shows the level through the player's eyes while the briefing is open (the player is switched off
/// until it closes): `viewCamera` takes the pose of `eye` when this panel opens and goes when it closes.
/// The live controls wait meanwhile, so the pointer is free for the briefing's button.
class BriefingView : public Component {
  public:
    Ref<GameObject> viewCamera;
    Ref<GameObject> eye;       ///< the player's camera, switched off with the player
    Ref<GameObject> controls;  ///< the live controls (a `ControlsPanel`)
    void onEnable() override;
    void onDisable() override;
};

/// A result panel takes the controls: while it is open, the play controls and the aiming aids are
/// hidden, so the pointer reaches its buttons.
class ResultPanelShown : public Component {
  public:
    std::vector<Ref<GameObject>> hide;
    void onEnable() override;
};

/// The failed panel's total: the failed sequence pays the level's coins but leaves its total text
/// alone, so this shows what was paid.
class FailedTotalReadout : public Component {
  public:
    Ref<Text> total;
    void lateUpdate() override;
};

/// Keeps the arms of the aiming cross the colour of its centre, which the auto-shoot aid turns red.
class CrosshairTint : public Component {
  public:
    Ref<Image> centre;
    std::vector<Ref<Image>> arms;
    void lateUpdate() override;
};

/// Circles the death camera slowly round the fallen player, on real time so it keeps turning behind
/// the frozen failed panel. Where a wall or a building stands between the body and `lens`, the lens
/// comes in in front of it, so the camera never looks at the body through the wall.
class DeathCamOrbit : public Component {
  public:
    float degreesPerSecond = 14.0f;
    Ref<GameObject> lens;        ///< the camera, a child
    Vec3 lensOffset{0.0f};       ///< where the lens sits from the body when nothing is in the way
    float wallClearance = 0.3f;  ///< metres the lens keeps from what it was pulled in front of
    LayerMask wallMask = LayerMask::defaultRaycast();  ///< layers that push the lens in
    void lateUpdate() override;
};

/// Lays its object on the ground below it when it is shown: the fallen player the death camera looks
/// at, put where the player stood (the player's centre, somewhere above the floor).
class LieOnGround : public Component {
  public:
    Ref<GameObject> body;      ///< the figure, a child, lying with its origin on the ground
    float searchDepth = 3.0f;  ///< metres below the object to look for the ground
    LayerMask groundMask = LayerMask::defaultRaycast();  ///< layers that count as ground
    void onEnable() override;
};

/// Hooks the compound's presentation into the enemy package and the player kit: impact bursts where
/// the guards' shots strike, the damage-direction marker when they strike the player, and, once the
/// player is dead, every guard standing down and the play controls gone. Safe to call any number of
/// times.
void installCompoundLevelHooks();

}  // namespace kw
