#pragma once

#include <vector>

#include "content/compound_data.h"

namespace kw {

class GameManger;
class GameObject;
struct PlayerRig;
class World;

/// The interface of a gameplay scene, built for its mission controller and player: the HUD (kill
/// counter, level, target, health bar, ammunition, aiming cross, hit marker, head-shot badge, pause
/// button, minimap and compass, damage markers), the captions, the briefing, and the pause, complete,
/// failed, objectives and loading panels with their buttons. Fills every interface field of `gm` and
/// the HUD links of the player's status.
void buildMissionInterface(World& world, GameManger& gm, PlayerRig& rig,
                           const std::vector<CompoundLevel>& levels);

/// The objectives of each level as the objectives panel shows them.
struct Missions;
Missions missionsOf(const std::vector<CompoundLevel>& levels);

}  // namespace kw
