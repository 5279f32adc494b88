/*
 * Builds a complete gameplay scene in code and gives tests a handle on it. A scene list is
 * registered first, and its last entry runs the builder when that scene loads, wiring interface,
 * sound, player and level roots to the controller. Once the first frame has run, the parts are
 * looked up as a bundle of raw pointers, through which tests damage enemies by index. The order
 * matters: the static counters are cleared before the load, and the look-up follows it, since the
 * pointers belong to the scene loaded last.
 */
#include "mission_scene.h"

#include "frontend/ad_placements.h"
#include "platform/audio/audio_source.h"
#include "platform/enemy_ai/enemy_brain.h"
#include "platform/engine/world.h"
#include "platform/kit/npc_controller.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace kw::test {

namespace {

// Makes a child object with one component and returns the component, so a field can be wired in
// one expression. T cannot be deduced from the arguments, so callers name it.
template <class T>
T& element(World& world, GameObject& parent, const std::string& name) {
    return world.createObject(name, &parent).addComponent<T>();
}

GameObject& object(World& world, GameObject& parent, const std::string& name, bool active = true) {
    GameObject& o = world.createObject(name, &parent);
    o.setActive(active);
    return o;
}

// An enemy is a root with brain and health plus two child hit boxes. MissionScene finds those
// children by the names "Body" and "Head", so the names must change together.
void buildEnemy(World& world, GameObject& level, int index) {
    GameObject& root = world.createObject("Enemy" + std::to_string(index), &level);
    root.setLayer(13);
    root.transform().setLocalPosition(Vec3(float(index) * 3.0f, 0.0f, 20.0f));
    root.addComponent<EnemyBrain>();
    root.addComponent<EnemyHealth>().health = 100.0f;
    GameObject& body = world.createObject("Body", &root);
    body.setLayer(13);
    body.addComponent<EnemyHitBox>();
    GameObject& head = world.createObject("Head", &root);
    head.setLayer(13);
    head.transform().setLocalPosition(Vec3(0.0f, 1.7f, 0.0f));
    EnemyHitBox& headBox = head.addComponent<EnemyHitBox>();
    headBox.isThisHeadCollider = true;
    headBox.damageMultiplier = 2.0f;
}

void buildNpc(World& world, GameObject& level, int index, GameManger& gm, bool bindDeath) {
    GameObject& root = world.createObject("Npc" + std::to_string(index), &level);
    root.setLayer(13);
    root.transform().setLocalPosition(Vec3(float(index) * 3.0f, 0.0f, 10.0f));
    root.addComponent<NpcController>();
    NpcHealth& health = root.addComponent<NpcHealth>();
    health.hitPoints = 100.0f;
    if (bindDeath) health.onDeath.add(gm, &GameManger::CheckForLevelComplete);
    GameObject& head = world.createObject("Head", &root);
    head.setLayer(13);
    head.transform().setLocalPosition(Vec3(0.0f, 1.7f, 0.0f));
    NpcBodyPart& part = head.addComponent<NpcBodyPart>();
    part.headShotSound = synth::tone("headshot", 1200.0f, 0.2f);
    part.damageMultiplier = 2.0f;
    world.createObject("Chest", &root).addComponent<NpcBodyPart>();
}

}  // namespace

// Static members outlive the world that changed them, so kills from one test could still be
// counted in the next. Call it before the scene loads: later it would also wipe the kill target
// built up by the woken enemies.
void resetMissionStatics() {
    GameManger::Enemy_killed = 0;
    GameManger::headShot = 0;
    GameManger::TotalEnemyTobeKilled = 0;
}

