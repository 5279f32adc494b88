#pragma once

#include <functional>
#include <string>
#include <vector>

#include "combat/weapon.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_clip.h"
#include "platform/kit/input_state.h"
#include "platform/kit/player_rig.h"
#include "support/test_world.h"

namespace kw {
class AudioSource;
class EnemyHealth;
class Light;
class MeshRenderer;
}  // namespace kw

namespace kw::test {

/// The kit's player rig holding one weapon (slot 0), standing at the origin and looking along +z, with
/// the camera at (0, 1.6, 0). The kit parts that move, aim or animate the player are switched off, so a
/// test sets their flags by hand and they stay as set; the input state does not read the control rig.
///
/// The constructor builds the rig, lets `configure` set the weapon up (and add what it needs to the
/// scene), lets the level's first 2 s pass, selects the weapon and waits out the pause after the
/// first frame's sprint check, so the weapon is ready to fire when the test begins.
class WeaponRig {
  public:
    using Configure = std::function<void(WeaponRig&)>;
    static constexpr float kDt = 1.0f / 60.0f;

    explicit WeaponRig(const Configure& configure = {}, uint64_t seed = 1);
    ~WeaponRig();

    TestWorld world;
    PlayerRig kit;
    GameObject* weaponObject = nullptr;
    WeaponBehavior* weapon = nullptr;
    GameObject* mesh = nullptr;  ///< `weaponMesh`
    MeshRenderer* meshRenderer = nullptr;
    GameObject* flash = nullptr;  ///< `muzzleFlash`
    MeshRenderer* flashRenderer = nullptr;
    GameObject* lightObject = nullptr;  ///< `muzzleLightObj`
    Light* muzzleLight = nullptr;
    Animator* weaponAnimator = nullptr;  ///< on the weapon model
    Animator* poseAnimator = nullptr;    ///< on the weapon object (sprint poses)
    Animator* cameraAnimator = nullptr;  ///< on the main camera
    AudioClipPtr fireSnd, meleeSnd, reloadSnd, reloadLastSnd, noammoSnd, readySnd, pullSnd;

    /// The weapon holder's sound sources: 0 shots, 1 other sounds, 2 the second shot source.
    AudioSource& source(int index) const;
    void step(int frames = 1, float dt = kDt) { world.step(frames, dt); }
    void stepSeconds(float seconds, float dt = kDt) { world.stepSeconds(seconds, dt); }
    /// Sets a pressed flag of the input for one frame.
    void press(bool InputState::*flag, float dt = kDt);

    /// One shot seen from outside: the game time it was fired at, the clock reading the rhythm used and
    /// the time its sound was scheduled for.
    struct Shot {
        float gameTime;
        double clockTime;
        double soundTime;
    };
    /// Holds fire for `seconds` (frame by frame, `dt` each) and lists the shots fired meanwhile; fire
    /// stays held afterwards until `releaseFire`.
    std::vector<Shot> holdFire(float seconds, float dt = kDt);
    void releaseFire();

    // ---- things to shoot at ----
    GameObject& addBox(const std::string& name, const Vec3& center, const Vec3& size, int layer,
                       const std::string& tag = "Untagged");
    /// An enemy of the AI package: a box on the character layer with a hit box and health.
    EnemyHealth& addEnemy(const Vec3& center, const Vec3& size, float health = 1000.0f,
                          const std::string& tag = "Flesh");
};

}  // namespace kw::test
