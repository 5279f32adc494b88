/*
 * Builds the whole interface of a mission scene in one pass and hands the controller and the
 * player's status the objects they switch and write to later. Three canvases at orders 10, 20 and
 * 50 stack the HUD, the panels and the loading screen. Panels are finished first and then stored
 * hidden, while their buttons call back into the controller through captured references, so it has
 * to outlive them. The HUD must be built before the result panels, because those keep a list of
 * HUD objects to hide.
 */
#include "content/mission_interface.h"

#include <string>

#include "content/hud_builders.h"
#include "content/level_behaviours.h"
#include "content/level_ui.h"
#include "mission/kill_events.h"
#include "mission/level_data.h"
#include "mission/mission_controller.h"
#include "platform/engine/world.h"
#include "platform/graphics/camera.h"
#include "platform/input/control_rig.h"
#include "platform/kit/ammo_readout.h"
#include "platform/kit/player_rig.h"
#include "platform/kit/player_status.h"
#include "platform/services/minimap_compass.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace kw {

using namespace level_ui;

namespace {

// Switches the object off and returns the same reference, so a finished panel can be hidden and
// stored in one expression.
GameObject& hidden(GameObject& o) {
    o.setActive(false);
    return o;
}

/// The aiming cross: a dot and four arms. Returns the dot, whose colour the auto-shoot aid sets.
Image& crosshair(World& world, GameObject& parent) {
    GameObject& cross = element(world, "crosHair", parent, {0.5f, 0.5f}, {8, 8});
    Image& dot = cross.addComponent<Image>();
    dot.sprite = "circle";
    dot.raycastTarget = false;
    // The caller gets just the dot back, so the tint component is what holds on to the arms.
    CrosshairTint& tint = cross.addComponent<CrosshairTint>();
    tint.centre = &dot;
    const Vec2 dirs[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const Vec2& d : dirs) {
        // A sideways direction gets a bar 14 by 3 and an upright one 3 by 14, so the arms point
        // outwards. With its centre 17 units out, an arm spans 10 to 24 units from the middle,
        // which leaves a gap around the dot, whose edge is at 4.
        Image& arm = plate(world, "crossArm", cross, {0.5f, 0.5f}, d.x != 0 ? Vec2(14, 3) : Vec2(3, 14),
                           d * 17.0f, Color(1.0f));
        tint.arms.emplace_back(&arm);
    }
    return dot;
}

/// One line of a result panel: a caption, the count, and the coins it earned.
void resultRow(World& world, GameObject& panel, const char* caption, float y, const std::string& countName,
               Required<Text>& count, const std::string& coinsName, Required<Text>& coins) {
    // The columns are fixed offsets from the panel's centre: the caption spans -280 to 20, the
    // count 10 to 110, the coin 125 to 155 and the earnings 160 to 270, inside the panel's half
    // width of 320. A longer caption would need the others moved.
    label(world, "RowCaption", panel, {0.5f, 0.5f}, {300, 44}, {-130, y}, caption, 28, Color(0.85f))
        .alignment = Text::Alignment::MiddleLeft;
    // Written through the reference into the controller's own field, so the same row code serves
    // both the complete and the failed panel.
    count =
        &label(world, countName.c_str(), panel, {0.5f, 0.5f}, {100, 44}, {60, y}, "0", 30, Color(1.0f), true);
    Image& coin = plate(world, "RowCoin", panel, {0.5f, 0.5f}, {30, 30}, {140, y}, kGold);
    coin.sprite = "coin";
    coins = &label(world, coinsName.c_str(), panel, {0.5f, 0.5f}, {110, 44}, {215, y}, "0", 30, kGold, true);
    coins->alignment = Text::Alignment::MiddleLeft;
}

// The frame the complete, failed and objectives panels share: a backing plate, a title band and
// the title. It comes back still active, so the caller adds its contents and hides it last.
GameObject& resultPanel(World& world, GameObject& canvasObject, const char* name, const char* title,
                        Color titleColor) {
    GameObject& panel = element(world, name, canvasObject, {0.5f, 0.5f}, {640, 470});
    Image& back = panel.addComponent<Image>();
    back.color = kPanelColor;
    back.cornerRadius = 24.0f;
    // Lowered by half its height of 84, so the band's top edge meets the panel's. Its colour is
    // the title's at 35 percent brightness, which keeps the title readable on it.
    plate(world, "TitleBand", panel, {0.5f, 1.0f}, {640, 84}, {0, -42},
          Color(Vec3(titleColor) * 0.35f, 0.95f), 24.0f);
    label(world, "Title", panel, {0.5f, 1.0f}, {600, 70}, {0, -42}, title, 44, titleColor, true);
    return panel;
}

}  // namespace

