// The firing rhythm: the audio clock, the shortest gap, slow motion, fire modes and sprint recovery.

#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_status.h"
#include "platform/kit/weapon_inventory.h"
#include "weapon_rig.h"

namespace kw::test {
namespace {

TEST(WeaponRhythm, AutomaticFireKeepsFireRateOnTheAudioClockAndRestartsAfterAPause) {
    WeaponRig rig([](WeaponRig& r) {
        r.weapon->fireRate = 0.097f;
        r.weapon->bulletsLeft = 30;
        r.weapon->bulletsPerClip = 30;
    });
    AudioMixer& mixer = rig.world.system<AudioMixer>();
    const double pressedAt = mixer.dspTime();
    const auto string = rig.holdFire(1.0f);
    ASSERT_GE(string.size(), 9u);
    // The first shot of a string goes off at once; the rest are scheduled exactly a fire rate apart.
    EXPECT_NEAR(string[0].soundTime, pressedAt, 1e-9);
    for (size_t i = 1; i < string.size(); ++i)
        EXPECT_NEAR(string[i].soundTime - string[i - 1].soundTime, 0.097, 1e-6) << "shot " << i;
    // The two shot sources take turns, so a sound is never cut off by the next one.
    EXPECT_TRUE(rig.source(0).isPlaying());
    EXPECT_TRUE(rig.source(2).isPlaying());

    rig.releaseFire();
    rig.stepSeconds(0.5f);
    const double again = mixer.dspTime();
    const auto next = rig.holdFire(WeaponRig::kDt);
    ASSERT_EQ(next.size(), 1u) << "after a pause the next shot fires on the first frame";
    EXPECT_NEAR(next[0].soundTime, again, 1e-9);
}

TEST(WeaponRhythm, EachShotSoundStartsOnTheSampleOfItsShot) {
    // A click a millisecond long shows in the mix where each shot's sound begins.
    constexpr int kRate = AudioMixer::kSampleRate;
    WeaponRig rig([](WeaponRig& r) {
        r.weapon->fireRate = 0.097f;
        r.weapon->fireSnd = AudioClip::fromSamples("click", 1, kRate, std::vector<float>(48, 0.5f));
    });
    AudioMixer& mixer = rig.world.system<AudioMixer>();
    NullAudioDevice& device = *mixer.nullDevice();
    device.capture = true;
    device.captured.clear();
    const int64_t capturedFrom = mixer.sampleClock();
    const double pressedAt = mixer.dspTime();
    const auto string = rig.holdFire(0.7f);
    rig.releaseFire();
    rig.step(2);
    ASSERT_GE(string.size(), 7u);

    std::vector<int64_t> starts;
    const std::vector<float>& out = device.captured;
    for (size_t i = 0; i < out.size(); i += 2)
        if (out[i] != 0.0f && (i == 0 || out[i - 2] == 0.0f)) starts.push_back(capturedFrom + int64_t(i / 2));
    ASSERT_EQ(starts.size(), string.size());
    // The string starts when fire is pressed; each later shot sounds exactly a fire rate after the one
    // before, wherever the frames that fire them fall.
    for (size_t k = 0; k < starts.size(); ++k)
        EXPECT_NEAR(double(starts[k]), (pressedAt + double(k) * double(0.097f)) * kRate, 1.0) << "shot " << k;
}

TEST(WeaponRhythm, NoTwoShotsCloserThanFourFifthsOfTheFireRate) {
    // A schedule allowance larger than the fire rate would let every frame fire; the shortest gap holds.
    for (float dt : {1.0f / 500.0f, 1.0f / 240.0f, 1.0f / 60.0f, 1.0f / 24.0f}) {
        WeaponRig rig([](WeaponRig& r) {
            r.weapon->fireRate = 0.097f;
            r.weapon->schedulingTime = 0.3;
            r.weapon->bulletsLeft = r.weapon->bulletsPerClip = 200;
        });
        const auto shots = rig.holdFire(1.5f, dt);
        ASSERT_GE(shots.size(), 10u) << "dt " << dt;
        for (size_t i = 1; i < shots.size(); ++i)
            EXPECT_GE(shots[i].clockTime - shots[i - 1].clockTime, 0.8 * 0.097 - 1e-9)
                << "dt " << dt << ", shot " << i;
    }
}

TEST(WeaponRhythm, SlowMotionFiresOncePerFireRateOfGameTimeWithTheSoundAtOnce) {
    WeaponRig rig([](WeaponRig& r) {
        r.weapon->fireRate = 0.097f;
        r.weapon->bulletsLeft = r.weapon->bulletsPerClip = 100;
    });
    rig.world.clock().setTimeScale(0.4f);
    const auto first = rig.holdFire(WeaponRig::kDt);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(rig.source(0).oneShotsPlaying(), 1) << "played on the shot source at once";
    EXPECT_FALSE(rig.source(2).isPlaying()) << "nothing scheduled";
    EXPECT_FALSE(rig.source(0).isPlaying()) << "nothing scheduled";

    auto shots = rig.holdFire(1.0f);
    shots.insert(shots.begin(), first[0]);
    // One second of game time (2.5 s of real time) holds about ten shots, never two within a fire rate,
    // although the audio clock alone would allow more than twice as many.
    EXPECT_GE(shots.size(), 9u);
    EXPECT_LE(shots.size(), 11u);
    for (size_t i = 1; i < shots.size(); ++i)
        EXPECT_GE(shots[i].gameTime - shots[i - 1].gameTime, 0.097f - 1e-5f) << "shot " << i;
    // The shot sound follows the slow motion.
    EXPECT_NEAR(rig.source(0).pitch, rig.weapon->firePitch * 0.4f, 1e-6f);
}

struct ModeCase {
    const char* name;
    bool semiAuto;
    bool burstFire;
    float hold;  ///< seconds fire is held
    int minShots, maxShots;
};

TEST(WeaponRhythm, ShotsPerPressBySingleBurstAndAutomatic) {
    const ModeCase cases[] = {
        {"single, tapped", true, false, WeaponRig::kDt, 1, 1},
        {"single, held", true, false, 1.0f, 1, 1},
        {"burst, tapped: the burst goes on after the release", false, true, WeaponRig::kDt, 3, 3},
        {"burst, held", false, true, 1.0f, 3, 3},
        {"automatic, tapped", false, false, WeaponRig::kDt, 1, 1},
        {"automatic, held", false, false, 1.0f, 10, 11},
    };
    for (const ModeCase& c : cases) {
        WeaponRig rig([&](WeaponRig& r) {
            r.weapon->semiAuto = c.semiAuto;
            r.weapon->burstFire = c.burstFire;
            r.weapon->burstShots = 3;
            r.weapon->bulletsLeft = r.weapon->bulletsPerClip = 100;
        });
        int shots = int(rig.holdFire(c.hold).size());
        rig.releaseFire();
        const int before = rig.weapon->bulletsLeft;
        rig.stepSeconds(1.0f);
        shots += before - rig.weapon->bulletsLeft;
        EXPECT_GE(shots, c.minShots) << c.name;
        EXPECT_LE(shots, c.maxShots) << c.name;
        // A second press fires again.
        const int second = int(rig.holdFire(WeaponRig::kDt).size());
        EXPECT_EQ(second, 1) << c.name;
    }
}

TEST(WeaponRhythm, FiringWaitsOutTheRecoveryAfterASprint) {
    struct Case {
        bool pistol;
        float recovery;
    };
    for (const Case c : {Case{false, 0.4f}, Case{true, 0.2f}}) {
        WeaponRig rig([&](WeaponRig& r) { r.weapon->PistolSprintAnim = c.pistol; });
        PlayerMotion& motion = *rig.kit.motion;
        motion.sprintActive = true;
        motion.moving = true;
        rig.stepSeconds(0.5f);
        EXPECT_FALSE(rig.weapon->canShoot) << "sprinting lowers the weapon";
        EXPECT_TRUE(rig.poseAnimator->getTrigger("Sprinting"));

        motion.sprintActive = false;
        const float stopped = rig.world.time().time() + WeaponRig::kDt;
        const auto shots = rig.holdFire(1.0f);
        ASSERT_FALSE(shots.empty());
        const float waited = shots[0].gameTime - stopped;
        EXPECT_GT(waited, c.recovery - 1e-4f) << "pistol " << c.pistol;
        EXPECT_LE(waited, c.recovery + WeaponRig::kDt + 1e-4f) << "pistol " << c.pistol;
        EXPECT_TRUE(rig.poseAnimator->getTrigger("SprintingReverse"));
        EXPECT_NEAR(rig.kit.inventory->sprintSwitchTime, stopped, 1e-4f)
            << "the inventory sees the pose change";
    }
}

TEST(WeaponRhythm, StandingSprintWithFireHeldOrZoomedStillShootsButAProneCrawlDoesNot) {
    WeaponRig rig;
    PlayerMotion& motion = *rig.kit.motion;
    motion.sprintActive = true;
    motion.moving = true;
    EXPECT_FALSE(rig.holdFire(1.0f).empty()) << "fire held is not a sprint";

    rig.releaseFire();
    rig.kit.status->zoomed = true;
    rig.stepSeconds(0.2f);
    EXPECT_TRUE(rig.weapon->canShoot) << "sprinting while zoomed with a gun keeps the weapon up";
    rig.kit.status->zoomed = false;
    motion.sprintActive = false;
    motion.prone = true;
    motion.inputX = 1.0f;
    rig.stepSeconds(0.2f);
    EXPECT_TRUE(rig.holdFire(1.0f).empty()) << "crawling lowers the weapon even with fire held";
}

}  // namespace
}  // namespace kw::test
