#pragma once

#include <functional>
#include <string>

#include "mission/mission_controller.h"
#include "platform/enemy_ai/enemy_health.h"
#include "platform/input/control_rig.h"
#include "platform/kit/player_status.h"
#include "support/test_world.h"

namespace kw::test {

/// The game's own scene list, headless, with the compound level loaded, and a player driven through
/// the input rig as the devices would drive it: controls held and released, the view turned, the
/// interface tapped by name.
class CompoundPlay {
  public:
    static constexpr float kDt = 1.0f / 60.0f;
    static constexpr int kLevelScene = 2;

    /// `before` stores what the player brings from earlier runs (the equipped weapon, the level), before
    /// the level loads. `firstFrame`: the level's first frame runs at once (as it has by the time a
    /// finger can reach it from the menu); without it the first tap comes before any frame, as a
    /// script's can when the game starts straight into the level.
    explicit CompoundPlay(uint64_t seed = 1, const std::function<void(SettingsStore&)>& before = {},
                          bool firstFrame = true);
    ~CompoundPlay();

    TestWorld world;
    ControlRig& rig;

    /// One frame: the rig takes in what was fed since the last one, then the world steps.
    void frame(float dt = kDt);
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void seconds(float s);
    /// Frames until `done` holds, at most `limit` seconds; true when it held.
    template <class F>
    bool until(F done, float limit) {
        for (float t = 0.0f; t < limit; t += kDt) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    /// Taps the interface element on the active object `name`; false when there is none to tap.
    bool tap(const std::string& name);
    /// Skips the landing and starts the mission from the briefing.
    void startMission();

    GameManger& gm() const { return *GameManger::instance; }
    PlayerStatus& player() const { return *PlayerStatus::player; }
    /// The guards of the current level that are still alive.
    std::vector<EnemyHealth*> livingGuards() const;
    /// Turns the view towards `point` through the rig's look input, at most `maxDegrees` this frame.
    /// Returns the degrees still off.
    float aimAt(const Vec3& point, float maxDegrees = 6.0f);
    /// The guard's head is in plain view from the player's eyes.
    bool inView(const EnemyHealth& guard);
    /// Plays the level as a player would: takes the guards in view one by one, firing single aimed
    /// shots at the head and letting the gun settle between them, reloads when the magazine runs dry,
    /// and walks on when no guard is in view. Stops when every guard is dead, when `stop` holds, or
    /// after `limit` seconds; returns false when the player died first.
    bool huntGuards(float limit, const std::function<bool()>& stop = {});
    bool active(const std::string& name) const { return world.find(name) != nullptr; }
};

}  // namespace kw::test
