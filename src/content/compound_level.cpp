/*
 * Builds the playable compound scene out of two data files. Both files are read into plain structs
 * first, and the objects are then made from those structs while a lifecycle hold is in force. The
 * mission controller comes before the other objects and collects pointers to what follows: the
 * player, the level roots, the voice source and the death camera. Guards and extra cover are built
 * for every level under inactive roots, while the light, the player's start and the title come
 * from the current level alone.
 */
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
#include "content/scene_sounds.h"
#include "frontend/ad_placements.h"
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

// A level with its own look replaces the sky colours, the sun's angles and the sun's colour
// together. The fog distances come from the scene's data in either case.
void setUpLook(World& world, const CompoundData& data, const CompoundLevel& level) {
    RenderSettings& look = world.system<RenderSettings>();
    look.skyTopColor = level.ownLook ? level.skyTop : data.skyTop;
    look.skyHorizonColor = level.ownLook ? level.skyHorizon : data.skyHorizon;
    look.fog = true;
    // Fog takes the horizon colour chosen just above, so far geometry fades into the sky instead
    // of ending at a visible edge. Keep this after the sky assignments.
    look.fogColor = look.skyHorizonColor;
    look.fogStart = data.fogStart;
    look.fogEnd = data.fogEnd;
    GameObject& sun = world.createObject("Sun");
    sun.transform().setEulerAngles(level.ownLook ? level.sunAngles : data.sunAngles);
    Light& light = sun.addComponent<Light>();
    light.type = LightType::Directional;
    light.color = level.ownLook ? level.sunColor : Color(1.0f, 0.95f, 0.86f, 1.0f);
    look.sun = &light;
    // This scales the ambient light already in the settings, so 0.5 becomes 0.35. Running it twice
    // on the same settings would darken them twice.
    if (level.ownLook) look.ambientLight = Color(Vec3(look.ambientLight) * 0.7f, 1.0f);
}

/// A level piece: its shape as drawn and, when it has one, its collider.
GameObject& buildPiece(World& world, const LevelPiece& p, GameObject* parent) {
    // The outer object carries position, yaw, tag and collider, and the drawn shape is a child.
    // The child's scale and the cone's rotation therefore leave the collider's measurements alone.
    GameObject& o = world.createObject(p.name, parent);
    o.transform().setPosition(p.position);
    o.transform().setEulerAngles(Vec3(0.0f, p.yaw, 0.0f));
    if (!p.tag.empty()) o.tag = p.tag;
    // The primitives fit a unit box, except that cylinders and capsules stand two units tall.
    const bool tall = p.shape == PrimitiveShape::Cylinder || p.shape == PrimitiveShape::Capsule;
    GameObject& shape = world.createObject("Shape", &o);
    // A cylinder 3 m high gets a y scale of 1.5, which its two-unit height turns back into 3 m.
    shape.transform().setLocalScale(tall ? Vec3(p.size.x, p.size.y * 0.5f, p.size.z) : p.size);
    if (p.shape == PrimitiveShape::Cone) {
        // A cone opens along +z from its apex: stand it up with the apex on top.
        shape.transform().setLocalPosition(Vec3(0.0f, p.size.y * 0.5f, 0.0f));
        shape.transform().setLocalRotation(euler(90.0f, 0.0f, 0.0f));
        // After the quarter turn the cone's own z axis is vertical, so height goes into z and
        // depth into y: a size of (2, 3, 1) becomes a scale of (2, 1, 3). This replaces the scale
        // set before the branch.
        shape.transform().setLocalScale(Vec3(p.size.x, p.size.z, p.size.y));
    }
    MeshRenderer& r = shape.addComponent<MeshRenderer>();
    r.shape = p.shape;
    r.material.color = p.color;
    if (p.collider) {
        if (p.shape == PrimitiveShape::Sphere) {
            // A sphere collider has a single radius, so the longest side decides: a size of (2, 1,
            // 1) gives a radius of 1.
            o.addComponent<SphereCollider>().radius = std::max({p.size.x, p.size.y, p.size.z}) * 0.5f;
        } else {
            // Every shape other than a sphere collides as a box, cylinders and cones included. It
            // takes the full size in metres, not the halved scale used for drawing.
            o.addComponent<BoxCollider>().size = p.size;
        }
    }
    return o;
}

LevelProperties propertiesOf(const CompoundLevel& l, const AudioClipPtr& voice) {
    LevelProperties p;
    p.maxWeapon = l.maxWeapon;
    p.maxAmmo = l.maxAmmo;
    // The data gives the feet, while the controller gets the capsule's centre: a start at y = 0
    // becomes y = 0.9. buildPlayer adds the same offset, so the two must change together.
    p.player_postion = {l.playerStart + Vec3(0.0f, kPlayerCentre, 0.0f), euler(0.0f, l.playerYaw, 0.0f)};
    p.level_instruction = l.instruction;
    p.MissionTarget = l.target;
    p.level_instruction_sounds = voice;
    return p;
}

