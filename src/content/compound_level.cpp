#include "content/compound_level.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "combat/weapon.h"
#include "content/compound_data.h"
#include "content/data_file.h"
#include "content/guards.h"
#include "content/hud_builders.h"
#include "content/landing.h"
#include "content/level_behaviours.h"
#include "content/mission_interface.h"
#include "content/player_weapons.h"
#include "frontend/ad_placements.h"
#include "frontend/sound.h"
#include "mission/mission_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/world.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/light.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/render_settings.h"
#include "platform/kit/effect_pool.h"
#include "platform/kit/impact_effects.h"
#include "platform/kit/player_motion.h"
#include "platform/kit/player_rig.h"
#include "platform/kit/player_status.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/physics/collider.h"
#include "platform/services/damage_indicator_hud.h"
#include "progression/saved_state.h"

namespace kw {

namespace {

/// Metres from the player's feet to the centre of the standing capsule (the rig's origin).
constexpr float kPlayerCentre = 0.9f;

void setUpLook(World& world, const CompoundData& data, const CompoundLevel& level) {
    RenderSettings& look = world.system<RenderSettings>();
    look.skyTopColor = level.ownLook ? level.skyTop : data.skyTop;
    look.skyHorizonColor = level.ownLook ? level.skyHorizon : data.skyHorizon;
    look.fog = true;
    look.fogColor = look.skyHorizonColor;
    look.fogStart = data.fogStart;
    look.fogEnd = data.fogEnd;
    GameObject& sun = world.createObject("Sun");
    sun.transform().setEulerAngles(level.ownLook ? level.sunAngles : data.sunAngles);
    Light& light = sun.addComponent<Light>();
    light.type = LightType::Directional;
    light.color = level.ownLook ? level.sunColor : Color(1.0f, 0.95f, 0.86f, 1.0f);
    look.sun = &light;
    if (level.ownLook) look.ambientLight = Color(Vec3(look.ambientLight) * 0.7f, 1.0f);
}

/// A level piece: its shape as drawn and, when it has one, its collider.
GameObject& buildPiece(World& world, const LevelPiece& p, GameObject* parent) {
    GameObject& o = world.createObject(p.name, parent);
    o.transform().setPosition(p.position);
    o.transform().setEulerAngles(Vec3(0.0f, p.yaw, 0.0f));
    if (!p.tag.empty()) o.tag = p.tag;
    // The primitives fit a unit box, except that cylinders and capsules stand two units tall.
    const bool tall = p.shape == PrimitiveShape::Cylinder || p.shape == PrimitiveShape::Capsule;
    GameObject& shape = world.createObject("Shape", &o);
    shape.transform().setLocalScale(tall ? Vec3(p.size.x, p.size.y * 0.5f, p.size.z) : p.size);
    if (p.shape == PrimitiveShape::Cone) {
        // A cone opens along +z from its apex: stand it up with the apex on top.
        shape.transform().setLocalPosition(Vec3(0.0f, p.size.y * 0.5f, 0.0f));
        shape.transform().setLocalRotation(euler(90.0f, 0.0f, 0.0f));
        shape.transform().setLocalScale(Vec3(p.size.x, p.size.z, p.size.y));
    }
    MeshRenderer& r = shape.addComponent<MeshRenderer>();
    r.shape = p.shape;
    r.material.color = p.color;
    if (p.collider) {
        if (p.shape == PrimitiveShape::Sphere) {
            o.addComponent<SphereCollider>().radius = std::max({p.size.x, p.size.y, p.size.z}) * 0.5f;
        } else {
            o.addComponent<BoxCollider>().size = p.size;
        }
    }
    return o;
}

LevelProperties propertiesOf(const CompoundLevel& l, const AudioClipPtr& voice) {
    LevelProperties p;
    p.maxWeapon = l.maxWeapon;
    p.maxAmmo = l.maxAmmo;
    p.player_postion = {l.playerStart + Vec3(0.0f, kPlayerCentre, 0.0f), euler(0.0f, l.playerYaw, 0.0f)};
    p.level_instruction = l.instruction;
    p.MissionTarget = l.target;
    p.level_instruction_sounds = voice;
    return p;
}

void buildSound(World& world) {
    GameObject& o = world.createObject("SoundManager");
    SoundManger& sound = o.addComponent<SoundManger>();
    AudioSource& music = world.createObject("Music", &o).addComponent<AudioSource>();
    music.clip = synth::melody("compound theme",
                               {{110, 0.6f},
                                {0, 0.2f},
                                {131, 0.4f},
                                {110, 0.4f},
                                {98, 0.8f},
                                {0, 0.4f},
                                {110, 0.6f},
                                {147, 0.4f},
                                {131, 0.8f},
                                {0, 0.6f}},
                               synth::Wave::Triangle, 0.3f);
    music.loop = true;
    sound.AS_BG_music = &music;
    sound.aClipForwardClick = synth::tone("click forward", 880.0f, 0.05f, synth::Wave::Square, 0.25f);
    sound.aClipBackwardClick = synth::tone("click back", 620.0f, 0.05f, synth::Wave::Square, 0.25f);
    sound.aClipLetsgo = synth::sweep("lets go", 300.0f, 700.0f, 0.4f);
    sound.aClipEndingPanel = synth::melody("results", {{392, 0.3f}, {494, 0.3f}, {587, 0.6f}, {0, 0.8f}});
    sound.AC_level_Complete = synth::melody(
        "complete", {{523, 0.18f}, {659, 0.18f}, {784, 0.18f}, {1047, 0.6f}}, synth::Wave::Square, 0.3f);
    sound.AC_level_Fail = synth::sweep("fail", 520.0f, 130.0f, 1.2f, synth::Wave::Saw, 0.35f);
    sound.aClipPlayer = {
        synth::melody("tango down", {{300, 0.12f}, {240, 0.2f}}, synth::Wave::Saw, 0.3f),
        synth::melody("target down", {{340, 0.1f}, {260, 0.12f}, {220, 0.2f}}, synth::Wave::Saw, 0.3f)};
}

void buildDeathCamera(World& world, GameManger& gm) {
    GameObject& view = world.createObject("DeathCamViewObj");
    view.setActive(false);
    gm.DeathCamViewObj = &view;
    GameObject& pivot = world.createObject("DeathCam");
    pivot.addComponent<DeathCamOrbit>();
    GameObject& lens = world.createObject("DeathCamLens", &pivot);
    lens.transform().setLocalPosition(Vec3(0.0f, 3.2f, -4.5f));
    lens.transform().setLocalEulerAngles(Vec3(35.0f, 0.0f, 0.0f));
    Camera& camera = lens.addComponent<Camera>();
    camera.depth = 10.0f;
    camera.fieldOfView = 60.0f;
    pivot.setActive(false);
    gm.DeathCam = &pivot;
}

/// The player rig at the level's start, with the view-model camera, the weapons, bullet marks and the
/// body the guards' shots strike.
PlayerRig buildPlayer(World& world, const CompoundLevel& level, const std::vector<WeaponData>& weapons) {
    PlayerRig rig = buildPlayerRig(world, level.playerStart + Vec3(0.0f, kPlayerCentre, 0.0f));
    rig.player->transform().setRotation(euler(0.0f, level.playerYaw, 0.0f));
    rig.player->addComponent<DamageIndicatorReceiver>();
    rig.cameraComponent->cullingMask &= ~(1u << kViewModelLayer);
    GameObject& overlay = world.createObject("ViewModelCamera", rig.camera);
    Camera& lens = overlay.addComponent<Camera>();
    lens.depth = 1.0f;
    lens.clearFlags = CameraClear::DepthOnly;
    lens.cullingMask = 1u << kViewModelLayer;
    lens.fieldOfView = 55.0f;
    lens.nearClip = 0.02f;
    lens.farClip = 10.0f;
    const LayerMask aim = LayerMask::defaultRaycast().without(kViewModelLayer).without(kPlayerLayer);
    rig.status->rayMask = aim;

    EffectPool& pool = world.createObject("EffectPool").addComponent<EffectPool>();
    pool.entries.push_back({"bullet mark",
                            [](GameObject& mark) {
                                mark.transform().setLocalScale(Vec3(0.09f));
                                MeshRenderer& r = mark.addComponent<MeshRenderer>();
                                r.shape = PrimitiveShape::Quad;
                                r.material.color = Color(0.07f, 0.06f, 0.05f, 0.85f);
                                r.material.blend = BlendMode::Transparent;
                            },
                            48});
    rig.impacts->bulletMarkPoolIndex = 0;
    rig.impacts->pool = &pool;
    rig.status->effectPool = &pool;
    buildPlayerWeapons(world, rig, weapons);
    rig.player->setActive(false);  // until the briefing closes
    return rig;
}

}  // namespace

void buildCompoundLevel(World& world) {
    const CompoundData data = loadCompoundData(contentFolder() / kCompoundLevelFile);
    const std::vector<WeaponData> weapons = loadWeaponData(contentFolder() / kWeaponsFile);
    installCompoundLevelHooks();
    World::LifecycleHold hold(world);

    // The controller first: its set-up zeroes the kill target before any guard counts itself.
    GameObject& controller = world.createObject("GameManager");
    GameManger& gm = controller.addComponent<GameManger>();
    controller.addComponent<LevelStartSetting>().mission = &gm;
    gm.gameMode = GameManger::GameMode::Classic;
    gm.oneKillPrice = data.killPrice;
    gm.oneheadshotPrice = data.headShotPrice;
    const AudioClipPtr briefing =
        synth::melody("briefing", {{660, 0.08f}, {0, 0.05f}, {660, 0.08f}, {0, 0.3f}, {520, 0.2f}},
                      synth::Wave::Square, 0.2f);
    for (const CompoundLevel& l : data.levels) gm.level_properties.push_back(propertiesOf(l, briefing));
    gm.levelPropertiesSniper = gm.level_properties;
    AudioSource& voice = controller.addComponent<AudioSource>();
    voice.playOnAwake = false;
    gm.audioSource = &voice;
    // The level the controller will play (it reads the same setting when it wakes).
    int32_t current = world.settings().getInt(keys::kCurrentLevel, 0);
    if (current < 0 || size_t(current) >= data.levels.size()) current = 0;
    const CompoundLevel& level = data.levels[size_t(current)];

    setUpLook(world, data, level);
    GameObject& ground = world.createObject("Ground");
    ground.transform().setLocalScale(Vec3(data.groundSize.x, 1.0f, data.groundSize.y));
    MeshRenderer& soil = ground.addComponent<MeshRenderer>();
    soil.shape = PrimitiveShape::Plane;
    soil.material.color = data.groundColor;
    GameObject& floor = world.createObject("GroundCollider");
    floor.transform().setPosition(Vec3(0.0f, -0.5f, 0.0f));
    floor.addComponent<BoxCollider>().size = Vec3(data.groundSize.x, 1.0f, data.groundSize.y);
    for (const LevelPiece& p : data.pieces) buildPiece(world, p, nullptr);

    PlayerRig rig = buildPlayer(world, level, weapons);
    gm.Mainplayer = rig.player;
    buildMissionInterface(world, gm, rig, data.levels);

    const GuardKit guards{synth::noiseBurst("guard shot", 0.35f, 0.07f, 77, 0.7f, 110.0f), data.guardRifle,
                          LayerMask::defaultRaycast().without(kViewModelLayer),
                          LayerMask::defaultRaycast().without(kViewModelLayer)};
    for (size_t i = 0; i < data.levels.size(); ++i) {
        GameObject& root = world.createObject("Level" + std::to_string(i + 1));
        root.setActive(false);  // the controller's start switches on the current one
        int index = 0;
        for (const GuardPost& post : data.levels[i].guards) buildGuard(world, root, post, ++index, guards);
        for (const LevelPiece& p : data.levels[i].pieces) buildPiece(world, p, &root);
        gm.levels.push_back(&root);
    }

    std::string title = "OPERATION " + level.name;
    std::transform(title.begin(), title.end(), title.begin(),
                   [](unsigned char ch) { return char(std::toupper(ch)); });
    buildLanding(world, gm, level.playerStart, level.playerYaw, title);
    buildSound(world);
    buildDeathCamera(world, gm);
    world.createObject("LevelControls").addComponent<LevelControls>();
    addLocalAdService(world);
    if (!ADCalling::Instance(world)) world.createObject("ADCalling").addComponent<ADCalling>();
}

}  // namespace kw
