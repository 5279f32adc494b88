/*
 * Builds a small scene around the sound controller, steps a test world and reads back mute flags,
 * volumes, switch images and stored settings. Most tests make a SoundScene, step one frame so that
 * the controller's start runs, then flip its switches or ask it for sounds. The last test listens
 * to the mix captured by a null audio device instead, with a player's weapon and an enemy's gun in
 * the scene. The static hook gameplayControllerLive tells the controller whether it is in a level;
 * it outlives a test world, so the tests that set it depend on its being cleared afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "combat/weapon_rig.h"
#include "frontend/sound.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/enemy_ai/enemy_weapon.h"
#include "progression/saved_state.h"
#include "support/test_world.h"

namespace kw {
namespace {

/// A sound controller as the scenes set it up: music on a child source, the six switch images (on
/// images shown, off images hidden, as the scene holds them), clips for everything.
struct SoundScene {
    // These pointers are borrowed: the world holds the objects, so a SoundScene may go out of
    // scope while its controller lives on, but the pointers must not be used once the scene is
    // unloaded.
    SoundManger* sound = nullptr;
    AudioSource* music = nullptr;
    // Even indices are on images and odd ones off images; the constructor, showOffImages() and the
    // checks through shown() all rely on this order.
    GameObject* images[6] = {};  // soundOn, soundOff, musicOn, musicOff, vibrationOn, vibrationOff

    // The default list holds a single line of 0.5 s, and the voice line timing in the tests below
    // is worked out from that length.
    explicit SoundScene(World& world,
                        std::vector<AudioClipPtr> voiceLines = {synth::tone("line", 200.0f, 0.5f)}) {
        // Lifecycle callbacks are held back until the constructor returns, so the controller does
        // not wake before its clips, images and music source are assigned.
        World::LifecycleHold hold(world);
        GameObject& root = world.createObject("SoundManager");
        sound = &root.addComponent<SoundManger>();
        music = &world.createObject("Music", &root).addComponent<AudioSource>();
        music->clip = synth::melody("music", {{440.0f, 2.0f}});
        music->loop = true;
        // With playOnAwake off, music heard in a test was started by the controller and not by the
        // source itself.
        music->playOnAwake = false;
        sound->AS_BG_music = music;
        const char* names[] = {"soundOn", "soundOff", "musicOn", "musicOff", "vibrationOn", "vibrationOff"};
        for (int i = 0; i < 6; ++i) {
            images[i] = &world.createObject(names[i], &root);
            // Images 0, 2 and 4 start shown, 1, 3 and 5 hidden, which is the picture of three
            // switches turned on.
            images[i]->setActive(i % 2 == 0);
        }
        sound->soundOn_img = images[0];
        sound->soundOff_img = images[1];
        sound->musicOn_img = images[2];
        sound->musicOff_img = images[3];
        sound->vibrationOn_img = images[4];
        sound->vibrationOff_img = images[5];
        sound->aClipForwardClick = synth::tone("forward", 900.0f, 0.05f);
        sound->aClipBackwardClick = synth::tone("back", 600.0f, 0.05f);
        sound->aClipLetsgo = synth::tone("letsgo", 700.0f, 0.3f);
        sound->aClipEndingPanel = synth::melody("ending", {{330.0f, 1.0f}});
        sound->AC_level_Complete = synth::tone("complete", 800.0f, 0.5f);
        sound->AC_level_Fail = synth::tone("fail", 300.0f, 0.5f);
        sound->aClipPlayer = std::move(voiceLines);
    }
    bool shown(int i) const { return images[i]->activeSelf(); }
    /// Every switch showing its off image, so a test can see which images the start turned over.
    void showOffImages() {
        for (int i = 0; i < 6; ++i) images[i]->setActive(i % 2 == 1);
    }
};

// The shared world serves tests that need one scene. Tests that loop over cases make a new
// TestWorld for each pass, so that stored settings do not carry over from one case to the next.
class SoundTest : public ::testing::Test {
  protected:
    // Runs even when an ASSERT ends a test early, so a hook set there cannot turn the next test's
    // menu scene into a level.
    void TearDown() override { SoundManger::gameplayControllerLive = nullptr; }
    test::TestWorld world;
};

// The images are reversed before the first frame, so finding 0 and 2 shown proves that the start
// refreshed the sound and music switches. Pair 4 and 5 stays reversed, and no vibration key is
// written.
TEST_F(SoundTest, FirstLaunchStoresBothSwitchesOnAndPlaysMusicLoudInTheMenuQuietInALevel) {
    struct Case {
        const char* scene;
        bool gameplay;
        float volume;
    };
    for (const Case& c : {Case{"menu", false, 1.0f}, Case{"gameplay", true, 0.1f}}) {
        SCOPED_TRACE(c.scene);
        test::TestWorld w;
        // The hook has to be in place before the step below, because the start chooses between
        // full volume and 0.1 by it.
        if (c.gameplay) SoundManger::gameplayControllerLive = [] { return true; };
        SoundScene s(w);
        s.showOffImages();
        w.step(1, 0.02f);
        // The fallback of -1 tells a stored 1 from a key that was never written.
        EXPECT_EQ(w.settings().getInt(keys::kSound, -1), 1);
        EXPECT_EQ(w.settings().getInt(keys::kMusic, -1), 1);
        EXPECT_FALSE(w.settings().hasKey(keys::kVibration));
        EXPECT_TRUE(s.music->isPlaying());
        EXPECT_FALSE(s.music->mute);
        EXPECT_FLOAT_EQ(s.music->volume, c.volume);
        EXPECT_TRUE(s.shown(0) && !s.shown(1) && s.shown(2) && !s.shown(3));
        EXPECT_TRUE(!s.shown(4) && s.shown(5)) << "the vibration switch is not refreshed at start";
        EXPECT_EQ(SoundManger::instance.get(), s.sound);
        SoundManger::gameplayControllerLive = nullptr;
    }
}

// Starting with music off leaves the source stopped, muted and at volume 0, so MusicOn() has to
// undo all three. In a level it must land on 0.1, the same volume a start with music on would
// choose.
TEST_F(SoundTest, StoredMusicOffStartsSilentAndTurningItOnInALevelPlaysQuietly) {
    // Stored before the first frame, since the start reads the switch and would otherwise write
    // its default of 1.
    world.settings().setInt(keys::kMusic, 0);
    SoundManger::gameplayControllerLive = [] { return true; };
    SoundScene s(world);
    world.step(1, 0.02f);
    EXPECT_TRUE(s.music->mute);
    EXPECT_EQ(s.music->volume, 0.0f);
    EXPECT_FALSE(s.music->isPlaying());
    EXPECT_TRUE(!s.shown(2) && s.shown(3));
    s.sound->MusicOn();
    EXPECT_TRUE(s.music->isPlaying());
    EXPECT_FALSE(s.music->mute);
    EXPECT_FLOAT_EQ(s.music->volume, 0.1f);
    EXPECT_EQ(world.settings().getInt(keys::kMusic, -1), 1);
}

// The sound switch acts on the controller's two effect sources, stores its value and swaps its
// images, and leaves the music source unmuted. effectSoundsOn() needs just the settings, so code
// without a controller at hand can ask it too.
TEST_F(SoundTest, TheSoundSwitchMutesEffectsButNotMusicAndVibrationIsStoredOnly) {
    SoundScene s(world);
    world.step(1, 0.02f);
    s.sound->SoundOff();
    EXPECT_EQ(world.settings().getInt(keys::kSound, -1), 0);
    EXPECT_TRUE(s.sound->aSourcePlayer->mute);
    EXPECT_TRUE(s.sound->aSourceButtonClick->mute);
    EXPECT_FALSE(s.music->mute);
    EXPECT_FALSE(SoundManger::effectSoundsOn(world.settings()));
    EXPECT_TRUE(!s.shown(0) && s.shown(1));
    s.sound->SoundOn();
    EXPECT_FALSE(s.sound->aSourceButtonClick->mute);
    EXPECT_TRUE(SoundManger::effectSoundsOn(world.settings()));

    s.sound->VibrationOff();
    EXPECT_EQ(world.settings().getInt(keys::kVibration, -1), 0);
    EXPECT_TRUE(!s.shown(4) && s.shown(5));
    s.sound->VibrationOn();
    EXPECT_EQ(world.settings().getInt(keys::kVibration, -1), 1);
    EXPECT_TRUE(s.shown(4) && !s.shown(5));
}

// SoundScene never assigns aSourcePlayer or aSourceButtonClick; the controller supplies them
// itself. A stored 0 therefore has to be carried over to them at start, or effects would sound
// until the switch was next touched.
TEST_F(SoundTest, StoredSoundOffIsAppliedToTheFreshSourcesAtStart) {
    world.settings().setInt(keys::kSound, 0);
    SoundScene s(world);
    world.step(1, 0.02f);
    EXPECT_TRUE(s.sound->aSourcePlayer->mute);
    EXPECT_TRUE(s.sound->aSourceButtonClick->mute);
    EXPECT_TRUE(s.music->isPlaying());
}

// Follows one voice line on the clock: a wait of 0.3 s, in which the source already reports
// playing while its playback time stays 0, then 0.5 s of sound.
TEST_F(SoundTest, AVoiceLineDuringAVoiceLineIsDroppedAndTheNextDeathGetsOneAfterTheDelay) {
    SoundScene s(world);  // one line of 0.5 s
    world.step(1, 0.02f);
    AudioSource& voice = *s.sound->aSourcePlayer;
    s.sound->PlayKillSounds();
    EXPECT_TRUE(voice.isPlaying());
    world.step(10, 0.02f);  // 0.2 s: still waiting for its 0.3 s
    EXPECT_EQ(voice.playbackTime(), 0.0f);
    world.step(10, 0.02f);
    EXPECT_GT(voice.playbackTime(), 0.0f);
    s.sound->PlayKillSounds();  // a death during the line
    // By now 10 + 10 + 25 steps of 0.02 s make 0.9 s, past the line's end at 0.3 + 0.5 = 0.8 s. A
    // queued second line would still keep the source playing here.
    world.step(25, 0.02f);      // the first line has ended; nothing was queued
    EXPECT_FALSE(voice.isPlaying());

    s.sound->PlayKillSounds();
    EXPECT_TRUE(voice.isPlaying());
    // 14 steps are 0.28 s, just short of the delay, and two more make 0.32 s. The second line thus
    // waits its full 0.3 s, like the first.
    world.step(14, 0.02f);
    EXPECT_EQ(voice.playbackTime(), 0.0f);
    world.step(2, 0.02f);
    EXPECT_GT(voice.playbackTime(), 0.0f);
}

TEST_F(SoundTest, OneVoiceLineIsAlwaysThePickAndAnEmptyListPlaysNothing) {
    AudioClipPtr only = synth::tone("only", 220.0f, 0.1f);
    SoundScene s(world, {only});
    world.step(1, 0.02f);
    for (int round = 0; round < 5; ++round) {
        s.sound->PlayKillSounds();
        EXPECT_EQ(s.sound->aSourcePlayer->clip, only);
        // 30 steps are 0.6 s, longer than the 0.3 s delay plus the 0.1 s line, so the source is
        // idle when the next round asks for a line.
        world.step(30, 0.02f);
    }

    test::TestWorld w;
    SoundScene silent(w, {});
    w.step(1, 0.02f);
    silent.sound->PlayKillSounds();
    EXPECT_FALSE(silent.sound->aSourcePlayer->isPlaying());
}

// Passing true stops the music and loops the result tune; passing false ends the tune and starts
// the music. The music switch touches just the music source, so both can play at once after
// MusicOn().
TEST_F(SoundTest, TheResultTuneKeepsItsOwnCourseWhateverTheMusicSwitchDoes) {
    SoundScene s(world);
    world.step(1, 0.02f);
    AudioSource& tune = *s.sound->aSourceEndPanelSound;
    s.sound->PlayGameEndingPanelSounds(true);
    EXPECT_TRUE(tune.isPlaying());
    EXPECT_TRUE(tune.loop);
    EXPECT_FALSE(s.music->isPlaying());
    s.sound->MusicOff();
    EXPECT_TRUE(tune.isPlaying());
    s.sound->MusicOn();
    EXPECT_TRUE(tune.isPlaying());
    EXPECT_TRUE(s.music->isPlaying());

    s.sound->PlayGameEndingPanelSounds(false);
    EXPECT_FALSE(tune.isPlaying());
    // The music is stopped by hand so that the call below has something to restart, this time
    // without a tune to end.
    s.music->stop();
    s.sound->PlayGameEndingPanelSounds(false);  // no tune playing: the music comes back all the same
    EXPECT_TRUE(s.music->isPlaying());
}

// No world step runs between the calls, so no one-shot can end and the count just adds up: three
// clicks, then one for each of the two stingers, 5 in total.
TEST_F(SoundTest, StingersStopTheMusicAndClicksPlayOnTheClickSource) {
    SoundScene s(world);
    world.step(1, 0.02f);
    AudioSource& clicks = *s.sound->aSourceButtonClick;
    s.sound->OnButtonClickSound(true);
    s.sound->OnButtonClickSound(false);
    s.sound->PlayLetsGoSound();
    EXPECT_EQ(clicks.oneShotsPlaying(), 3);
    s.sound->OnGameComplete();
    EXPECT_FALSE(s.music->isPlaying());
    EXPECT_EQ(clicks.oneShotsPlaying(), 4);
    // The first stinger stopped the music; it has to play again for the second to show that it
    // stops it too.
    s.music->play();
    s.sound->OnGameFail();
    EXPECT_FALSE(s.music->isPlaying());
    EXPECT_EQ(clicks.oneShotsPlaying(), 5);
}

TEST_F(SoundTest, AClickBeforeTheScenesFirstFrameIsPlayedAndFollowsTheStoredSoundSwitch) {
    // A button pressed as the scene appears, before its first frame has run.
    for (const bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        test::TestWorld w;
        w.settings().setInt(keys::kSound, soundOn ? 1 : 0);
        SoundScene s(w);
        // No frame has been stepped yet, so live() has to return the controller without relying on
        // its start.
        ASSERT_EQ(SoundManger::live(), s.sound);
        s.sound->OnButtonClickSound(true);
        EXPECT_EQ(s.sound->aSourceButtonClick->oneShotsPlaying(), 1);
        // A one-shot counts as playing even when it is muted, so the switch shows in silenced()
        // and not in the count.
        EXPECT_EQ(s.sound->aSourceButtonClick->silenced(), !soundOn);
        EXPECT_FALSE(Log::contains("no sound controller"));
        w.step(1, 0.02f);
        // The click lasts 0.05 s and the step 0.02 s, so it is still running; sources replaced by
        // the start would count 0 here.
        EXPECT_EQ(s.sound->aSourceButtonClick->oneShotsPlaying(), 1) << "the start keeps the sources";
    }
}

TEST_F(SoundTest, TheRegisteredControllerStaysUntilItsSceneIsGone) {
    // Each builder's SoundScene is a temporary helper, and the controller it creates stays in the
    // loaded scene.
    world.setSceneList({{"a", [](World& w) { SoundScene s(w); }}, {"b", [](World& w) { SoundScene s(w); }}});
    world.loadSceneNow(0);
    world.step(1, 0.02f);
    SoundManger* first = SoundManger::instance.get();
    ASSERT_NE(first, nullptr);
    SoundScene second(world);  // a second controller in the same scene
    world.step(1, 0.02f);
    EXPECT_EQ(SoundManger::instance.get(), first);
    world.loadSceneNow(1);
    world.step(1, 0.02f);
    // Loading scene b removes both controllers of scene a. The one left must be registered in
    // place of the first, otherwise instance would stay empty or point at a controller that is
    // gone.
    ASSERT_EQ(world.findObjectsOfType<SoundManger>().size(), 1u);
    EXPECT_EQ(SoundManger::instance.get(), world.findObjectOfType<SoundManger>());
}

/// Whether the mix held anything but silence since the capture was last emptied.
bool heard(const NullAudioDevice& device) {
    // The comparison with zero is exact, so the quietest sample counts as sound. An empty capture
    // reads as silence, so a caller has to step the world after emptying it.
    for (float sample : device.captured)
        if (sample != 0.0f) return true;
    return false;
}

TEST(SoundSwitchTest, EveryEffectSoundInTheSceneFollowsTheSoundSwitchAndMusicOnlyItsOwn) {
    // A player holding a real weapon, an enemy's gun across the yard and the sound controller: none of
    // the effect sources is set up to ask for the switch.
    std::optional<SoundScene> scene;
    EnemyWeapon* enemyGun = nullptr;
    // The rig passes itself to this callback during its set-up, so the sound scene and the enemy's
    // gun join the rig's own world. The optional exists because a SoundScene cannot be built
    // before that world does.
    test::WeaponRig rig([&](test::WeaponRig& r) {
        scene.emplace(r.world);
        GameObject& gun = r.world.createObject("GuardGun");
        gun.transform().setPosition(Vec3(0.0f, 1.2f, 40.0f));
        gun.addComponent<AudioSource>().playOnAwake = false;
        enemyGun = &gun.addComponent<EnemyWeapon>();
        enemyGun->fireSound = synth::noiseBurst("enemy shot", 0.3f, 0.1f);
    });
    SoundManger& sound = *scene->sound;
    // The mixer must be running on the null device, as the pointer is used unchecked; capture then
    // keeps the mixed samples for heard().
    NullAudioDevice& device = *rig.world.system<AudioMixer>().nullDevice();
    device.capture = true;
    sound.MusicOff();  // so that only the effect under test can be heard
    auto listen = [&](float seconds) {
        device.captured.clear();
        rig.stepSeconds(seconds);
        return heard(device);
    };

    struct Effect {
        const char* what;
        std::function<void()> play;
    };
    const Effect effects[] = {
        {"the player's shot",
         [&] {
             EXPECT_FALSE(rig.holdFire(test::WeaponRig::kDt).empty());
             rig.releaseFire();
         }},
        {"an enemy's shot", [&] { EXPECT_TRUE(enemyGun->Fire(Vec3(0.0f, 1.2f, 100.0f))); }},
        {"a death's voice line", [&] { sound.PlayKillSounds(); }},
    };
    for (bool on : {false, true}) {
        if (on)
            sound.SoundOn();
        else
            sound.SoundOff();
        for (const Effect& e : effects) {
            SCOPED_TRACE(std::string(e.what) + (on ? ", sound on" : ", sound off"));
            // 1.5 s outlasts the longest effect with a known length here, the voice line with its
            // 0.3 s wait and 0.5 s of sound.
            rig.stepSeconds(1.5f);  // whatever sounded before has ended
            ASSERT_FALSE(listen(0.1f)) << "the scene should be quiet before the effect";
            // Emptied before the effect and not after it, so samples mixed while play() itself
            // runs count as well; listen() would drop them. The 0.6 s that follow reach past the
            // voice line's 0.3 s wait.
            device.captured.clear();
            e.play();
            rig.stepSeconds(0.6f);
            EXPECT_EQ(heard(device), on);
        }
    }

    // Music is no effect: the sound switch leaves it alone, and its own switch silences it.
    rig.stepSeconds(1.5f);
    sound.SoundOff();
    ASSERT_FALSE(listen(0.1f));
    // Sound is off and music on, then the reverse further down, so each switch is seen to have no
    // say over the other's sounds.
    sound.MusicOn();
    EXPECT_TRUE(listen(0.2f));
    sound.SoundOn();
    sound.MusicOff();
    rig.stepSeconds(0.1f);
    EXPECT_FALSE(listen(0.2f));
    // Nor is the result panels' tune, which keeps its course whatever either switch says.
    sound.SoundOff();
    // Both switches are off at this point, and the tune must still reach the mix.
    sound.PlayGameEndingPanelSounds(true);
    EXPECT_TRUE(listen(0.2f));
}

}  // namespace
}  // namespace kw