void buildMissionScene(World& world, const MissionSceneOptions& options) {
    // Fields are filled in after their components are added, so the hold spans the whole build and
    // ends at return, when the references are in place.
    World::LifecycleHold hold(world);

    // The controller comes first: its set-up zeroes the kill target before any enemy counts itself.
    GameObject& controller = world.createObject("GameManager");
    GameManger& gm = controller.addComponent<GameManger>();
    gm.gameMode = options.mode;
    gm.oneKillPrice = options.killPrice;
    gm.oneheadshotPrice = options.headShotPrice;
    // Entry i of both property lists belongs to the root pushed as levels[i] further down, so both
    // loops need the same count and order. For i = 1 the ammo limit is 121 and the start is (10,
    // 0, 0).
    for (int i = 0; i < options.levelCount; ++i) {
        LevelProperties classic;
        classic.maxWeapon = 3;
        classic.maxAmmo = 120 + i;
        classic.player_postion = {Vec3(float(i) * 10.0f, 0.0f, 0.0f), euler(0.0f, float(i) * 30.0f, 0.0f)};
        classic.level_instruction = "Clear the camp of level " + std::to_string(i + 1);
        classic.MissionTarget = "Kill every enemy of level " + std::to_string(i + 1);
        classic.level_instruction_sounds = synth::tone("instruction" + std::to_string(i), 300.0f, 3.0f);
        gm.level_properties.push_back(classic);
        // Copied once the classic entry is complete, so weapon, ammo, instruction text and sound
        // carry over and only the start and the target differ.
        LevelProperties sniper = classic;
        sniper.player_postion = {Vec3(0.0f, 50.0f, 100.0f + float(i)), euler(10.0f, 180.0f, 0.0f)};
        sniper.MissionTarget = "Snipe every enemy of level " + std::to_string(i + 1);
        gm.levelPropertiesSniper.push_back(sniper);
    }

    // The interface.
    GameObject& canvas = world.createObject("GameplayCanvas");
    gm.GameplayCanvas = &canvas;
    GameObject& play = object(world, canvas, "GamePlayPanel");
    gm.GamePlayPanel = &play;
    gm.crosHair = &object(world, canvas, "crosHair");
    gm.hitmarker = &object(world, canvas, "hitmarker");
    gm.navigationHud = &object(world, canvas, "navigationHud");
    gm.PausePanel = &object(world, canvas, "PausePanel", false);
    GameObject& complete = object(world, canvas, "levelCompletePanel", false);
    gm.levelCompletePanel = &complete;
    GameObject& failed = object(world, canvas, "LevelFailedPanel", false);
    gm.LevelFailedPanel = &failed;
    // Created active, unlike the failure caption. The scenario's 3 s wait for it to show only
    // works if it has been switched off by then, so that step is tested too.
    gm.missioncompleteTextObj = &object(world, canvas, "missioncompleteTextObj");
    gm.missionFailTextObj = &object(world, canvas, "missionFailTextObj", false);
    GameObject& objectives = object(world, canvas, "missionObjectivePanel", false);
    gm.missionObjectivePanel = &objectives;
    GameObject& loading = object(world, canvas, "LoadingPanel", false);
    gm.LoadingPanel = &loading;
    gm.loading_slider = &element<Slider>(world, loading, "loading_slider");
    gm.levelNumberText = &element<Text>(world, play, "levelNumberText");
    gm.missionTarget = &element<Text>(world, play, "missionTarget");
    gm.enemyKilled = &element<Text>(world, play, "enemyKilled");
    gm.Ammo = &element<Text>(world, play, "Ammo");
    gm.autoShoot = &element<Toggle>(world, *gm.PausePanel, "autoShoot");
    Slider& bar = element<Slider>(world, play, "health_bar");
    GameObject& fill = object(world, bar.gameObject(), "Fill");
    bar.fillRect = &fill.addComponent<RectTransform>();
    fill.addComponent<Image>();
    gm.health_bar = &bar;
    gm.pickupButton = &object(world, play, "pickupButton", false);
    const char* completeTexts[] = {"enmeis_kill_txt", "enmeis_kill_coins_txt", "headshot_txt",
                                   "headshot_cions_txt", "total_coins_txt"};
    // Pointers to the controller's fields let one loop fill them. The name and field arrays share
    // one order: index 3 makes "headshot_cions_txt" for the completed panel and
    // "F_headshot_cions_txt" for the failed one.
    Required<Text>* completeFields[] = {&gm.enmeis_kill_txt, &gm.enmeis_kill_coins_txt, &gm.headshot_txt,
                                        &gm.headshot_cions_txt, &gm.total_coins_txt};
    Required<Text>* failedFields[] = {&gm.F_enmeis_kill_txt, &gm.F_enmeis_kill_coins_txt, &gm.F_headshot_txt,
                                      &gm.F_headshot_cions_txt, &gm.F_total_coins_txt};
    for (int i = 0; i < 5; ++i) {
        *completeFields[i] = &element<Text>(world, complete, completeTexts[i]);
        *failedFields[i] = &element<Text>(world, failed, std::string("F_") + completeTexts[i]);
    }
    GameObject& instructions = object(world, canvas, "instructionPanel", false);
    gm.instructionPanel = &instructions;
    gm.showmessesge = &element<Text>(world, instructions, "showmessesge");
    AudioSource& voice = controller.addComponent<AudioSource>();
    voice.playOnAwake = false;
    gm.audioSource = &voice;

    // Death camera, off until the player dies.
    gm.DeathCamViewObj = &world.createObject("DeathCamViewObj");
    gm.DeathCamViewObj->setActive(false);
    gm.DeathCam = &world.createObject("DeathCam");
    gm.DeathCam->setActive(false);

    // Sound.
    GameObject& soundObject = world.createObject("SoundManager");
    SoundManger& sound = soundObject.addComponent<SoundManger>();
    AudioSource& music = world.createObject("Music", &soundObject).addComponent<AudioSource>();
    music.clip = synth::melody("music", {{440.0f, 0.5f}, {550.0f, 0.5f}});
    // The two notes last 1 s together, so the music must loop to keep playing through a level.
    music.loop = true;
    sound.AS_BG_music = &music;
    sound.aClipForwardClick = synth::tone("forward", 900.0f, 0.05f);
    sound.aClipBackwardClick = synth::tone("back", 600.0f, 0.05f);
    sound.aClipLetsgo = synth::tone("letsgo", 700.0f, 0.5f);
    sound.aClipEndingPanel = synth::melody("ending", {{330.0f, 1.0f}});
    sound.AC_level_Complete = synth::sweep("complete", 300.0f, 900.0f, 1.0f);
    sound.AC_level_Fail = synth::sweep("fail", 600.0f, 200.0f, 1.0f);
    sound.aClipPlayer = {synth::tone("voice0", 200.0f, 0.8f), synth::tone("voice1", 250.0f, 0.8f)};

    // The head-shot badge.
    GameObject& headScoreObject = world.createObject("HeadScore");
    headScoreObject.addComponent<HeadScore>().HeadImage = &object(world, canvas, "HeadImage");

    // The player rig, off until the instruction panel closes.
    GameObject& player = world.createObject("Player");
    player.setActive(false);
    player.addComponent<PlayerMotion>();
    PlayerStatus& status = player.addComponent<PlayerStatus>();
    status.hitPoints = status.maximumHitPoints = options.playerHitPoints;
    GameObject& view = world.createObject("FPSCamera", &player);
    GameObject& holder = world.createObject("WeaponHolder", &view);
    WeaponInventory& inventory = holder.addComponent<WeaponInventory>();
    for (int slot = 0; slot < 8; ++slot) {
        GameObject& weapon = world.createObject("Weapon" + std::to_string(slot), &holder);
        weapon.setActive(false);
        inventory.weaponOrder.push_back(&weapon);
    }
    gm.Mainplayer = &player;

    // One root per level, switched off: the controller's start switches the current one on, and only
    // then do its enemies wake and count themselves.
    for (int i = 0; i < options.levelCount; ++i) {
        GameObject& level = world.createObject("Level" + std::to_string(i));
        level.setActive(false);
        for (int e = 0; e < options.enemies; ++e) buildEnemy(world, level, e);
        for (int n = 0; n < options.kitNpcs; ++n)
            buildNpc(world, level, n, gm, options.bindNpcDeathToLevelComplete);
        gm.levels.push_back(&level);
    }

    if (options.advertising) {
        world.createObject("AdService").addComponent<LocalAdService>();
        world.createObject("ADCalling").addComponent<ADCalling>();
    }
}

