/*
 * Follows the hand-over from the landing cut scene to play: which weapon slot the player gets,
 * with how much ammunition, and which panels and cut-scene pieces are shown. A LandingScene adds
 * an animated landing to a mission world; tests let it run, skip it, or switch its animator off
 * and call single steps by hand. The start setting in the landing's first frame picks the slot as
 * equipped weapon + 2, and the later start of play gives that slot to the inventory, or the
 * training slot on level 0. The player object stays off until the instructions are closed, so the
 * inventory's own start comes after the hand-over and has to respect it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mission/cut_scenes.h"
#include "mission/gameplay_start.h"
#include "mission_scene.h"
#include "platform/animation/animator.h"
#include "platform/kit/held_weapon.h"
#include "progression/saved_state.h"

namespace kw {
namespace {

constexpr float kFrame = test::MissionWorld::kFrame;
constexpr float kLandingSeconds = 2.0f;

/// A weapon that notes what the inventory asks of it.
class ProbeWeapon : public HeldWeapon {
  public:
    void awake() override { woken = true; }
    // Counts each call and, separately, those made after awake(). A gun selected while the player
    // is switched off raises the first count alone, which shows whether it is set up again once
    // awake.
    void InitializeWeapon() override {
        ++initialised;
        if (woken) ++initialisedAwake;
    }
    void CancelWeaponPull(bool) override {}
    bool CheckForReload() override { return false; }
    bool woken = false;
    int initialised = 0;
    int initialisedAwake = 0;
};

/// The mission scene with a landing cut scene: eleven cut-scene pieces, the skip button, the landing's
/// animator with its events (the start setting in its first frame, the start of play near its end, the
/// cut scene's own end last), and a probe weapon in every inventory slot.
struct LandingScene {
    // Levels count from 0, so callers keep level below levelCount: level 11 is loaded with 12
    // levels. The two settings are stored before world.load(), so the mission already finds them
    // while loading.
    void load(int32_t level, int32_t equipped, int levelCount = 3) {
        world.settings().setInt(keys::kCurrentLevel, level);
        world.settings().setInt(keys::kEquipedWeapon, equipped);
        test::MissionSceneOptions options;
        options.levelCount = levelCount;
        world.load(options);
        GameManger& gm = world.gm();
        // Holds the lifecycle callbacks until load() returns, by when the animators have their
        // controllers and the cut scene its figures.
        World::LifecycleHold hold(world);
        for (const Ref<GameObject>& slot : gm.inventory().weaponOrder)
            weapons.push_back(&slot->addComponent<ProbeWeapon>());
        for (int i = 0; i < 11; ++i) {
            GameObject& piece = world.createObject("CutScenePiece" + std::to_string(i));
            // Pieces are addressed by index throughout the tests. Just the first and the last
            // start shown; 8 and 9 are the parachute figures, one of which the landing switches
            // on.
            piece.setActive(i == 0 || i == 10);
            gm.cutSceneSetup.push_back(&piece);
        }
        gm.skipLanding_btn = &world.createObject("SkipLanding");

        auto landing = std::make_shared<AnimatorController>("Landing");
        landing->addBool("Wave");
        landing->addState("Landing", kLandingSeconds);
        // Event times are fractions of the state's 2 s: the start setting comes at 0 s, the
        // parachute at 1 s, the start of play at 1.9 s and the cut scene's end at 2 s. The end has
        // to come last, since it switches off the object that carries this animator.
        landing->addEvent("Landing", 0.0f, "FirstLevelStartSetting", "false");
        landing->addEvent("Landing", 0.5f, "ActivateParachute");
        landing->addEvent("Landing", 0.95f, "StartGamePlay");
        landing->addEvent("Landing", 1.0f, "Deactivate_CutScene_setup");
        cutScene = &world.createObject("LandingCutScene");
        cutScene->addComponent<Animator>().controller = landing;
        cutScene->addComponent<AnimationEvent>();
        cutScenes = &cutScene->addComponent<CutSceneManger>();
        cutScenes->cutsceneGO = cutScene;
        auto figure = std::make_shared<AnimatorController>("Figure");
        // Both figures share this controller but have an Animator each, so a flag set on the
        // doctor does not show on the player.
        figure->addBool("Wave").addBool("Kneel");
        figure->addState("Idle", 1.0f, true);
        for (Animator** a : {&player, &doctor}) {
            *a = &world.createObject("Figure", cutScene).addComponent<Animator>();
            (*a)->controller = figure;
        }
        cutScenes->playerAnimator = player;
        cutScenes->DoctorAnimator = doctor;
    }
    GameManger& gm() { return world.gm(); }
    WeaponInventory& inventory() { return gm().inventory(); }
    GameObject& piece(int i) { return *gm().cutSceneSetup[size_t(i)]; }
    /// Plays the landing to its end and lets the weapon change finish.
    void watchLanding() { world.stepSeconds(kLandingSeconds + 1.0f, kFrame); }

    // Both pointers are static and would otherwise still refer to this scene when the next one is
    // built. The body runs before the members are destroyed, so they are cleared while the world
    // still exists.
    ~LandingScene() {
        TimedModeStart::registered = nullptr;
        CutSceneManger::instance = nullptr;
    }

    // Holds the objects that the raw pointers below refer to, so those are valid just as long as
    // this world keeps the objects.
    test::MissionWorld world;
    std::vector<ProbeWeapon*> weapons;  ///< by slot
    GameObject* cutScene = nullptr;
    CutSceneManger* cutScenes = nullptr;
    Animator* player = nullptr;
    Animator* doctor = nullptr;
};

TEST(GameplayStart, TheLandingsEndHandsOverTheTrainingGunOnLevelZeroAndTheEquippedGunElsewhere) {
    struct Case {
        int32_t level;
        int slot;
        int32_t maxAmmo;
    };
    // Equipped weapon 3 sits in slot 5; the level records allow 120 + level rounds.
    const Case cases[] = {{0, CutSceneManger::kTrainingSlot, CutSceneManger::kTrainingAmmo}, {2, 5, 122}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        LandingScene t;
        t.load(c.level, 3);
        t.watchLanding();
        WeaponInventory& inv = t.inventory();
        // The controller's currentWeapon and the inventory's are separate values: on level 0 the
        // first stays at the equipped slot 5 while the inventory holds the training slot.
        EXPECT_EQ(t.gm().currentWeapon, 5);  // set by the landing's first frame
        EXPECT_EQ(inv.currentWeapon, c.slot);
        EXPECT_EQ(inv.firstWeapon, c.slot);
        EXPECT_FALSE(inv.switching);
        EXPECT_TRUE(t.weapons[size_t(c.slot)]->haveWeapon);
        EXPECT_EQ(t.weapons[size_t(c.slot)]->maxAmmo, c.maxAmmo);
        EXPECT_TRUE(inv.weaponObject(c.slot)->activeSelf());
        // Checks all eight slots, so a gun left active by the change from one slot to another
        // would show up.
        for (int slot = 0; slot < 8; ++slot)
            if (slot != c.slot) {
                EXPECT_FALSE(inv.weaponObject(slot)->activeSelf()) << "slot " << slot;
            }
        // The equipped gun is the player's on every level; only level 0 adds the training gun.
        EXPECT_TRUE(t.weapons[5]->haveWeapon);
        EXPECT_EQ(t.weapons[1]->haveWeapon, c.level == 0);
        EXPECT_EQ(inv.maxWeapons, 3);
        EXPECT_TRUE(t.gm().GamePlayPanel->activeSelf());
        EXPECT_TRUE(t.gm().crosHair->activeSelf());
        EXPECT_TRUE(t.gm().instructionPanel->activeSelf());
        EXPECT_EQ(t.gm().showmessesge->text(), "Clear the camp of level " + std::to_string(c.level + 1));
        EXPECT_FALSE(t.cutScene->activeSelf());
        EXPECT_FALSE(t.gm().skipLanding_btn->activeSelf());
        EXPECT_FALSE(t.gm().Mainplayer->activeSelf());  // until the instructions are closed
    }
}

// Compares the two ways into play from the same starting point. Both must give slot 4 with 120 + 1
// = 121 rounds, hide the parachute figures and start the timed mode's clock.
TEST(GameplayStart, SkippingAndTheEndEventBothHandOverTheEquippedGunWithTheLevelsLimits) {
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipped" : "end event");
        LandingScene t;
        t.load(1, 2);
        t.world.step(kFrame);  // the landing's first frame picks the slot: 2 + 2
        // Switched off after the first frame, so the slot is already picked but the landing's own
        // StartGamePlay event cannot fire and hide the effect of the call under test.
        t.cutScene->getComponent<Animator>()->setEnabled(false);  // the rest of it is not watched
        GameObject& clock = t.world.createObject("TimeManager");
        clock.setActive(false);
        // Registered by hand with a clock that is switched off, so finding the clock active later
        // proves that the start of play reached the timed mode.
        TimedModeStart::registered = &t.world.createObject("TimedMode").addComponent<TimedModeStart>();
        TimedModeStart::registered->timeMangerobj = &clock;
        // The parachute event never ran here, so a figure is shown by hand to give the start of
        // play something to hide.
        t.piece(8).setActive(true);
        if (skip)
            t.gm().SkipLanding();
        else
            t.cutScene->getComponent<AnimationEvent>()->StartGamePlay();
        t.world.stepSeconds(1.0f, kFrame);
        WeaponInventory& inv = t.inventory();
        EXPECT_EQ(inv.currentWeapon, 4);
        EXPECT_EQ(inv.firstWeapon, 4);
        EXPECT_TRUE(inv.weaponObject(4)->activeSelf());
        EXPECT_TRUE(t.weapons[4]->haveWeapon);
        EXPECT_EQ(t.weapons[4]->maxAmmo, 121);
        EXPECT_EQ(inv.maxWeapons, 3);
        EXPECT_TRUE(t.gm().instructionPanel->activeSelf());
        EXPECT_FALSE(t.piece(8).activeSelf());
        EXPECT_FALSE(t.piece(9).activeSelf());
        EXPECT_FALSE(t.gm().skipLanding_btn->activeSelf());
        // Skipping also folds away the first and last pieces, while the end event leaves them as
        // they were.
        EXPECT_EQ(t.piece(0).activeSelf(), !skip);
        EXPECT_EQ(t.piece(10).activeSelf(), !skip);
        EXPECT_TRUE(clock.activeSelf());
    }
}

// Equipped weapon 0 means slot 2. The gun is selected while the player is off and so is set up
// without having been woken; closing the instructions must wake it and then set it up exactly once
// more.
TEST(GameplayStart, ClosingTheInstructionsSetsUpTheGunHandedOverWhileThePlayerWasOff) {
    LandingScene t;
    t.load(2, 0);
    t.watchLanding();
    ProbeWeapon& gun = *t.weapons[2];
    EXPECT_EQ(gun.initialisedAwake, 0);  // selected before the switched-off player had woken it
    t.gm().hidePlayer_InstructiondPanel();
    EXPECT_TRUE(gun.woken);
    EXPECT_EQ(gun.initialisedAwake, 1);
    EXPECT_TRUE(gun.gameObject().activeInHierarchy());
    EXPECT_EQ(t.inventory().currentWeapon, 2);
}

// The inventory's start would work out a first slot by its own rule, which gives 6 for weapon 3
// instead of 5. Each case hands over a slot in a different way and then lets that start run, to
// show that the slot survives it.
TEST(GameplayStart, TheFirstSlotHandedOverSurvivesThePlayerSwitchingOnAfterTheBriefing) {
    enum class HandOver { StartSettingOnly, LandingEnd, Skip };
    struct Case {
        const char* what;
        HandOver how;
        int32_t level;
        int slot;
    };
    // Equipped weapon 3: slot 5 handed over; the inventory's own rule would make it 3 + 3 = 6.
    const Case cases[] = {
        {"the start setting alone", HandOver::StartSettingOnly, 2, 5},
        {"the landing's end", HandOver::LandingEnd, 2, 5},
        {"skipped", HandOver::Skip, 2, 5},
        {"the first level's cut scene end", HandOver::LandingEnd, 0, CutSceneManger::kTrainingSlot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LandingScene t;
        t.load(c.level, 3);
        // Needed by the skip as well: skipping uses the slot that the start setting has picked in
        // this frame.
        t.world.step(kFrame);  // the landing's first frame runs the start setting
        if (c.how == HandOver::StartSettingOnly)
            t.cutScene->getComponent<Animator>()->setEnabled(false);
        else if (c.how == HandOver::Skip)
            t.gm().SkipLanding();
        else
            t.watchLanding();
        WeaponInventory& inv = t.inventory();
        // Guards the point of the test: had the inventory already started, its rule would have run
        // before the hand-over and nothing would be left to survive.
        EXPECT_FALSE(inv.started());  // the player is still off behind the briefing
        t.gm().hidePlayer_InstructiondPanel();
        // Half a second gives the inventory time to start and to finish bringing up the gun before
        // the slots are read.
        t.world.stepSeconds(0.5f, kFrame);
        ASSERT_TRUE(inv.started());
        EXPECT_EQ(inv.firstWeapon, c.slot);
        EXPECT_EQ(inv.currentWeapon, c.slot);
    }

    // A level without any gameplay start keeps the inventory's own rule.
    test::MissionWorld plain;
    plain.settings().setInt(keys::kEquipedWeapon, 3);
    plain.load();
    plain.gm().hidePlayer_InstructiondPanel();
    plain.step(2, kFrame);
    EXPECT_EQ(plain.gm().inventory().firstWeapon, 6);
}

TEST(GameplayStart, TheParachuteFigureDependsOnTheLevel) {
    struct Case {
        int32_t level;
        int shown, hidden;
    };
    // Levels 10 and 11 sit on either side of the change: up to 10 the figure is piece 9, at 11 it
    // is piece 8.
    for (const Case& c : {Case{0, 9, 8}, Case{10, 9, 8}, Case{11, 8, 9}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        LandingScene t;
        t.load(c.level, 0, 12);
        // 0.6 of 2 s is 1.2 s, after the parachute event at 1 s and before the start of play at
        // 1.9 s, which hides the figure again.
        t.world.stepSeconds(kLandingSeconds * 0.6f, kFrame);  // past the parachute, before the end
        EXPECT_TRUE(t.piece(c.shown).activeSelf());
        EXPECT_FALSE(t.piece(c.hidden).activeSelf());
        t.watchLanding();
        EXPECT_FALSE(t.piece(c.shown).activeSelf());  // the start of play folds it away
    }
}

// The guard is used up by whichever comes first, a rescue moment or a doctor's animation, and a
// doctor's animation that comes later is dropped without touching the animator.
TEST(GameplayStart, TheDoctorsAnimationAndTheRescueMomentsShareOneGuard) {
    LandingScene t;
    t.load(1, 0);
    t.cutScenes->onAnimatorEvent(*t.player, AnimatorEvent{0.0f, "ObjectiveAcheived", ""});
    t.cutScenes->Set_Doctor_Animation("Kneel");
    EXPECT_FALSE(t.doctor->getBool("Kneel"));
    // The figures' own states are not guarded.
    t.cutScenes->onAnimatorEvent(*t.player, AnimatorEvent{0.0f, "Set_Player_Animtion_state", "Wave"});
    EXPECT_TRUE(t.player->getBool("Wave"));

    // The guard of the first scene is spent and is not restored, so the opposite order needs a
    // scene of its own. Here Kneel goes through and Wave, asked for second, is refused.
    LandingScene fresh;
    fresh.load(1, 0);
    fresh.cutScenes->Set_Doctor_Animation("Kneel");
    fresh.cutScenes->Set_Doctor_Animation("Wave");
    fresh.cutScenes->DoctorHasBeenRevived();
    EXPECT_TRUE(fresh.doctor->getBool("Kneel"));
    EXPECT_FALSE(fresh.doctor->getBool("Wave"));
}

TEST(GameplayStart, TheCutScenesEndHidesTheSkipButtonAndOnTheFirstLevelShowsTheAimingAids) {
    for (int32_t level : {0, 2}) {
        SCOPED_TRACE("level " + std::to_string(level));
        LandingScene t;
        t.load(level, 3);
        // Switched off before a single frame has run, so none of the landing's events fire and the
        // calls below are the whole sequence.
        t.cutScene->getComponent<Animator>()->setEnabled(false);  // no start of play by the landing
        GameManger& gm = t.gm();
        gm.FirstLevelStartSetting(false);
        // Turned off by hand, so that on the first level the cut scene's end has to switch the
        // canvas on itself. On level 2 the canvas, panels and aiming aids must stay off.
        gm.GameplayCanvas->setActive(false);
        t.cutScenes->Deactivate_CutScene_setup();
        EXPECT_FALSE(gm.skipLanding_btn->activeSelf());
        EXPECT_FALSE(t.cutScene->activeSelf());
        const bool firstLevel = level == 0;
        EXPECT_EQ(gm.GameplayCanvas->activeSelf(), firstLevel);
        EXPECT_EQ(gm.GamePlayPanel->activeSelf(), firstLevel);
        EXPECT_EQ(gm.crosHair->activeSelf(), firstLevel);
        EXPECT_EQ(gm.hitmarker->activeSelf(), firstLevel);
        EXPECT_EQ(gm.instructionPanel->activeSelf(), firstLevel);
    }
}

TEST(GameplayStart, TheStartOfPlayShowsTheCanvasAndTheHitMarker) {
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipped" : "end event");
        LandingScene t;
        t.load(1, 0);
        t.world.step(kFrame);  // the landing's first frame hides the play controls
        t.cutScene->getComponent<Animator>()->setEnabled(false);
        GameManger& gm = t.gm();
        gm.GameplayCanvas->setActive(false);
        // Makes sure that the marker really is hidden first; otherwise the check after the start
        // of play would pass without anything having been switched on.
        ASSERT_FALSE(gm.hitmarker->activeSelf());
        if (skip)
            gm.SkipLanding();
        else
            t.cutScene->getComponent<AnimationEvent>()->StartGamePlay();
        EXPECT_TRUE(gm.GameplayCanvas->activeSelf());
        EXPECT_TRUE(gm.hitmarker->activeSelf());
        EXPECT_TRUE(gm.crosHair->activeSelf());
    }
}

// Each hook arrives by name through onAnimatorEvent(), as an animation would send it, and so does
// the doctor's animation after it. Each case needs a new scene, because the guard works once.
TEST(GameplayStart, EachRescueMomentUsesUpTheGuardOfTheDoctorsAnimation) {
    const struct {
        const char* hook;
    } cases[] = {{"DoctorHasBeenRevived"}, {"CompanionHasBeenRevived"}, {"ObjectiveAcheived"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hook);
        LandingScene t;
        t.load(1, 0);
        t.cutScenes->onAnimatorEvent(*t.player, AnimatorEvent{0.0f, c.hook, ""});
        t.cutScenes->onAnimatorEvent(*t.player, AnimatorEvent{0.0f, "Set_Doctor_Animation", "Kneel"});
        EXPECT_FALSE(t.doctor->getBool("Kneel"));
    }
}

TEST(GameplayStart, AnEndEventWithoutAControllerIsReportedAndChangesNothing) {
    LandingScene t;
    t.load(1, 0);
    // Fetched while the controller still exists, since inventory() is reached through it. After
    // the destroy below, gm() and inventory() must not be called on this scene.
    GameObject* gun = t.inventory().weaponObject(2);
    t.world.destroy(t.gm().gameObject());
    // One frame lets the removal take effect before the end event looks for a controller.
    t.world.step(kFrame);
    t.cutScene->getComponent<AnimationEvent>()->StartGamePlay();
    EXPECT_TRUE(Log::contains("StartGamePlay: no mission controller"));
    EXPECT_FALSE(gun->activeSelf());
}

}  // namespace
}  // namespace kw