// Makes one entry per level in the same order, so an index into `levels` also finds its
// objectives; an empty list gives an empty result. The first line comes from the level's target,
// the other two are the same for each level.
Missions missionsOf(const std::vector<CompoundLevel>& levels) {
    Missions m;
    for (const CompoundLevel& l : levels)
        m.missions.push_back({l.target, "Stay alive", "Head shots pay " + std::string("extra coins")});
    return m;
}

// `rig.status` is dereferenced at once and must be set; the rig's player and camera are passed on
// to the compass, the damage markers and the briefing view, so the rig has to be complete before
// this call. The button callbacks keep references to `gm` and the status, which must live as long
// as the buttons can be tapped.
void buildMissionInterface(World& world, GameManger& gm, PlayerRig& rig,
                           const std::vector<CompoundLevel>& levels) {
    PlayerStatus& status = *rig.status;

    // ---------------------------------------------------------------- the HUD
    GameObject& hud = canvas(world, "GameplayCanvas", 10);
    gm.GameplayCanvas = &hud;
    // Holds the parts of the HUD that pausing puts away. The aiming cross, the compass, the hit
    // marker and the captions hang directly from the canvas instead, so hiding this panel leaves
    // them as they are.
    GameObject& play = fill(world, "GamePlayPanel", hud);
    gm.GamePlayPanel = &play;
    // The live controls (and the captured mouse) sit one level down, so the briefing can set them aside
    // while the HUD shows.
    GameObject& controls = fill(world, "PlayControls", play);
    controls.addComponent<ControlsPanel>();
    status.hudCanvasObj = &play;

    plate(world, "KillPlate", play, {0.5f, 1.0f}, {170, 74}, {0, -46}, Color(0, 0, 0, 0.45f), 14.0f);
    label(world, "KillCaption", play, {0.5f, 1.0f}, {160, 22}, {0, -22}, "KILLS", 18, Color(0.8f));
    gm.enemyKilled =
        &label(world, "enemyKilled", play, {0.5f, 1.0f}, {160, 48}, {0, -54}, "0/0", 40, Color(1.0f), true);
    plate(world, "LevelPlate", play, {0.0f, 1.0f}, {240, 96}, {130, -56}, Color(0, 0, 0, 0.45f), 14.0f);
    label(world, "LevelCaption", play, {0.0f, 1.0f}, {100, 40}, {70, -36}, "LEVEL", 24, Color(0.95f), true);
    gm.levelNumberText = &label(world, "levelNumberText", play, {0.0f, 1.0f}, {60, 40}, {150, -36}, "1", 34,
                                Color(1.0f), true);
    gm.missionTarget = &label(world, "missionTarget", play, {0.0f, 1.0f}, {230, 40}, {130, -78}, "", 18,
                              Color(0.85f, 0.82f, 0.7f, 1));

    plate(world, "HealthPlate", play, {0.0f, 0.0f}, {330, 58}, {185, 44}, Color(0, 0, 0, 0.45f), 14.0f);
    Image& heart =
        plate(world, "HealthIcon", play, {0.0f, 0.0f}, {30, 30}, {44, 44}, Color(0.9f, 0.25f, 0.2f, 1));
    heart.sprite = "circle";
    label(world, "HealthCross", play, {0.0f, 0.0f}, {30, 30}, {44, 45}, "+", 28, Color(1.0f), true);
    Slider& health = bar(world, "health_bar", play, {0.0f, 0.0f}, {250, 20}, {200, 44},
                         Color(0.1f, 0.1f, 0.1f, 0.8f), Color(0.25f, 0.8f, 0.3f, 1));
    // Full until the player starts and sets it to their own maximum.
    health.setMaxValue(status.maximumHitPoints);
    // The maximum goes in first, so the value already lies within the bar's range when it is set.
    health.setValue(status.maximumHitPoints);
    gm.health_bar = &health;

    // Shown by the weapon in hand, for guns.
    GameObject& ammo = element(world, "AmmoReadout", play, {1.0f, 0.0f}, {230, 70}, {-135, 50});
    plate(world, "AmmoPlate", ammo, {0.5f, 0.5f}, {230, 70}, {0, 0}, Color(0, 0, 0, 0.45f), 14.0f);
    Text& ammoText = fill(world, "AmmoText", ammo).addComponent<Text>();
    ammoText.fontSize = 40;
    ammoText.bold = true;
    ammo.addComponent<AmmoReadout>().text = &ammoText;
    // The status gets the whole readout, plate and text together, so one switch hides both; the
    // controller gets just the text below.
    status.ammoUiObj = &hidden(ammo);
    gm.Ammo = &ammoText;

    Button& pause =
        iconButton(world, play, "PauseButton", "pause", {1.0f, 1.0f}, 64, {-50, -48}, Color(0, 0, 0, 0.5f));
    // Both names are references, so the capture refers to the controller and the panel themselves
    // and stays valid after this function returns. Hiding the play panel also takes the pause
    // button and the live controls off the screen, since they are its children.
    pause.onClick.addListener([&gm, &play] {
        gm.Pause();
        play.setActive(false);
    });
    Button& pickup = textButton(
        world, "pickupButton", play, {1.0f, 0.5f}, {200, 64}, {-150, -80}, "PICK UP", kBlue,
        [&status] { status.PickUpGun(); }, 26);
    // The controller keeps the button's object, not the Button component, because what it needs is
    // to show and hide it.
    gm.pickupButton = &hidden(pickup.gameObject());

    MinimapCompass& nav =
        buildNavigationHud(world, hud, rig.player, NavigationHudLayout{{1.0f, 1.0f}, {20.0f, 96.0f}});
    // The compass is outside the play panel, so it needs its own link here and its own entry in
    // the result panels' hide list.
    gm.navigationHud = &nav.gameObject();
    buildDamageIndicator(world, hud, rig.camera);

    // The controller holds the object and the status the Image on that same object: one switches
    // the cross, the other reaches its colour.
    gm.crosHair = &crosshair(world, hud).gameObject();
    status.crosshairImage = gm.crosHair->getComponent<Image>();
    GameObject& marker = element(world, "hitmarker", hud, {0.5f, 0.5f}, {40, 40});
    gm.hitmarker = &marker;
    Image& x = plate(world, "HitX", marker, {0.5f, 0.5f}, {34, 34}, {0, 0}, Color(1.0f, 0.95f, 0.85f, 0.95f));
    x.sprite = "close";
    // Two levels, switched separately: the status gets the X, which starts hidden, while the
    // controller and the result panels get the marker around it. Hiding the marker therefore does
    // not disturb whether the X itself is on.
    status.hitMarker = &hidden(x.gameObject());

    GameObject& badge = element(world, "HeadImage", hud, {0.5f, 0.5f}, {260, 50}, {0, 90});
    Image& badgePlate = badge.addComponent<Image>();
    badgePlate.color = Color(0.45f, 0.05f, 0.04f, 0.75f);
    badgePlate.cornerRadius = 12.0f;
    badgePlate.raycastTarget = false;
    label(world, "HeadShotText", badge, {0.5f, 0.5f}, {260, 50}, {0, 0}, "HEADSHOT!", 32, kGold, true);
    // The component sits on an object of its own outside the HUD, so switching the badge or the
    // canvas off does not switch off the object that drives the badge.
    world.createObject("HeadScore").addComponent<HeadScore>().HeadImage = &badge;

    GameObject& complete = label(world, "missioncompleteTextObj", hud, {0.5f, 0.5f}, {900, 100}, {0, 120},
                                 "MISSION COMPLETE", 72, kGold, true)
                               .gameObject();
    // This caption and the failed one occupy the same spot, so they are meant to be shown one at a
    // time; both start hidden.
    gm.missioncompleteTextObj = &hidden(complete);
    GameObject& failed = label(world, "missionFailTextObj", hud, {0.5f, 0.5f}, {900, 100}, {0, 120},
                               "MISSION FAILED", 72, Color(0.95f, 0.25f, 0.2f, 1), true)
                             .gameObject();
    gm.missionFailTextObj = &hidden(failed);
    hud.setActive(false);  // the landing's end shows it

    // ---------------------------------------------------------------- panels
    GameObject& panels = canvas(world, "PanelsCanvas", 20);

    // The briefing sits low, so the level shows above it.
    GameObject& brief = element(world, "instructionPanel", panels, {0.5f, 0.0f}, {820, 210}, {0, 140});
    Image& briefPlate = brief.addComponent<Image>();
    briefPlate.color = kPanelColor;
    briefPlate.cornerRadius = 20.0f;
    label(world, "BriefingTitle", brief, {0.0f, 1.0f}, {400, 44}, {230, -32}, "MISSION BRIEFING", 28, kGold,
          true)
        .alignment = Text::Alignment::MiddleLeft;
    gm.showmessesge =
        &label(world, "showmessesge", brief, {0.5f, 0.5f}, {760, 90}, {0, -2}, "", 24, Color(0.95f));
    textButton(world, "StartMission", brief, {0.5f, 0.0f}, {220, 56}, {0, 42}, "START", kGreen,
               [&gm] { gm.hidePlayer_InstructiondPanel(); });
    GameObject& briefingCamera = world.createObject("BriefingCamera");
    Camera& briefingLens = briefingCamera.addComponent<Camera>();
    briefingLens.fieldOfView = 70.0f;
    briefingLens.depth = 2.0f;
    // Starts switched off so the scene opens on the player's camera; the briefing view below
    // receives it.
    briefingCamera.setActive(false);
    // Placed on the briefing panel itself, so it becomes active and inactive together with the
    // panel. It needs the extra camera, the player's camera and the controls object before the
    // panel is first shown.
    BriefingView& briefingView = brief.addComponent<BriefingView>();
    briefingView.viewCamera = &briefingCamera;
    briefingView.eye = rig.camera;
    briefingView.controls = &controls;
    gm.instructionPanel = &hidden(brief);

    // Pause.
    GameObject& pausePanel = element(world, "PausePanel", panels, {0.5f, 0.5f}, {460, 420});
    Image& pausePlate = pausePanel.addComponent<Image>();
    pausePlate.color = kPanelColor;
    pausePlate.cornerRadius = 24.0f;
    label(world, "PausedTitle", pausePanel, {0.5f, 1.0f}, {420, 60}, {0, -46}, "PAUSED", 44, Color(1.0f),
          true);
    // The three buttons step down by 74 units; at 62 high that leaves 12 between them. A fourth
    // would run into the auto-shoot row at the bottom.
    textButton(world, "ResumeButton", pausePanel, {0.5f, 1.0f}, {300, 62}, {0, -126}, "RESUME", kGreen,
               [&gm] { gm.Resume(); });
    textButton(world, "RestartButton", pausePanel, {0.5f, 1.0f}, {300, 62}, {0, -200}, "RESTART", kBlue,
               [&gm] { gm.Restart(); });
    textButton(world, "HomeButton", pausePanel, {0.5f, 1.0f}, {300, 62}, {0, -274}, "MAIN MENU", kGrey,
               [&gm] { gm.Home(); });
    GameObject& autoShoot = element(world, "autoShoot", pausePanel, {0.5f, 0.0f}, {300, 50}, {0, 46});
    Image& box = plate(world, "AutoShootBox", autoShoot, {0.0f, 0.5f}, {38, 38}, {22, 0},
                       Color(0.2f, 0.22f, 0.25f, 1), 8.0f);
    // Plates ignore touches, but this one is the toggle's target and has to receive them. The
    // check mark over it stays transparent to touches, so a press on the mark reaches the box too.
    box.raycastTarget = true;
    Image& check = plate(world, "AutoShootCheck", autoShoot, {0.0f, 0.5f}, {30, 30}, {22, 0},
                         Color(0.4f, 0.9f, 0.45f, 1));
    check.sprite = "check";
    label(world, "AutoShootLabel", autoShoot, {0.0f, 0.5f}, {240, 44}, {170, 0}, "Auto shoot", 26,
          Color(0.9f))
        .alignment = Text::Alignment::MiddleLeft;
    Toggle& toggle = autoShoot.addComponent<Toggle>();
    toggle.targetGraphic = &box;
    toggle.graphic = &check;
    // The new value is dropped, so `AutoShoot` has to find the state for itself; the controller
    // can read it from the toggle stored on the next line.
    toggle.onValueChanged.addListener([&gm](bool) { gm.AutoShoot(); });
    gm.autoShoot = &toggle;
    gm.PausePanel = &hidden(pausePanel);

    // Complete.
    GameObject& won = resultPanel(world, panels, "levelCompletePanel", "MISSION COMPLETE", kGold);
    // The rows sit at 110 and 55, the rule at 22 and the total at -20, so the sum reads as a
    // column under its parts. The failed panel repeats these heights.
    resultRow(world, won, "Enemies killed", 110, "enmeis_kill_txt", gm.enmeis_kill_txt,
              "enmeis_kill_coins_txt", gm.enmeis_kill_coins_txt);
    resultRow(world, won, "Head shots", 55, "headshot_txt", gm.headshot_txt, "headshot_cions_txt",
              gm.headshot_cions_txt);
    plate(world, "Rule", won, {0.5f, 0.5f}, {540, 2}, {0, 22}, Color(1, 1, 1, 0.25f));
    label(world, "TotalCaption", won, {0.5f, 0.5f}, {300, 56}, {-130, -20}, "TOTAL", 34, Color(1.0f), true)
        .alignment = Text::Alignment::MiddleLeft;
    Image& coin = plate(world, "TotalCoin", won, {0.5f, 0.5f}, {40, 40}, {140, -20}, kGold);
    coin.sprite = "coin";
    gm.total_coins_txt =
        &label(world, "total_coins_txt", won, {0.5f, 0.5f}, {150, 56}, {235, -20}, "0", 40, kGold, true);
    gm.total_coins_txt->alignment = Text::Alignment::MiddleLeft;
    // At 250 wide and 135 to either side of the middle, the two buttons leave a gap of 20. Their
    // lower edge is at 88 and the icon buttons below reach up to 78.
    textButton(world, "NextLevelButton", won, {0.5f, 0.0f}, {250, 64}, {-135, 120}, "NEXT LEVEL", kGreen,
               [&gm] { gm.NextLevel(); });
    textButton(world, "DoubleRewardButton", won, {0.5f, 0.0f}, {250, 64}, {135, 120}, "x2 COINS",
               Color(0.85f, 0.55f, 0.12f, 1), [&gm] { gm.WathcVideoToDoubleTheRewared(); });
    // No callback is passed here; the listener is added to the returned button instead.
    iconButton(world, won, "CompleteRestartButton", "restart", {0.5f, 0.0f}, 64, {-50, 46}, kBlue)
        .onClick.addListener([&gm] { gm.Restart(); });
    iconButton(world, won, "CompleteHomeButton", "home", {0.5f, 0.0f}, 64, {50, 46}, kGrey)
        .onClick.addListener([&gm] { gm.Home(); });
    gm.levelCompletePanel = &hidden(won);

    // Failed.
    GameObject& lost =
        resultPanel(world, panels, "LevelFailedPanel", "MISSION FAILED", Color(0.95f, 0.3f, 0.25f, 1));
    // Same layout as the complete panel, but filling the controller's separate `F_` fields, so
    // both panels can exist at once with their own figures.
    resultRow(world, lost, "Enemies killed", 110, "F_enmeis_kill_txt", gm.F_enmeis_kill_txt,
              "F_enmeis_kill_coins_txt", gm.F_enmeis_kill_coins_txt);
    resultRow(world, lost, "Head shots", 55, "F_headshot_txt", gm.F_headshot_txt, "F_headshot_cions_txt",
              gm.F_headshot_cions_txt);
    plate(world, "Rule", lost, {0.5f, 0.5f}, {540, 2}, {0, 22}, Color(1, 1, 1, 0.25f));
    label(world, "TotalCaption", lost, {0.5f, 0.5f}, {300, 56}, {-130, -20}, "EARNED", 34, Color(1.0f), true)
        .alignment = Text::Alignment::MiddleLeft;
    Image& lostCoin = plate(world, "TotalCoin", lost, {0.5f, 0.5f}, {40, 40}, {140, -20}, kGold);
    lostCoin.sprite = "coin";
    gm.F_total_coins_txt =
        &label(world, "F_total_coins_txt", lost, {0.5f, 0.5f}, {150, 56}, {235, -20}, "0", 40, kGold, true);
    gm.F_total_coins_txt->alignment = Text::Alignment::MiddleLeft;
    // Reads the pointer out of the controller's field, so that field must have been filled first,
    // as it is just above.
    lost.addComponent<FailedTotalReadout>().total = gm.F_total_coins_txt.get();
    textButton(world, "RetryButton", lost, {0.5f, 0.0f}, {250, 64}, {-135, 120}, "RETRY", kGreen,
               [&gm] { gm.Restart(); });
    textButton(world, "SkipLevelButton", lost, {0.5f, 0.0f}, {250, 64}, {135, 120}, "SKIP LEVEL",
               Color(0.85f, 0.55f, 0.12f, 1), [&gm] { gm.Skip_level(); });
    iconButton(world, lost, "FailedHomeButton", "home", {0.5f, 0.0f}, 64, {0, 46}, kGrey)
        .onClick.addListener([&gm] { gm.Home(); });
    gm.LevelFailedPanel = &hidden(lost);
    // Runs once both panels exist, so they share one list of what to put away: the play panel, the
    // cross, the hit marker, the compass and both captions. `gm.crosHair` is read back here and
    // must already be set. A new HUD object that should vanish behind the results has to be added
    // to this list.
    for (GameObject* p : {&won, &lost}) {
        ResultPanelShown& shown = p->addComponent<ResultPanelShown>();
        shown.hide = {&play, gm.crosHair.get(), &marker, &nav.gameObject(), &complete, &failed};
    }

    // The next level's objectives; its button starts that level.
    GameObject& objectives = resultPanel(world, panels, "missionObjectivePanel", "NEXT MISSION", kGold);
    LevelObjectives& lines = objectives.addComponent<LevelObjectives>();
    // Worked out once, while building; a later change to `levels` does not reach the panel.
    lines.classicLevelMissionObjective = missionsOf(levels);
    lines.primaryMissionObjective1 = &label(world, "PrimaryObjective", objectives, {0.5f, 0.5f}, {560, 50},
                                            {0, 90}, "", 32, Color(1.0f), true);
    lines.secondaryMissionObjective1 = &label(world, "SecondaryObjective1", objectives, {0.5f, 0.5f},
                                              {560, 40}, {0, 30}, "", 26, Color(0.85f));
    lines.secondaryMissionObjective2 = &label(world, "SecondaryObjective2", objectives, {0.5f, 0.5f},
                                              {560, 40}, {0, -20}, "", 26, Color(0.85f));
    // This is the same call as the retry button's, so which level comes up depends on the
    // controller's state at the tap, not on anything passed from here.
    textButton(world, "ObjectivesContinue", objectives, {0.5f, 0.0f}, {280, 66}, {0, 70}, "CONTINUE", kGreen,
               [&gm] { gm.Restart(); });
    // It opens over the complete panel, which it replaces.
    objectives.addComponent<ResultPanelShown>().hide = {&won, &lost};
    gm.missionObjectivePanel = &hidden(objectives);

    // Loading, above everything.
    GameObject& loadingCanvas = canvas(world, "LoadingCanvas", 50);
    GameObject& loading = fill(world, "LoadingPanel", loadingCanvas);
    Image& shade = loading.addComponent<Image>();
    // Fully opaque, unlike the other panels, so nothing of the scene shows through.
    shade.color = Color(0.03f, 0.035f, 0.05f, 1.0f);
    label(world, "LoadingText", loading, {0.5f, 0.5f}, {600, 60}, {0, 40}, "LOADING", 40, Color(0.9f), true);
    gm.loading_slider = &bar(world, "loading_slider", loading, {0.5f, 0.5f}, {520, 18}, {0, -20},
                             Color(0.15f, 0.15f, 0.17f, 1), kGold);
    // The canvas around it stays active, so switching this one panel on is enough to show the
    // loading screen.
    gm.LoadingPanel = &hidden(loading);
}

}  // namespace kw