// With gameplayIndex 2 the list is Scene0, Scene1, Gameplay, so the position in the list equals
// the index to load. With 0 the gameplay scene stands alone.
void useMissionScenes(World& world, const MissionSceneOptions& options, int gameplayIndex) {
    std::vector<SceneDefinition> scenes;
    for (int i = 0; i < gameplayIndex; ++i) scenes.push_back({"Scene" + std::to_string(i), nullptr});
    // The options are captured by value because the builder runs later, at each load, when the
    // caller's object, possibly a temporary, may be gone.
    scenes.push_back({"Gameplay", [options](World& w) { buildMissionScene(w, options); }});
    world.setSceneList(std::move(scenes));
}

MissionScene MissionScene::find(World& world) {
    MissionScene s;
    s.gm = GameManger::instance.get();
    s.sound = SoundManger::instance.get();
    s.headScore = HeadScore::Instance.get();
    // True includes inactive objects, which is needed because the player rig stays off until the
    // instructions close.
    s.player = world.findObjectOfType<PlayerStatus>(true);
    // Null when there is no service or it is of another type; with advertising off the builder
    // creates none.
    s.ads = dynamic_cast<LocalAdService*>(AdService::Instance.get());
    // Without that flag, enemies under switched-off level roots are left out, so index i counts
    // within the current level.
    s.enemies = world.findObjectsOfType<EnemyHealth>();
    s.npcs = world.findObjectsOfType<NpcHealth>();
    return s;
}

EnemyHitBox& MissionScene::head(size_t i) const {
    return *enemies.at(i)->transform().find("Head")->gameObject().getComponent<EnemyHitBox>();
}

EnemyHitBox& MissionScene::body(size_t i) const {
    return *enemies.at(i)->transform().find("Body")->gameObject().getComponent<EnemyHitBox>();
}

// 1000 is ten times an enemy's health, and the hit goes to the body so that it adds no head shot.
void MissionScene::kill(size_t i) const {
    body(i).Damage(1000.0f, 10.0f, axes::forward);
}

// Statics first, then the scene list, then the load. The look-up waits for the first frame, by
// which time the current level's enemies are awake.
void MissionWorld::load(const MissionSceneOptions& options, int gameplayIndex) {
    resetMissionStatics();
    useMissionScenes(*this, options, gameplayIndex);
    loadSceneNow(gameplayIndex);
    step(kFrame);
    scene_ = MissionScene::find(*this);
}

// Needs load() first, since gm() dereferences the pointer stored there. The parts are looked up
// again at the end so that the lists match what is active once play has begun.
void MissionWorld::startPlaying() {
    gm().FirstLevelStartSetting(false);
    gm().Player_instructions(gm().levelNum);
    gm().hidePlayer_InstructiondPanel();
    step(2, kFrame);
    scene_ = MissionScene::find(*this);
}

}  // namespace kw::test
