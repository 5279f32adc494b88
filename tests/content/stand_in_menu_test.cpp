/*
 * Drives the menu by tapping its elements by name and checks what is stored, shown and heard. The
 * Menu fixture stores the coins, loads the first scene and steps until the play button appears; it
 * can also make a detour through the level, to show that a return to the menu works like the first
 * visit. Each frame feeds the rig and then steps the world, so the effects of a tap are mostly
 * read after a frame or more.
 */
#include <gtest/gtest.h>

#include <string>

#include "content/test_scenes.h"
#include "frontend/sound.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/world.h"
#include "platform/input/control_rig.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "progression/saved_state.h"
#include "support/test_world.h"

namespace kw {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kMenuScene = 1;
constexpr int kLevelScene = 2;

/// The game's scenes with the menu reached as a player reaches it, from the intro (or back from the
/// level), and the interface tapped by name.
struct Menu {
    test::TestWorld world;
    // Declared after the world because it is taken from it; members are initialised in order of
    // declaration.
    ControlRig& rig = world.system<ControlRig>();

    explicit Menu(int32_t cash, bool backFromALevel = false) {
        // Stored before any scene loads, so that the menu finds the amount when it comes up.
        world.settings().setInt(keys::kCash, cash);
        world.setSceneList(gameScenes());
        world.loadSceneNow(0);
        // The intro moves on to the menu by itself. The result is not checked here; a test that
        // never got there fails at its first look at the menu.
        stepUntil([&] { return world.find("PlayButton") != nullptr; }, 5.0f);
        if (backFromALevel) {
            world.loadSceneNow(kLevelScene);
            seconds(1.0f);
            world.loadSceneNow(kMenuScene);
            seconds(0.1f);
        }
    }
    // The body of the destructor runs before the members go, so the rig's world still exists here.
    ~Menu() { rig.releaseAll(); }
    void frame() {
        // The rig takes in its input first, so that the step sees what was fed since the last
        // frame.
        rig.beginFrame();
        world.step(kDt);
    }
    void seconds(float s) {
        for (float t = 0.0f; t < s; t += kDt) frame();
    }
    template <class F>
    bool stepUntil(F done, float limit) {
        // The condition is tested before each frame, so nothing is stepped when it already holds.
        for (float t = 0.0f; t < limit && !done(); t += kDt) frame();
        return done();
    }
    bool tap(const std::string& name) { return world.system<UiSystem>().tap(name); }
    bool shown(const std::string& name) const { return world.find(name) != nullptr; }
    std::string coins() const { return world.find("Coins")->getComponent<Text>()->text(); }
    SoundManger& sound() const { return *SoundManger::instance; }
};

TEST(StandInMenu, ShowsTheStoredCoinsAndTheCoinVideoPaysIntoThem) {
    for (const bool back : {false, true}) {
        SCOPED_TRACE(back ? "back from a level" : "from the intro");
        Menu menu(500, back);
        ASSERT_EQ(menu.world.activeSceneIndex(), kMenuScene);
        EXPECT_EQ(menu.coins(), "500");
        ASSERT_TRUE(menu.tap("FreeCoinsButton"));
        menu.seconds(6.0f);  // watched to the end
        // The video pays 200 coins: 500 + 200 = 700. The store is compared first and the label
        // after it, so a stale label can be told from a missing payment.
        EXPECT_EQ(menu.world.settings().getInt(keys::kCash, 0), 700) << test::logText();
        EXPECT_EQ(menu.coins(), "700");
    }
}

TEST(StandInMenu, TheSettingsSwitchesAreStoredAndShowTheirStateAndBackingOutClosesThePanel) {
    Menu menu(0);
    SoundManger& sound = menu.sound();
    AudioSource& music = *sound.AS_BG_music;
    EXPECT_TRUE(music.isPlaying());
    EXPECT_FLOAT_EQ(music.volume, SoundManger::kMenuMusicVolume);
    ASSERT_TRUE(menu.tap("SettingsButton"));
    menu.seconds(2.5f);  // its interstitial closes by itself
    struct Case {
        const char* button;
        std::string_view key;
    };
    for (const Case& c : {Case{"SoundButton", keys::kSound}, Case{"MusicButton", keys::kMusic},
                          Case{"VibrationButton", keys::kVibration}}) {
        SCOPED_TRACE(c.button);
        EXPECT_TRUE(menu.shown(std::string(c.button) + "Icon"));
        EXPECT_FALSE(menu.shown(std::string(c.button) + "OffIcon"));
        // The switches start on, so the first tap stores 0 and the second 1, which leaves the
        // setting on for the next case.
        for (const int32_t stored : {0, 1}) {
            ASSERT_TRUE(menu.tap(c.button));
            menu.frame();
            // The fallback of -1 matches neither state, so a switch that stored nothing fails.
            EXPECT_EQ(menu.world.settings().getInt(c.key, -1), stored);
            EXPECT_EQ(menu.shown(std::string(c.button) + "Icon"), stored == 1);
            EXPECT_EQ(menu.shown(std::string(c.button) + "OffIcon"), stored == 0);
            if (c.key == keys::kSound) {
                EXPECT_EQ(menu.world.system<AudioMixer>().group(AudioGroup::Effects).mute, stored == 0);
            }
            if (c.key == keys::kMusic) {
                EXPECT_EQ(music.isPlaying(), stored == 1);
            }
        }
    }
    // Escape or the pad's B backs out of the panel.
    ASSERT_TRUE(menu.shown("SettingsPanel"));
    // This only feeds the rig; the panel closes in the frame that follows.
    menu.rig.cancel();
    menu.frame();
    EXPECT_FALSE(menu.shown("SettingsPanel"));
}

TEST(StandInMenu, PlayStartsTheLevelOnceTheStartCueHasSounded) {
    Menu menu(0);
    AudioSource& clicks = *menu.sound().aSourceButtonClick;
    ASSERT_TRUE(menu.tap("PlayButton"));
    EXPECT_EQ(clicks.oneShotsPlaying(), 2) << "the click and the start cue";
    // Whether this tap lands is left open; what counts is that no further sound starts.
    menu.tap("PlayButton");
    EXPECT_EQ(clicks.oneShotsPlaying(), 2) << "a second tap starts nothing more";
    // After 0.3 s the short click has ended and the cue has not, so one sound is left and the
    // scene must still be the menu.
    menu.seconds(0.3f);
    EXPECT_EQ(menu.world.activeSceneIndex(), kMenuScene);
    EXPECT_EQ(clicks.oneShotsPlaying(), 1) << "the cue is still sounding";
    EXPECT_TRUE(menu.stepUntil([&] { return menu.world.activeSceneIndex() == kLevelScene; }, 1.0f));
}

}  // namespace
}  // namespace kw
