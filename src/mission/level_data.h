#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kw {

class Text;

/// A place in the scene: where something starts or appears.
struct ScenePoint {
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
};

/// The settings of one level, filled in by the level designers; one per level, in level order.
struct LevelProperties {
    int32_t maxWeapon = 0;          ///< weapons the player may carry in this level
    int32_t maxAmmo = 0;            ///< the starting weapon's largest reserve of bullets in this level
    ScenePoint player_postion;      ///< where the player starts
    std::string level_instruction;  ///< shown on the instruction panel once the landing is over
    std::string MissionTarget;      ///< the one-sentence target shown during play
    AudioClipPtr level_instruction_sounds;  ///< voice-over played with the instruction panel
};

/// The three objective lines of one level, shown before it starts.
struct Mission {
    std::string primaryObjective1;
    std::string seondaryObjective1;
    std::string secondaryObjective2;
};

/// The objectives of every level of a mode, in level order.
struct Missions {
    std::vector<Mission> missions;
};

/// The objectives panel: fills its three lines from a level's entry. The main menu holds one; a
/// gameplay scene may show another after "next level".
class LevelObjectives : public Component {
  public:
    /// The objectives of the Classic levels; used for every mode.
    Missions classicLevelMissionObjective;
    Ref<Text> primaryMissionObjective1;
    Ref<Text> secondaryMissionObjective1;
    Ref<Text> secondaryMissionObjective2;

    /// Fills itself from the stored current level when the panel first becomes active.
    void start() override;
    /// Fills the three lines from entry `levelNo`; a level without an entry is reported once and
    /// leaves the lines as they were.
    void UpdateLevelMission(int32_t levelNo);
};

}  // namespace kw
