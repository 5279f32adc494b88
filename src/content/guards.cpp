/*
 * Assembles a guard from primitive shapes and wires its parts together. The root holds the brain,
 * the health and the death fall; its children are the figure, two hit boxes, the rifle and the
 * tracer. Values that differ between guards come from the post, while rifle behaviour, masks and
 * the shot sound come from the shared kit. Both hit boxes refer to the one health component, and
 * the brain reaches the rifle through its weapon pointer.
 */
#include "content/guards.h"

#include <memory>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/enemy_ai/enemy_brain.h"
#include "platform/enemy_ai/enemy_death.h"
#include "platform/enemy_ai/enemy_health.h"
#include "platform/enemy_ai/enemy_hit_box.h"
#include "platform/enemy_ai/enemy_weapon.h"
#include "platform/engine/world.h"
#include "platform/graphics/line_renderer.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/physics/collider.h"

namespace kw {

namespace {

// Some colours serve several parts: kBoots also paints the band at the waist, and kScarf both the
// neck and the head wrap. Changing one recolours them all.
constexpr Color kUniform{0.23f, 0.25f, 0.19f, 1.0f};
constexpr Color kVest{0.16f, 0.17f, 0.13f, 1.0f};
constexpr Color kBoots{0.1f, 0.09f, 0.08f, 1.0f};
constexpr Color kSkin{0.62f, 0.45f, 0.33f, 1.0f};
constexpr Color kScarf{0.62f, 0.12f, 0.1f, 1.0f};
constexpr Color kGunMetal{0.12f, 0.12f, 0.13f, 1.0f};
constexpr Color kGunWood{0.42f, 0.27f, 0.14f, 1.0f};

/// The insurgent, facing +z with its feet at the origin. Shared by every guard.
std::shared_ptr<const Mesh> figureMesh() {
    // The lambda runs on the first call only, and later calls return the same mesh. It is const
    // because a change would show on every guard at once.
    static const std::shared_ptr<const Mesh> mesh = [] {
        auto m = std::make_shared<Mesh>();
        // Each part is given as centre, then size. The boots span y 0 to 0.1 and the legs 0.04 to
        // 0.84, so the parts overlap and leave no gaps.
        m->add(PrimitiveShape::Box, {-0.11f, 0.44f, 0.0f}, {0.16f, 0.8f, 0.2f}, kUniform)
            .add(PrimitiveShape::Box, {0.11f, 0.44f, 0.02f}, {0.16f, 0.8f, 0.2f}, kUniform)
            .add(PrimitiveShape::Box, {-0.11f, 0.05f, 0.04f}, {0.17f, 0.1f, 0.28f}, kBoots)
            .add(PrimitiveShape::Box, {0.11f, 0.05f, 0.06f}, {0.17f, 0.1f, 0.28f}, kBoots)
            .add(PrimitiveShape::Box, {0.0f, 0.88f, 0.0f}, {0.42f, 0.1f, 0.24f}, kBoots)
            .add(PrimitiveShape::Box, {0.0f, 1.16f, 0.0f}, {0.46f, 0.56f, 0.27f}, kUniform)
            .add(PrimitiveShape::Box, {0.0f, 1.2f, 0.02f}, {0.48f, 0.36f, 0.3f}, kVest)
            .add(PrimitiveShape::Box, {0.0f, 1.46f, 0.0f}, {0.2f, 0.08f, 0.2f}, kScarf)
            .add(PrimitiveShape::Sphere, {0.0f, 1.62f, 0.0f}, {0.23f, 0.26f, 0.24f}, kSkin)
            .add(PrimitiveShape::Sphere, {0.0f, 1.7f, -0.01f}, {0.27f, 0.15f, 0.28f}, kScarf)
            // Arms: the right hand at the grip, the left on the handguard.
            .add(PrimitiveShape::Box, {0.27f, 1.28f, 0.1f}, {0.11f, 0.11f, 0.36f}, kUniform, euler(35, 0, 0))
            .add(PrimitiveShape::Box, {-0.17f, 1.28f, 0.2f}, {0.11f, 0.11f, 0.48f}, kUniform,
                 euler(25, 28, 0))
            .add(PrimitiveShape::Box, {0.2f, 1.18f, 0.3f}, {0.09f, 0.09f, 0.1f}, kSkin)
            .add(PrimitiveShape::Box, {0.05f, 1.22f, 0.5f}, {0.09f, 0.09f, 0.1f}, kSkin);
        return m;
    }();
    return mesh;
}

std::shared_ptr<const Mesh> rifleMesh() {
    static const std::shared_ptr<const Mesh> mesh = [] {
        auto m = std::make_shared<Mesh>();
        // The barrel points along +z, like the figure. Its cylinder is two units tall before
        // scaling, so 0.1 makes it 0.2 m long, and it ends at z = 0.48 + 0.1 = 0.58.
        m->add(PrimitiveShape::Box, {0.0f, 0.0f, 0.0f}, {0.06f, 0.09f, 0.44f}, kGunMetal)
            .add(PrimitiveShape::Box, {0.0f, -0.01f, -0.3f}, {0.05f, 0.1f, 0.22f}, kGunWood)
            .add(PrimitiveShape::Box, {0.0f, -0.01f, 0.28f}, {0.055f, 0.07f, 0.16f}, kGunWood)
            .add(PrimitiveShape::Cylinder, {0.0f, 0.01f, 0.48f}, {0.025f, 0.1f, 0.025f}, kGunMetal,
                 euler(90, 0, 0))
            .add(PrimitiveShape::Box, {0.0f, -0.12f, 0.06f}, {0.04f, 0.16f, 0.07f}, kGunMetal,
                 euler(-15, 0, 0));
        return m;
    }();
    return mesh;
}

}  // namespace

EnemyBrain& buildGuard(World& world, GameObject& parent, const GuardPost& post, int index,
                       const GuardKit& kit) {
    GameObject& root = world.createObject("Guard" + std::to_string(index), &parent);
    // The figure, the hit boxes and the rifle get this layer as well. The death camera's mask
    // leaves the layer out, so guards neither block that view nor count as ground under the body.
    root.setLayer(kCharacterLayer);
    root.transform().setPosition(post.position);
    root.transform().setEulerAngles(Vec3(0.0f, post.yaw, 0.0f));
    EnemyBrain& brain = root.addComponent<EnemyBrain>();
    brain.sightRange = post.sightRange;
    brain.reactionTime = post.reactionTime;
    brain.sightMask = kit.sightMask;
    brain.targetAimHeight = 0.35f;
    EnemyHealth& health = root.addComponent<EnemyHealth>();
    health.health = post.health;
    root.addComponent<EnemyDeathFall>();

    GameObject& figure = world.createObject("Figure", &root);
    figure.setLayer(kCharacterLayer);
    // This object is only the drawn body. Shots are caught by the separate colliders below, so a
    // change to the mesh's proportions needs a matching change there.
    figure.addComponent<MeshRenderer>().mesh = figureMesh();

    // The hit boxes: the body from the boots to the shoulders, and the head above it.
    GameObject& body = world.createObject("Body", &root);
    body.setLayer(kCharacterLayer);
    body.tag = "Flesh";
    CapsuleCollider& capsule = body.addComponent<CapsuleCollider>();
    capsule.radius = 0.3f;
    capsule.height = 1.5f;
    // With its centre at half its height, the capsule runs from y 0 to 1.5. The head's sphere
    // covers 1.48 to 1.80, and the small overlap leaves no gap at the neck.
    capsule.center = Vec3(0.0f, 0.75f, 0.0f);
    body.addComponent<EnemyHitBox>().health = &health;
    GameObject& head = world.createObject("Head", &root);
    head.setLayer(kCharacterLayer);
    head.tag = "Flesh";
    head.transform().setLocalPosition(Vec3(0.0f, 1.64f, 0.0f));
    head.addComponent<SphereCollider>().radius = 0.16f;
    EnemyHitBox& headBox = head.addComponent<EnemyHitBox>();
    headBox.health = &health;
    headBox.isThisHeadCollider = true;
    // Applied to the default weapon damage of 25, this factor gives 62.5, so two head hits exceed
    // the default health of 100, where four unscaled hits would be needed.
    headBox.damageMultiplier = 2.5f;

    GameObject& gunObject = world.createObject("Rifle", &root);
    gunObject.setLayer(kCharacterLayer);
    // The hands are part of the figure's mesh and do not follow this object. Moving the rifle
    // means moving the hand boxes in figureMesh too.
    gunObject.transform().setLocalPosition(Vec3(0.14f, 1.25f, 0.42f));
    gunObject.addComponent<MeshRenderer>().mesh = rifleMesh();
    EnemyWeapon& gun = gunObject.addComponent<EnemyWeapon>();
    // Damage is set for each post, so guards can differ in strength while the burst settings below
    // stay the same for all of them.
    gun.minDamage = post.minDamage;
    gun.maxDamage = post.maxDamage;
    gun.hitMask = kit.shotMask;
    gun.fireRate = kit.rifle.fireRate;
    gun.burstShots = kit.rifle.burstShots;
    gun.randomShots = kit.rifle.randomShots;
    gun.burstPause = kit.rifle.burstPause;
    gun.spread = kit.rifle.spread;
    gun.fireSound = kit.shot;
    GameObject& muzzle = world.createObject("Muzzle", &gunObject);
    // The barrel ends at z = 0.58, so this point lies 4 cm in front of it and the flash is not
    // buried in the metal. A longer barrel needs a larger z.
    muzzle.transform().setLocalPosition(Vec3(0.0f, 0.01f, 0.62f));
    gun.muzzle = &muzzle;
    GameObject& flash = world.createObject("MuzzleFlash", &muzzle);
    flash.transform().setLocalScale(Vec3(0.32f));
    MeshRenderer& flashMesh = flash.addComponent<MeshRenderer>();
    // Three quads at right angles give the flash a surface from the front, the side and above.
    // Unlike the figure and the rifle, this mesh is made anew for each guard.
    auto star = std::make_shared<Mesh>();
    star->add(PrimitiveShape::Quad, Vec3(0.0f), Vec3(1.0f), Color(1.0f, 0.85f, 0.45f, 1.0f))
        .add(PrimitiveShape::Quad, Vec3(0.0f), Vec3(1.0f), Color(1.0f, 0.7f, 0.3f, 1.0f), euler(0, 90, 0))
        .add(PrimitiveShape::Quad, Vec3(0.0f), Vec3(0.6f), Color(1.0f, 0.9f, 0.6f, 1.0f), euler(90, 0, 0));
    flashMesh.mesh = star;
    // Additive and unlit together make the flash brighten whatever is behind it, whatever the
    // level's sun is like.
    flashMesh.material.blend = BlendMode::Additive;
    flashMesh.material.unlit = true;
    gun.muzzleFlash = &flash;
    // The tracer hangs from the guard's root, not from the rifle. It narrows and fades towards its
    // far end, with alpha falling from 0.9 to 0.2.
    LineRenderer& tracer = world.createObject("Tracer", &root).addComponent<LineRenderer>();
    tracer.startWidth = 0.025f;
    tracer.endWidth = 0.01f;
    tracer.startColor = Color(1.0f, 0.8f, 0.45f, 0.9f);
    tracer.endColor = Color(1.0f, 0.6f, 0.3f, 0.2f);
    gun.tracer = &tracer;
    AudioSource& voice = gunObject.addComponent<AudioSource>();
    voice.playOnAwake = false;
    // A full spatial blend places the shot at the rifle, so the player can hear where the fire
    // comes from.
    voice.spatialBlend = 1.0f;
    voice.minDistance = 6.0f;
    voice.maxDistance = 120.0f;
    voice.volume = 0.8f;
    gun.source = &voice;
    brain.weapon = &gun;
    // The reference points at a component of the new guard object, so it must not be used after
    // that object is gone.
    return brain;
}

}  // namespace kw
