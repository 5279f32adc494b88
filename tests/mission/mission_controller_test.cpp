/*
 * Exercises the mission controller around a level: choosing and setting it up from stored
 * settings, its instruction and objective panels, pausing, reviving, leaving and moving on.
 * Settings that set-up depends on are written before the scene is loaded, because set-up reads the
 * store; the tests then call the controller's button methods and check panels, texts, ad calls and
 * the store. Two tests replace the scene list to alter the controller before set-up and reset the
 * mission statics themselves. Level numbers count from 0 in the store and from 1 in the level
 * text.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "mission_scene.h"
#include "platform/audio/audio_source.h"
#include "progression/saved_state.h"

namespace kw {
namespace {

using test::MissionSceneOptions;
constexpr float kFrame = test::MissionWorld::kFrame;

class MissionControllerTest : public ::testing::Test {
  protected:
    test::MissionWorld world;
    SettingsStore& store() { return world.settings(); }
};

TEST_F(MissionControllerTest, SetUpPlaysTheStoredLevelOfTheScenesModeFromItsStartPoint) {
    struct Case {
        const char* what;
        GameManger::GameMode mode;
        // A sniper level of -1 leaves the key unset, which must give level 0.
        int32_t currentLevel, sniperLevel;
        int32_t levelNum;
        Vec3 start;
        const char* target;
    };
    // Classic starts lie 10 apart on x, so level 2 starts at 20; sniper starts at z = 100 plus the
    // level. The list holds three levels, so a stored 7 or 9 turns into level 0.
    const Case cases[] = {
        {"classic", GameManger::GameMode::Classic, 2, 1, 2, Vec3(20, 0, 0), "Kill every enemy of level 3"},
        {"sniper", GameManger::GameMode::Sniper, 2, 1, 1, Vec3(0, 50, 101), "Snipe every enemy of level 2"},
        {"sniper, never stored", GameManger::GameMode::Sniper, 2, -1, 0, Vec3(0, 50, 100),
         "Snipe every enemy of level 1"},
        {"stored level past the list", GameManger::GameMode::Classic, 7, -1, 0, Vec3(0, 0, 0),
         "Kill every enemy of level 1"},
        {"sniper level past the list", GameManger::GameMode::Sniper, 1, 9, 0, Vec3(0, 50, 100),
         "Snipe every enemy of level 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MissionWorld w;
        w.settings().setInt(keys::kCurrentLevel, c.currentLevel);
        if (c.sniperLevel >= 0) w.settings().setInt(keys::kCurrentSniperLevel, c.sniperLevel);
        MissionSceneOptions options;
        options.mode = c.mode;
        w.load(options);
        GameManger& gm = w.gm();
        EXPECT_EQ(gm.levelNum, c.levelNum);
        EXPECT_EQ(gm.Mainplayer->transform().position(), c.start);
        EXPECT_EQ(gm.missionTarget->text(), c.target);
        EXPECT_EQ(gm.levelNumberText->text(), std::to_string(c.levelNum + 1));
        // The level object follows the stored Classic level in both modes.
        const int32_t shown = c.currentLevel < 3 ? c.currentLevel : 0;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(w.find("Level" + std::to_string(i)) != nullptr, i == shown) << "level object " << i;
        EXPECT_EQ(GameManger::instance.get(), &gm);
    }
}

TEST_F(MissionControllerTest, AStoredLevelPastTheListIsTheFirstLevelInEverythingTheLevelReports) {
    // With both settings at 7, a step based on the stored number would go to level 8; the checks
    // below expect level 0 to be played and 1 to follow.
    store().setInt(keys::kCurrentLevel, 7);
    store().setInt(keys::kUnlockLevel, 7);
    world.load();
    GameManger& gm = world.gm();
    LocalAdService& ads = *world.scene().ads;
    EXPECT_EQ(gm.levelNum, 0);
    EXPECT_EQ(gm.levelNumberText->text(), "1");
    const auto& calls = ads.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "LogEvent:user_has_started_level0"), calls.end());
    EXPECT_TRUE(Log::contains("level 7 has no entry")) << test::logText();

    world.startPlaying();
    for (size_t i = 0; i < 3; ++i) world.scene().kill(i);
    // Covers the caption after 3 s and the complete panel behind it, whose event carries the
    // number played, 0, and not 7.
    world.stepSeconds(6.1f, kFrame);
    ASSERT_TRUE(gm.levelCompletePanel->activeSelf());
    EXPECT_EQ(ads.calls().back(), "LogEvent:user_has_completed_level0");
    gm.NextLevel();  // on from the level played, not from the stored number
    EXPECT_EQ(gm.levelNum, 1);
    EXPECT_EQ(store().getInt(keys::kCurrentLevel, -1), 1);
}

TEST_F(MissionControllerTest, TheInstructionPanelReadsTheClassicRecordInEveryModeAndItsCloseStopsTheVoice) {
    store().setInt(keys::kCurrentSniperLevel, 1);
    MissionSceneOptions options;
    options.mode = GameManger::GameMode::Sniper;
    world.load(options);
    GameManger& gm = world.gm();
    gm.Player_instructions(gm.levelNum);
    EXPECT_TRUE(gm.instructionPanel->activeSelf());
    // Sniper level 1 is being played, but text and voice come from entry 1 of level_properties,
    // which holds the Classic wording.
    EXPECT_EQ(gm.showmessesge->text(), "Clear the camp of level 2");
    EXPECT_EQ(gm.audioSource->clip, gm.level_properties[1].level_instruction_sounds);
    EXPECT_TRUE(gm.audioSource->isPlaying());
    EXPECT_FALSE(gm.Mainplayer->activeSelf());
    world.step(10, kFrame);
    gm.hidePlayer_InstructiondPanel();  // long before the 3 s voice is over
    EXPECT_FALSE(gm.audioSource->isPlaying());
    EXPECT_FALSE(gm.instructionPanel->activeSelf());
    EXPECT_TRUE(gm.Mainplayer->activeSelf());
    EXPECT_TRUE(gm.GamePlayPanel->activeSelf());
    EXPECT_EQ(world.scene().sound->aSourceButtonClick->oneShotsPlaying(), 1);

    world.scene().sound->SoundOff();  // the instruction voice is an effect sound
    // Opened again with the sound off: starting the voice must not undo the mute.
    gm.Player_instructions(gm.levelNum);
    EXPECT_TRUE(gm.audioSource->mute);
}

TEST_F(MissionControllerTest, ATestLevelStoresItsOwnLevelFirst) {
    // The builder changes the controller before the scene's set-up runs, so the flag and level
    // number look like values saved in the scene.
    world.setSceneList({{"menu", nullptr}, {"level", [](World& w) {
                                                test::buildMissionScene(w, {});
                                                GameManger& gm = *w.findObjectOfType<GameManger>(true);
                                                gm.istestLevel = true;
                                                gm.levelNum = 2;
                                            }}});
    // Loading through the scene list directly leaves the statics of an earlier test in place, so
    // they are cleared here.
    test::resetMissionStatics();
    world.loadSceneNow(1);
    world.step(kFrame);
    // The store began without a level; the scene's 2 is written before the stored level is read,
    // or level 0 would be played.
    EXPECT_EQ(store().getInt(keys::kCurrentLevel, -1), 2);
    EXPECT_EQ(GameManger::instance->levelNum, 2);
}

TEST_F(MissionControllerTest, TheAutoShootSwitchFollowsTheStoreAndIsStoredWhenFlipped) {
    struct Case {
        int32_t stored;  // -1: absent
        bool on;
    };
    // Just the value 1 means on: 2, 0 and an absent key mean off.
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.stored);
        test::MissionWorld w;
        if (c.stored >= 0) w.settings().setInt(keys::kAutoShoot, c.stored);
        w.load();
        EXPECT_EQ(w.gm().autoShoot->isOn(), c.on);
        // setIsOn moves the switch and AutoShoot saves where it stands, so a stored 2 becomes 1.
        w.gm().autoShoot->setIsOn(!c.on);
        w.gm().AutoShoot();
        EXPECT_EQ(w.settings().getInt(keys::kAutoShoot, -1), c.on ? 0 : 1);
    }
}

TEST_F(MissionControllerTest, FirstLevelStartSettingHandsTheEquippedWeaponsSlot) {
    struct Case {
        int32_t equipped;  // -1: absent
        int32_t slot;
    };
    // The slot is the weapon number plus 2, so weapon 3 sits in slot 5; an absent key counts as
    // weapon 0 and gives slot 2.
    for (const Case& c : {Case{-1, 2}, Case{0, 2}, Case{3, 5}}) {
        SCOPED_TRACE(c.equipped);
        test::MissionWorld w;
        if (c.equipped >= 0) w.settings().setInt(keys::kEquipedWeapon, c.equipped);
        w.load();
        w.gm().FirstLevelStartSetting(false);
        EXPECT_EQ(w.gm().currentWeapon, c.slot);
        EXPECT_EQ(w.gm().inventory().currentWeapon, c.slot);
        EXPECT_EQ(w.gm().inventory().firstWeapon, c.slot);
        // The argument decides the aiming marks: false leaves the crosshair hidden, true brings
        // the hit marker up.
        EXPECT_FALSE(w.gm().crosHair->activeSelf());
        w.gm().FirstLevelStartSetting(true);
        EXPECT_TRUE(w.gm().hitmarker->activeSelf());
    }
}

TEST_F(MissionControllerTest, HomeLoadsTheSceneBeforeTheGameplaySceneAndRestartTheSameOne) {
    struct Case {
        const char* what;
        int gameplayIndex;
        GameManger::GameMode mode;
        int32_t level;
        bool restart;
        int loaded;
    };
    // Home goes to the index below the gameplay scene, 4 to 3 for instance, whatever the mode or
    // level; a restart loads index 3 again.
    const Case cases[] = {
        {"home, classic level 0", 2, GameManger::GameMode::Classic, 0, false, 1},
        {"home, sniper, later build slot", 4, GameManger::GameMode::Sniper, 2, false, 3},
        {"home from level 2", 3, GameManger::GameMode::Classic, 2, false, 2},
        {"restart", 3, GameManger::GameMode::Classic, 1, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MissionWorld w;
        w.settings().setInt(keys::kCurrentLevel, c.level);
        MissionSceneOptions options;
        options.mode = c.mode;
        w.load(options, c.gameplayIndex);
        // Stretching the load over six frames gives the bar something to show: the loop looks at
        // four of them, and the five steps after it carry the load past its end.
        w.setLoadFrames(6);
        GameManger& gm = w.gm();
        Slider& bar = *gm.loading_slider;
        w.clock().setTimeScale(0.0f);  // from the pause panel
        if (c.restart)
            gm.Restart();
        else
            gm.Home();
        EXPECT_TRUE(gm.LoadingPanel->activeSelf());
        float last = bar.value();
        // The bar has to move at time scale 0, so it can't depend on scaled time.
        for (int frame = 0; frame < 4; ++frame) {
            w.step(kFrame);
            EXPECT_GE(bar.value(), last);
            last = bar.value();
        }
        EXPECT_GT(last, 0.0f);
        w.step(5, kFrame);
        EXPECT_EQ(w.activeSceneIndex(), c.loaded);
        // Restart sets time running again; Home leaves the scale at 0.
        EXPECT_EQ(w.time().timeScale(), c.restart ? 1.0f : 0.0f);
    }
}

TEST_F(MissionControllerTest, NextLevelSelectsTheNextLevelUnlessItIsThePastTheEndOrNotOpen) {
    struct Case {
        const char* what;
        int32_t current, unlock;
        int32_t levelNum;
        int32_t stored;
    };
    // With three levels, level 2 has no successor. In the refused rows levelNum drops to 0 while
    // the stored level stays 2; the panel opens all the same.
    const Case cases[] = {
        {"an open next level", 0, 1, 1, 1},
        {"the last level", 2, 5, 0, 2},
        {"the stored level beyond the open ones", 2, 1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MissionWorld w;
        w.settings().setInt(keys::kCurrentLevel, c.current);
        w.settings().setInt(keys::kUnlockLevel, c.unlock);
        w.load();
        // Setting up the level logs an event, which would otherwise stand in front of the one call
        // expected here.
        w.scene().ads->clearRecords();
        w.gm().NextLevel();
        EXPECT_EQ(w.gm().levelNum, c.levelNum);
        EXPECT_EQ(w.settings().getInt(keys::kCurrentLevel, -1), c.stored);
        EXPECT_TRUE(w.gm().missionObjectivePanel->activeSelf());
        EXPECT_EQ(w.scene().ads->calls(), (std::vector<std::string>{"HideRectBannerAd"}));
        EXPECT_EQ(w.activeSceneIndex(), 2);  // no scene is loaded here
    }
}

TEST_F(MissionControllerTest, ReviveGivesTwoHundredHitPointsAndLeavesTheDeathSceneAsItIs) {
    world.load();
    world.startPlaying();
    GameManger& gm = world.gm();
    PlayerStatus& player = *world.scene().player;
    player.ApplyDamage(150.0f);
    // The failed panel opens within this time, so the revive starts from the finished death scene
    // with time frozen.
    world.stepSeconds(4.5f, kFrame);
    ASSERT_TRUE(gm.LevelFailedPanel->activeSelf());
    gm.Revive();
    EXPECT_EQ(player.hitPoints, 200.0f);  // above the maximum of 100
    EXPECT_FALSE(player.dead());
    EXPECT_EQ(world.time().timeScale(), 1.0f);
    EXPECT_TRUE(gm.crosHair->activeSelf());
    EXPECT_FALSE(gm.LevelFailedPanel->activeSelf());
    EXPECT_TRUE(gm.DeathCam->activeSelf());
    EXPECT_TRUE(gm.missionFailTextObj->activeSelf());
    // 250 is needed because 200 hit points would outlast the first blow of 150.
    player.ApplyDamage(250.0f);  // a second death fails the level again
    EXPECT_TRUE(gm.isInvoking("ActivateLevelFailPanelAndStats"));
}

TEST_F(MissionControllerTest, PauseShowsItsAdsBeforeFreezingAndResumeHidesThem) {
    world.load();
    world.startPlaying();
    GameManger& gm = world.gm();
    LocalAdService& ads = *world.scene().ads;
    ads.clearRecords();
    gm.Pause();
    EXPECT_EQ(ads.calls(), (std::vector<std::string>{"ShowVideoAd", "ShowRectBannerAd"}));
    EXPECT_FALSE(gm.navigationHud->activeSelf());
    EXPECT_FALSE(gm.crosHair->activeSelf());
    EXPECT_EQ(world.time().timeScale(), 0.0f);
    ads.clearRecords();
    gm.Resume();
    EXPECT_EQ(ads.calls(), (std::vector<std::string>{"HideRectBannerAd"}));
    EXPECT_TRUE(gm.navigationHud->activeSelf());
    EXPECT_TRUE(gm.crosHair->activeSelf());
    EXPECT_EQ(world.time().timeScale(), 1.0f);
}

TEST_F(MissionControllerTest, WithoutAdvertisingEverythingButTheAdsHappens) {
    MissionSceneOptions options;
    options.advertising = false;
    world.load(options);
    world.startPlaying();
    GameManger& gm = world.gm();
    gm.Pause();
    EXPECT_TRUE(gm.PausePanel->activeSelf());
    gm.Resume();
    for (size_t i = 0; i < 3; ++i) world.scene().kill(i);
    world.stepSeconds(6.1f, kFrame);
    EXPECT_TRUE(gm.levelCompletePanel->activeSelf());
    EXPECT_EQ(world.settings().getInt(keys::kCash, 0), 30);
}

TEST_F(MissionControllerTest, AMissingSceneLinkIsReportedByName) {
    world.setSceneList({{"level", [](World& w) {
                             test::buildMissionScene(w, {});
                             // Cut after the scene is built and before its first set-up, the way a
                             // forgotten link would arrive.
                             w.findObjectOfType<GameManger>(true)->enemyKilled = nullptr;
                         }}});
    test::resetMissionStatics();
    world.loadSceneNow(0);
    world.step(kFrame);
    EXPECT_TRUE(Log::contains("field 'enemyKilled'")) << test::logText();
    // The report alone is not enough: the controller also switches itself off, so later frames do
    // not run into the null link.
    EXPECT_FALSE(world.findObjectOfType<GameManger>()->enabled());
}

TEST_F(MissionControllerTest, TheObjectivesPanelFillsFromTheStoredLevelAndOnRequest) {
    store().setInt(keys::kCurrentLevel, 1);
    LevelObjectives* panel = nullptr;
    {
        World::LifecycleHold hold(world);
        GameObject& root = world.createObject("Objectives");
        // Starting inactive keeps the panel's first showing for later, so UpdateLevelMission can
        // be tried before it.
        root.setActive(false);
        panel = &root.addComponent<LevelObjectives>();
        for (int i = 0; i < 4; ++i)
            panel->classicLevelMissionObjective.missions.push_back({"primary " + std::to_string(i),
                                                                    "first " + std::to_string(i),
                                                                    "second " + std::to_string(i)});
        panel->primaryMissionObjective1 = &world.createObject("p", &root).addComponent<Text>();
        panel->secondaryMissionObjective1 = &world.createObject("s1", &root).addComponent<Text>();
        panel->secondaryMissionObjective2 = &world.createObject("s2", &root).addComponent<Text>();
    }
    panel->UpdateLevelMission(3);  // chosen in the menu before the panel ever showed
    EXPECT_EQ(panel->primaryMissionObjective1->text(), "primary 3");
    EXPECT_EQ(panel->secondaryMissionObjective2->text(), "second 3");
    panel->gameObject().setActive(true);
    world.step(kFrame);  // first shown: the stored level
    // The first showing reloads from the store: level 1 replaces the choice of 3 made while
    // hidden.
    EXPECT_EQ(panel->secondaryMissionObjective1->text(), "first 1");
    panel->UpdateLevelMission(9);  // no such entry: reported, lines kept
    EXPECT_EQ(panel->primaryMissionObjective1->text(), "primary 1");
    EXPECT_TRUE(Log::contains("no objectives for level 9"));
}

TEST_F(MissionControllerTest, TheObjectivesPanelOpensWithTheObjectivesOfTheStoredLevelEveryTime) {
    // Levels up to 2 are open, so both NextLevel calls below can go through.
    store().setInt(keys::kUnlockLevel, 2);
    world.load();
    GameManger& gm = world.gm();
    GameObject& panel = *gm.missionObjectivePanel;
    LevelObjectives* objectives = nullptr;
    {
        World::LifecycleHold hold(world);
        // As a child of the panel, the text component is shown and hidden with it. Just one of its
        // lines is linked, so filling has to cope with the absent two.
        GameObject& lines = world.createObject("Lines", &panel);
        objectives = &lines.addComponent<LevelObjectives>();
        for (int i = 0; i < 3; ++i)
            objectives->classicLevelMissionObjective.missions.push_back({"primary " + std::to_string(i),
                                                                         "first " + std::to_string(i),
                                                                         "second " + std::to_string(i)});
        objectives->primaryMissionObjective1 = &world.createObject("p", &lines).addComponent<Text>();
    }
    gm.ShowNextLevelObjective();
    world.step(kFrame);
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(objectives->primaryMissionObjective1->text(), "primary 0");

    panel.setActive(false);
    gm.NextLevel();  // stores level 1 and opens the panel again: no stale objectives
    // Checked without stepping a frame: the lines must be right as soon as the call returns, not a
    // frame later.
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(objectives->primaryMissionObjective1->text(), "primary 1");
    gm.ShowNextLevelObjective();
    EXPECT_EQ(objectives->primaryMissionObjective1->text(), "primary 1");

    gm.missionObjectivePanel = nullptr;  // a scene without the panel
    gm.ShowNextLevelObjective();
    gm.NextLevel();
    // The stored level still goes from 1 to 2 without a panel to open.
    EXPECT_EQ(store().getInt(keys::kCurrentLevel, -1), 2);
}

}  // namespace
}  // namespace kw
