#pragma once

#include <string>
#include <vector>

#include "frontend/sound.h"
#include "mission/kill_events.h"
#include "mission/mission_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/enemy_ai/enemy_health.h"
#include "platform/enemy_ai/enemy_hit_box.h"
#include "platform/kit/npc_body_part.h"
#include "platform/kit/npc_health.h"
#include "platform/kit/player_status.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/services/local_ad_service.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "support/test_world.h"

namespace kw::test {

/// What the gameplay scene of the mission tests holds.
struct MissionSceneOptions {
    int enemies = 3;  ///< enemy-package enemies in each level
    int kitNpcs = 0;  ///< kit NPCs in each level
    /// The kit NPCs' death event runs the level-complete test, as our scenes bind it.
    bool bindNpcDeathToLevelComplete = true;
    GameManger::GameMode mode = GameManger::GameMode::Classic;
    int levelCount = 3;
    int32_t killPrice = 10;
    int32_t headShotPrice = 25;
    bool advertising = true;  ///< a local advertising service and the placement component
    float playerHitPoints = 100.0f;
};

/// Builds the gameplay scene: the controller first (its set-up must precede every enemy's
/// registration), the interface, the sound controller, the head-shot badge, the player rig (switched
/// off until the instructions close) and one switched-off root per level with its enemies.
void buildMissionScene(World& world, const MissionSceneOptions& options);

/// The build's scenes as the game orders them: `gameplayIndex` empty scenes, the last of them the menu,
/// then the gameplay scene.
void useMissionScenes(World& world, const MissionSceneOptions& options, int gameplayIndex = 2);

/// The loaded gameplay scene's parts, looked up afresh (a scene load replaces every object).
struct MissionScene {
    GameManger* gm = nullptr;
    SoundManger* sound = nullptr;
    HeadScore* headScore = nullptr;
    PlayerStatus* player = nullptr;
    LocalAdService* ads = nullptr;
    std::vector<EnemyHealth*> enemies;  ///< of the current level, once it has woken
    std::vector<NpcHealth*> npcs;

    static MissionScene find(World& world);
    /// The head hit box of enemy `i`.
    EnemyHitBox& head(size_t i) const;
    EnemyHitBox& body(size_t i) const;
    /// Kills enemy `i` through its own hit box and death check.
    void kill(size_t i) const;
};

/// Steps the world until `done` holds or `seconds` of real time have passed; returns the real seconds
/// stepped.
template <class F>
float stepUntil(World& world, F done, float seconds, float dt = 1.0f / 60.0f) {
    float t = 0.0f;
    while (!done() && t < seconds) {
        world.step(dt);
        t += dt;
    }
    return t;
}

/// Clears the counters and registrations a previous test left behind (they are process-wide).
void resetMissionStatics();

/// A test world with the gameplay scene loaded at build index `gameplayIndex`.
class MissionWorld : public TestWorld {
  public:
    static constexpr float kFrame = 1.0f / 60.0f;

    /// Loads the scene (with the settings as the test left them) and runs its first frame.
    void load(const MissionSceneOptions& options = {}, int gameplayIndex = 2);
    /// The level starts, the landing ends and the player closes the instructions: play begins.
    void startPlaying();
    MissionScene& scene() { return scene_; }
    GameManger& gm() { return *scene_.gm; }

  private:
    MissionScene scene_;
};

}  // namespace kw::test
