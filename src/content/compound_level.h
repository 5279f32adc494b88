#pragma once

#include <filesystem>

namespace kw {

class World;

/// Data files of the compound level, in the content folder.
inline constexpr const char* kCompoundLevelFile = "compound_level.json";
inline constexpr const char* kWeaponsFile = "weapons.json";

/// The first playable level: a walled compound with cover, guards of the enemy package at their posts,
/// and the player with the equipped gun, under the mission controller with its whole interface. The
/// landing cut scene opens it. Built from the data files in `contentFolder()`; a damaged file is
/// reported (file and field) and the level is built from what can be read.
void buildCompoundLevel(World& world);

}  // namespace kw