// Makes two separate object trees, one for the fallen body and one for the orbiting camera. Both
// are left inactive and handed to the controller through its pointers.
void buildDeathCamera(World& world, GameManger& gm) {
    // Neither the player nor the guards stand in the camera's way or under the fallen body.
    const LayerMask scenery =
        LayerMask::defaultRaycast().without(kViewModelLayer).without(kPlayerLayer).without(kCharacterLayer);
    GameObject& view = world.createObject("DeathCamViewObj");
    GameObject& fallen = world.createObject("FallenPlayer", &view);
    GameObject& figure = world.createObject("Figure", &fallen);
    // On his back, head the other way from the feet, a little askew.
    figure.transform().setLocalPosition(Vec3(0.0f, 0.14f, 0.0f));
    figure.transform().setLocalRotation(euler(-90.0f, 0.0f, 12.0f));
    figure.addComponent<MeshRenderer>().mesh = commandoMesh();
    LieOnGround& lie = view.addComponent<LieOnGround>();
    lie.body = &fallen;
    lie.groundMask = scenery;
    view.setActive(false);
    gm.DeathCamViewObj = &view;
    GameObject& pivot = world.createObject("DeathCam");
    DeathCamOrbit& orbit = pivot.addComponent<DeathCamOrbit>();
    GameObject& lens = world.createObject("DeathCamLens", &pivot);
    orbit.lens = &lens;
    orbit.lensOffset = Vec3(0.0f, 3.2f, -4.5f);
    orbit.wallMask = scenery;
    lens.transform().setLocalPosition(orbit.lensOffset);
    // The offset is 3.2 m up and 4.5 m back, and atan(3.2 / 4.5) is about 35 degrees, so this
    // pitch aims the lens at the pivot. A new offset needs a new angle.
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
    // The main camera gives up the view-model layer and the overlay camera below draws nothing
    // else, so the gun is not drawn twice.
    rig.cameraComponent->cullingMask &= ~(1u << kViewModelLayer);
    GameObject& overlay = world.createObject("ViewModelCamera", rig.camera);
    Camera& lens = overlay.addComponent<Camera>();
    lens.depth = 1.0f;
    // Clearing depth alone keeps the main camera's picture and lets the gun appear in front of a
    // wall the player stands against.
    lens.clearFlags = CameraClear::DepthOnly;
    lens.cullingMask = 1u << kViewModelLayer;
    lens.fieldOfView = 55.0f;
    lens.nearClip = 0.02f;
    lens.farClip = 10.0f;
    // Rays from the player's eye must not stop at his own gun or body. Guards stay in this mask,
    // unlike in the death camera's scenery mask.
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
    // Index 0 is the bullet mark entry pushed just above. An entry placed before it would shift
    // the index.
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
    // The hold lasts as long as this named local, which is until the function returns, so the
    // pointers wired below are set within it.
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
    // Properties are added in the data's level order, and the level roots further down follow the
    // same order, so one index fits both lists.
    for (const CompoundLevel& l : data.levels) gm.level_properties.push_back(propertiesOf(l, briefing));
    gm.levelPropertiesSniper = gm.level_properties;
    AudioSource& voice = controller.addComponent<AudioSource>();
    voice.playOnAwake = false;
    gm.audioSource = &voice;
    // The level the controller will play (it reads the same setting when it wakes).
    int32_t current = world.settings().getInt(keys::kCurrentLevel, 0);
    // A saved number outside the list falls back to the first level: with three levels, both -1
    // and 3 become 0. The negative test comes first because the cast would turn -1 into a huge
    // value.
    if (current < 0 || size_t(current) >= data.levels.size()) current = 0;
    const CompoundLevel& level = data.levels[size_t(current)];

    setUpLook(world, data, level);
    GameObject& ground = world.createObject("Ground");
    ground.transform().setLocalScale(Vec3(data.groundSize.x, 1.0f, data.groundSize.y));
    MeshRenderer& soil = ground.addComponent<MeshRenderer>();
    soil.shape = PrimitiveShape::Plane;
    soil.material.color = data.groundColor;
    GameObject& floor = world.createObject("GroundCollider");
    // The collider is 1 m thick, so a centre at -0.5 puts its top at y = 0, level with the drawn
    // plane.
    floor.transform().setPosition(Vec3(0.0f, -0.5f, 0.0f));
    floor.addComponent<BoxCollider>().size = Vec3(data.groundSize.x, 1.0f, data.groundSize.y);
    for (const LevelPiece& p : data.pieces) buildPiece(world, p, nullptr);

    PlayerRig rig = buildPlayer(world, level, weapons);
    gm.Mainplayer = rig.player;
    buildMissionInterface(world, gm, rig, data.levels);

    // Both masks keep the player's layer, unlike the player's own aim mask, because guards have to
    // see and hit him.
    const GuardKit guards{synth::noiseBurst("guard shot", 0.35f, 0.07f, 77, 0.7f, 110.0f), data.guardRifle,
                          LayerMask::defaultRaycast().without(kViewModelLayer),
                          LayerMask::defaultRaycast().without(kViewModelLayer)};
    for (size_t i = 0; i < data.levels.size(); ++i) {
        GameObject& root = world.createObject("Level" + std::to_string(i + 1));
        root.setActive(false);  // the controller's start switches on the current one
        // Numbering restarts in each level, so "Guard1" can occur once under every root. A search
        // by name alone would not tell them apart.
        int index = 0;
        for (const GuardPost& post : data.levels[i].guards) buildGuard(world, root, post, ++index, guards);
        for (const LevelPiece& p : data.levels[i].pieces) buildPiece(world, p, &root);
        gm.levels.push_back(&root);
    }

    std::string title = "OPERATION " + level.name;
    // A level named "Dust Gate" is shown as "OPERATION DUST GATE". The lambda takes an unsigned
    // char because toupper is undefined for negative values, which a plain char can hold.
    std::transform(title.begin(), title.end(), title.begin(),
                   [](unsigned char ch) { return char(std::toupper(ch)); });
    buildLanding(world, gm, level.playerStart, level.playerYaw, title);
    buildSoundController(world, scene_sounds::compoundTheme());
    buildDeathCamera(world, gm);
    world.createObject("LevelControls").addComponent<LevelControls>();
    addLocalAdService(world);
    // The ad object is added only when the world has none yet, which avoids a second instance.
    if (!ADCalling::Instance(world)) world.createObject("ADCalling").addComponent<ADCalling>();
}

}  // namespace kw
