/*
 * Builds the player's first-person weapons from a list of data: each entry gets a slot on the rig,
 * a model put together from primitive shapes, animators, a muzzle flash and light, generated
 * sounds and a filled-in WeaponBehavior. The animator states made here set names and durations;
 * WeaponModelPose reads them every frame and works out the movement of the gun, its magazine and
 * its pump. The state names must therefore stay the same in the controllers and in `lateUpdate`.
 * The finished weapons are returned in a table indexed by slot.
 */
#include "content/player_weapons.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "combat/weapon.h"
#include "platform/animation/animator.h"
#include "platform/engine/world.h"
#include "platform/graphics/light.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/kit/player_rig.h"
#include "platform/kit/weapon_inventory.h"

namespace kw {

// ---------------------------------------------------------------- WeaponModelPose

void WeaponModelPose::awake() {
    // Remembers where the parts sit at rest, so `lateUpdate` can write rest plus offset instead of
    // adding to the last frame's position, which would drift. The parts must be linked and placed
    // by the time this runs; a gun may lack either one.
    if (GameObject* m = magazine.get()) magazineRest_ = m->transform().localPosition();
    if (GameObject* p = pump.get()) pumpRest_ = p->transform().localPosition();
}

// Rebuilds the pose from zero each frame; `sprint_` is the one value carried over. The weapon's
// state gives the first offsets, the sprint is added on top, and the sum is written at the end.
// With a missing or uninitialised weapon animator the gun simply stays at rest, apart from the
// sprint.
void WeaponModelPose::lateUpdate() {
    Vec3 offset(0.0f);
    Vec3 angles(0.0f);  // pitch (positive: muzzle down), yaw, roll
    Vec3 magazineOffset(0.0f);
    bool magazineShown = true;
    Vec3 pumpOffset(0.0f);
    if (const Animator* a = weaponAnimator.get(); a && a->isInitialized()) {
        const AnimatorStateInfo s = a->currentStateInfo();
        // Held at 1 once the state has run its length. The curves below are all back at rest
        // there, so a state that lingers does not leave the gun displaced.
        const float t = clamp01(s.normalizedTime);
        if (s.isName("Ready")) {
            // Falls from 1 to 0, fast at first and gently at the end. Halfway through it is 0.25,
            // so the gun is still 0.055 too low and tipped 8.75 degrees down.
            const float k = (1.0f - t) * (1.0f - t);
            offset.y -= 0.22f * k;
            angles.x += 35.0f * k;
        } else if (s.isName("Reload")) {
            // Zero at both ends and 1 in the middle, so the gun leaves and regains its rest pose
            // without a jump.
            const float dip = std::sin(kPi * t);
            offset += Vec3(-0.03f, -0.07f, 0.0f) * dip;
            angles += Vec3(-10.0f, 0.0f, 28.0f) * dip;
            // Out with the old magazine, in with the new.
            if (t > 0.15f && t < 0.4f) {
                // Runs from 0 to 1 over this stretch, and its square makes the magazine speed up
                // as if falling. It is hidden from u = 0.6, which is t = 0.3, after dropping about
                // 0.13.
                const float u = (t - 0.15f) / 0.25f;
                magazineOffset.y = -0.35f * u * u;
                magazineShown = u < 0.6f;
            } else if (t >= 0.4f && t < 0.55f) {
                // Keeps the magazine hidden between the old one leaving and the new one coming in.
                magazineShown = false;
            } else if (t >= 0.55f && t < 0.8f) {
                // Counts down from 1 to 0, so the new magazine appears 0.25 below its place and is
                // seated at t = 0.8, before the gun has come fully back up.
                const float u = 1.0f - (t - 0.55f) / 0.25f;
                magazineOffset.y = -0.25f * u;
            }
        } else if (s.isName("Fire")) {
            // The kick is strongest in the first frame and fades evenly; the pitch is negative
            // because positive tips the muzzle down.
            const float k = 1.0f - t;
            offset.z -= 0.035f * k;
            angles.x -= 4.0f * k;
            // The pump waits for the first part of the kick, is furthest back at t = 0.6 and home
            // again at t = 0.9. The clamp holds it there for the rest of the state.
            if (t > 0.3f) pumpOffset.z = -0.07f * std::sin(kPi * clamp01((t - 0.3f) / 0.6f));
        }
    }
    float wanted = 0.0f;
    if (const Animator* p = poseAnimator.get();
        p && p->isInitialized() && p->currentStateInfo().isName("Sprinting"))
        wanted = 1.0f;
    // Moves by speed times frame time and stops at the target, so the blend takes equally long at
    // any frame rate and can turn round halfway.
    sprint_ = moveTowards(sprint_, wanted, sprintBlendSpeed * time().deltaTime());
    // Smooths the linear blend so that it starts and stops softly: 0.25 becomes about 0.16, while
    // 0, 0.5 and 1 stay as they are.
    const float s = sprint_ * sprint_ * (3.0f - 2.0f * sprint_);
    // Added to the weapon's own movement, not put in its place, so a reload or a shot still shows
    // during a sprint.
    offset += Vec3(0.03f, -0.06f, -0.03f) * s;
    angles += Vec3(18.0f, -42.0f, 14.0f) * s;

    // Overwrites this object's local transform every frame, so nothing else may position it; the
    // hip offset is kept on the parent for that reason.
    transform().setLocalPosition(offset);
    transform().setLocalRotation(euler(angles.x, angles.y, angles.z));
    if (GameObject* m = magazine.get()) {
        m->transform().setLocalPosition(magazineRest_ + magazineOffset);
        // The state is compared first, so the object is switched just on the frames where it
        // changes.
        if (m->activeSelf() != magazineShown) m->setActive(magazineShown);
    }
    if (GameObject* p = pump.get()) p->transform().setLocalPosition(pumpRest_ + pumpOffset);
}

// ---------------------------------------------------------------- the models

namespace {

constexpr Color kGlove{0.17f, 0.15f, 0.13f, 1.0f};
constexpr Color kSleeve{0.33f, 0.35f, 0.27f, 1.0f};
constexpr Color kBlack{0.06f, 0.06f, 0.07f, 1.0f};

/// One first-person model: its parts, where it is held, where the muzzle and the sights are.
struct GunModel {
    // The body exists from the start, while the magazine and the pump stay null on guns without
    // that part; `buildPlayerWeapons` tests them before making objects.
    std::shared_ptr<Mesh> body = std::make_shared<Mesh>();
    std::shared_ptr<Mesh> magazine;  ///< its own object, so a reload can take it out
    Vec3 magazineAt{0.0f};
    std::shared_ptr<Mesh> pump;
    Vec3 pumpAt{0.0f};
    Vec3 muzzle{0.0f, 0.0f, 0.5f};
    float sightHeight = 0.07f;        ///< metres from the model's origin up to the line of sight
    Vec3 hip{0.16f, -0.175f, 0.52f};  ///< where the model sits from the camera, unzoomed
};

// Scales the colour and leaves its alpha alone; a factor below 1 darkens.
Color shade(const Color& c, float f) {
    return Color(Vec3(c) * f, c.w);
}

/// Gloved hands on the grip and the fore-end, and the sleeves running back out of view.
void addHands(Mesh& m, const Vec3& grip, const Vec3& fore) {
    // The sleeves are placed relative to the two hand positions, so a new long gun needs just
    // those two points.
    m.add(PrimitiveShape::Box, grip, {0.075f, 0.085f, 0.1f}, kGlove)
        .add(PrimitiveShape::Box, grip + Vec3(0.035f, -0.05f, -0.16f), {0.095f, 0.095f, 0.26f}, kSleeve,
             euler(-22, 12, 0))
        .add(PrimitiveShape::Box, fore, {0.08f, 0.065f, 0.11f}, kGlove)
        .add(PrimitiveShape::Box, fore + Vec3(-0.075f, -0.06f, -0.12f), {0.095f, 0.095f, 0.28f}, kSleeve,
             euler(-18, -34, 0));
}

// Builds both the rifle and the carbine; `length` stretches the fore-end and barrel while the
// receiver and stock stay the same size.
GunModel longGun(const WeaponData& w, float length) {
    GunModel s;
    Mesh& m = *s.body;
    const Color c = w.color, a = w.accent;
    // The parts ahead of the receiver are placed from this point: 0.28 at full length and 0.22 for
    // the carbine's 0.4. The front post, the barrel, the left hand and the muzzle move with it.
    const float fore = 0.18f + 0.1f * length;
    m.add(PrimitiveShape::Box, {0, 0, 0.02f}, {0.055f, 0.075f, 0.3f}, c)
        .add(PrimitiveShape::Box, {0, 0.048f, 0.02f}, {0.03f, 0.02f, 0.28f}, shade(c, 0.75f))
        // The rear sight is a base with two ears and a notch between them that the line of sight runs
        // through, and the front post's tip sits just under that line (the gun sways a little): aimed,
        // the target shows in the notch above the post instead of behind a block of steel.
        .add(PrimitiveShape::Box, {0, 0.06f, -0.08f}, {0.032f, 0.012f, 0.035f}, shade(c, 0.6f))
        .add(PrimitiveShape::Box, {-0.011f, 0.072f, -0.08f}, {0.01f, 0.024f, 0.035f}, shade(c, 0.6f))
        .add(PrimitiveShape::Box, {0.011f, 0.072f, -0.08f}, {0.01f, 0.024f, 0.035f}, shade(c, 0.6f))
        .add(PrimitiveShape::Box, {0, -0.002f, fore}, {0.06f, 0.066f, 0.12f + 0.1f * length}, a)
        .add(PrimitiveShape::Box, {0, 0.0525f, fore + 0.06f + 0.05f * length}, {0.01f, 0.04f, 0.01f}, c)
        .add(PrimitiveShape::Cylinder, {0, 0.005f, fore + 0.12f + 0.08f * length},
             {0.02f, 0.06f + 0.05f * length, 0.02f}, shade(c, 0.7f), euler(90, 0, 0))
        .add(PrimitiveShape::Box, {0, -0.02f, -0.24f}, {0.046f, 0.085f, 0.2f}, a)
        .add(PrimitiveShape::Box, {0, -0.025f, -0.345f}, {0.05f, 0.1f, 0.02f}, kBlack)
        .add(PrimitiveShape::Box, {0, -0.075f, -0.05f}, {0.035f, 0.09f, 0.045f}, c, euler(-18, 0, 0));
    addHands(m, {0.0f, -0.065f, -0.06f}, {-0.005f, -0.045f, fore});
    s.magazine = std::make_shared<Mesh>();
    s.magazine->add(PrimitiveShape::Box, Vec3(0.0f), {0.034f, 0.15f, 0.065f}, shade(c, 0.85f),
                    euler(12, 0, 0));
    s.magazineAt = {0.0f, -0.1f, 0.08f};
    // Has to follow the same length as the barrel, since the flash and the light are placed here:
    // 0.66 for the rifle, about 0.49 for the carbine.
    s.muzzle = {0.0f, 0.005f, fore + 0.2f + 0.18f * length};
    // Tied to the sight shapes above: the notch's floor is at 0.066, its ears end at 0.084 and the
    // front post's tip at 0.0725, just under this line. Moving the sights means changing this
    // number as well.
    s.sightHeight = 0.075f;
    return s;
}

GunModel smg(const WeaponData& w) {
    GunModel s;
    Mesh& m = *s.body;
    const Color c = w.color, a = w.accent;
    m.add(PrimitiveShape::Box, {0, 0, 0.03f}, {0.05f, 0.075f, 0.25f}, c)
        .add(PrimitiveShape::Box, {0, 0.045f, 0.0f}, {0.028f, 0.015f, 0.08f}, shade(c, 0.6f))
        .add(PrimitiveShape::Box, {-0.0095f, 0.058f, 0.0f}, {0.009f, 0.024f, 0.08f}, shade(c, 0.6f))
        .add(PrimitiveShape::Box, {0.0095f, 0.058f, 0.0f}, {0.009f, 0.024f, 0.08f}, shade(c, 0.6f))
        .add(PrimitiveShape::Box, {0, 0.048f, 0.15f}, {0.012f, 0.03f, 0.012f}, c)
        .add(PrimitiveShape::Cylinder, {0, 0.01f, 0.22f}, {0.024f, 0.05f, 0.024f}, shade(c, 0.7f),
             euler(90, 0, 0))
        .add(PrimitiveShape::Box, {0, -0.07f, 0.15f}, {0.03f, 0.085f, 0.035f}, a)
        .add(PrimitiveShape::Box, {0, -0.005f, -0.2f}, {0.02f, 0.055f, 0.19f}, shade(c, 0.8f))
        .add(PrimitiveShape::Box, {0, -0.02f, -0.3f}, {0.045f, 0.08f, 0.02f}, kBlack)
        .add(PrimitiveShape::Box, {0, -0.07f, -0.05f}, {0.034f, 0.085f, 0.044f}, c, euler(-15, 0, 0));
    addHands(m, {0.0f, -0.06f, -0.06f}, {0.0f, -0.09f, 0.15f});
    s.magazine = std::make_shared<Mesh>();
    s.magazine->add(PrimitiveShape::Box, Vec3(0.0f), {0.03f, 0.19f, 0.05f}, shade(c, 0.85f));
    s.magazineAt = {0.0f, -0.12f, 0.04f};
    s.muzzle = {0.0f, 0.01f, 0.28f};
    // The front post ends at 0.063, just under this line, and the ears rise to 0.07 on either side
    // of it.
    s.sightHeight = 0.065f;
    // Held nearer than the default, since the gun is shorter.
    s.hip = {0.14f, -0.16f, 0.45f};
    return s;
}

GunModel shotgun(const WeaponData& w) {
    GunModel s;
    Mesh& m = *s.body;
    const Color c = w.color, a = w.accent;
    m.add(PrimitiveShape::Box, {0, 0, -0.02f}, {0.056f, 0.08f, 0.22f}, c)
        .add(PrimitiveShape::Cylinder, {0, 0.02f, 0.3f}, {0.024f, 0.2f, 0.024f}, shade(c, 0.75f),
             euler(90, 0, 0))
        .add(PrimitiveShape::Cylinder, {0, -0.02f, 0.26f}, {0.02f, 0.16f, 0.02f}, shade(c, 0.6f),
             euler(90, 0, 0))
        .add(PrimitiveShape::Box, {0, 0.038f, 0.49f}, {0.012f, 0.018f, 0.012f}, kGlove)  // bead under the aim
        .add(PrimitiveShape::Box, {0, -0.03f, -0.26f}, {0.048f, 0.09f, 0.26f}, a)
        .add(PrimitiveShape::Box, {0, -0.07f, -0.08f}, {0.036f, 0.085f, 0.045f}, a, euler(-20, 0, 0));
    addHands(m, {0.0f, -0.07f, -0.09f}, {0.0f, -0.045f, 0.24f});
    // A pump takes the place of a magazine here, as a mesh of its own so that the fire pose can
    // slide it.
    s.pump = std::make_shared<Mesh>();
    s.pump->add(PrimitiveShape::Box, Vec3(0.0f), {0.058f, 0.052f, 0.14f}, a);
    s.pumpAt = {0.0f, -0.022f, 0.22f};
    s.muzzle = {0.0f, 0.02f, 0.51f};
    // The bead's top is at 0.047, so it shows directly below the point of aim.
    s.sightHeight = 0.05f;
    return s;
}

GunModel pistol(const WeaponData& w) {
    GunModel s;
    Mesh& m = *s.body;
    const Color c = w.color, a = w.accent;
    m.add(PrimitiveShape::Box, {0, 0.03f, 0.04f}, {0.032f, 0.036f, 0.19f}, c)
        .add(PrimitiveShape::Box, {0, 0.0f, 0.03f}, {0.03f, 0.03f, 0.15f}, shade(c, 0.8f))
        .add(PrimitiveShape::Box, {0, 0.05f, 0.12f}, {0.008f, 0.01f, 0.008f}, kBlack)
        .add(PrimitiveShape::Box, {-0.009f, 0.054f, -0.045f}, {0.008f, 0.014f, 0.01f}, kBlack)
        .add(PrimitiveShape::Box, {0.009f, 0.054f, -0.045f}, {0.008f, 0.014f, 0.01f}, kBlack)
        .add(PrimitiveShape::Box, {0, -0.055f, -0.03f}, {0.03f, 0.1f, 0.048f}, a, euler(-15, 0, 0));
    // There is no fore-end to hold, so the two-handed grip is modelled here instead of through
    // `addHands`.
    m.add(PrimitiveShape::Box, {0.0f, -0.05f, -0.04f}, {0.07f, 0.08f, 0.09f}, kGlove)
        .add(PrimitiveShape::Box, {0.03f, -0.1f, -0.2f}, {0.09f, 0.09f, 0.26f}, kSleeve, euler(-25, 10, 0))
        .add(PrimitiveShape::Box, {-0.035f, -0.065f, -0.01f}, {0.055f, 0.07f, 0.09f}, kGlove, euler(0, 0, 20))
        .add(PrimitiveShape::Box, {-0.09f, -0.11f, -0.16f}, {0.09f, 0.09f, 0.26f}, kSleeve,
             euler(-25, -30, 0));
    s.magazine = std::make_shared<Mesh>();
    // Tilted by the same 15 degrees as the grip, so it slides in line with it.
    s.magazine->add(PrimitiveShape::Box, Vec3(0.0f), {0.026f, 0.1f, 0.04f}, shade(c, 0.7f), euler(-15, 0, 0));
    s.magazineAt = {0.0f, -0.062f, -0.03f};
    s.muzzle = {0.0f, 0.03f, 0.14f};
    s.sightHeight = 0.057f;
    s.hip = {0.12f, -0.14f, 0.42f};
    return s;
}

// A model name not listed here falls through to the full-length rifle, so an unknown one still
// gives a usable gun.
GunModel modelFor(const WeaponData& w) {
    if (w.model == "smg") return smg(w);
    if (w.model == "shotgun") return shotgun(w);
    if (w.model == "pistol") return pistol(w);
    return longGun(w, w.model == "carbine" ? 0.4f : 1.0f);
}

// Made anew for each weapon, because the state lengths come from its data. The melee and pull
// triggers have no state behind them, so setting one leaves the gun's pose as it is.
std::shared_ptr<AnimatorController> weaponAnimations(const WeaponData& w) {
    auto c = std::make_shared<AnimatorController>(w.name);
    for (const char* t :
         {"Fire", "Reload", "Ready", "Neutral", "Melee", "Pull", "MeleeSwingLeft", "MeleeSwingRight"})
        c->addTrigger(t);
    c->addState("Idle", 1.0f, true);
    // Follows the rate of fire but is capped, so a slow gun does not kick slowly: a rate of 0.06
    // gives 0.14 seconds, while 0.1 would give 0.2 and is held to 0.16.
    c->addState("Fire", std::min(0.16f, w.fireRate * 1.5f + 0.05f));
    c->addState("Reload", w.reloadTime);
    // The floor keeps a weapon with no ready time from getting a state of zero length.
    c->addState("Ready", std::max(w.readyTime, 0.1f));
    c->addState("Neutral", 0.1f);
    for (const char* s : {"Fire", "Reload", "Ready", "Neutral"}) {
        // Unlike the sprint poses, these are not barred from re-entering themselves, so a new shot
        // can restart the kick while the last one is still fading.
        c->addAnyStateTransition(s).when(s);
        c->addExit(s, "Idle");
    }
    return c;
}

// Built on the first call and shared by all the guns, since nothing in it depends on the weapon.
// "Sprinting" has no exit: it lasts until the reverse trigger, and `lateUpdate` lowers the gun for
// as long as it is current.
std::shared_ptr<const AnimatorController> sprintPoses() {
    static const std::shared_ptr<const AnimatorController> controller = [] {
        auto c = std::make_shared<AnimatorController>("Sprint poses");
        c->addTrigger("Sprinting").addTrigger("SprintingReverse");
        c->addState("Idle", 1.0f, true);
        c->addState("Sprinting", 0.3f);
        c->addState("SprintingReverse", 0.3f);
        // A repeated trigger does not restart the pose while it is already held.
        c->addAnyStateTransition("Sprinting").when("Sprinting").notToSelf();
        c->addAnyStateTransition("SprintingReverse").when("SprintingReverse").notToSelf();
        c->addExit("SprintingReverse", "Idle");
        return c;
    }();
    return controller;
}

/// The muzzle flash seen from behind the gun: a four-pointed star and a soft core.
std::shared_ptr<const Mesh> flashStar() {
    static const std::shared_ptr<const Mesh> mesh = [] {
        auto m = std::make_shared<Mesh>();
        // Two tall, narrow quads turned 45 degrees either way cross at a right angle, and their
        // ends make the four points. The mesh is made once and shared; size and colour are set on
        // the object that uses it.
        m->add(PrimitiveShape::Quad, Vec3(0.0f), {0.35f, 1.3f, 1.0f}, Color(1.0f), euler(0, 0, 45))
            .add(PrimitiveShape::Quad, Vec3(0.0f), {0.35f, 1.3f, 1.0f}, Color(1.0f), euler(0, 0, -45))
            .add(PrimitiveShape::Quad, Vec3(0.0f), {0.7f, 0.7f, 1.0f}, Color(1.0f, 0.9f, 0.7f, 1.0f));
        return m;
    }();
    return mesh;
}

// Walks down the whole tree as it stands at the call, so it must come after the last part is
// attached; a child added later keeps its own layer.
void onViewModelLayer(GameObject& o) {
    o.setLayer(kViewModelLayer);
    for (Transform* child : o.transform().children()) onViewModelLayer(child->gameObject());
}

GameObject& meshObject(World& world, const char* name, GameObject& parent, std::shared_ptr<const Mesh> mesh,
                       const Vec3& at = Vec3(0.0f)) {
    GameObject& o = world.createObject(name, &parent);
    // For a magazine or a pump this becomes the rest position the pose works from.
    o.transform().setLocalPosition(at);
    o.addComponent<MeshRenderer>().mesh = std::move(mesh);
    return o;
}

/// The gun's own sounds, generated from what kind of gun it is: a sharp crack for the pistol, a deep
/// boom for the shotgun, the rifles in between, each with its own noise so no two shots sound alike.
/// A magazine change clicks the old magazine out and the new one in where the model does it, and ends
/// with the bolt before the reload is over; a shotgun pushes in one shell at a time and racks the pump
/// after the last.
void giveSounds(WeaponBehavior& weapon, const WeaponData& w) {
    // Decided by the number of projectiles, not the model name, so the sounds follow how the gun
    // fires.
    const bool shotgun = w.projectileCount > 1;
    const bool pistol = w.model == "pistol";
    // Derived from the slot, so different slots get different noise and the same slot sounds alike
    // in every run: slot 1 gives 7932, slot 2 gives 15851.
    const uint32_t seed = uint32_t(w.slot) * 7919u + 13u;
    const float thump = shotgun ? 70.0f : pistol ? 140.0f : w.model == "smg" ? 115.0f : 95.0f;
    weapon.fireSnd = synth::noiseBurst(w.name + " shot",
                                       shotgun  ? 0.6f
                                       : pistol ? 0.3f
                                                : 0.4f,
                                       shotgun  ? 0.12f
                                       : pistol ? 0.05f
                                                : 0.07f,
                                       seed, 0.9f, thump);
    // Square-wave ticks: the sharp edges read as metal on metal.
    const float tick = pistol ? 0.03f : 0.05f;
    if (shotgun) {
        weapon.reloadSnd =
            synth::melody(w.name + " shell", {{0, 0.08f}, {760, 0.03f}, {0, 0.04f}, {430, 0.05f}},
                          synth::Wave::Square, 0.25f);
        weapon.reloadLastSnd =
            synth::melody(w.name + " pump", {{0, 0.08f}, {260, 0.06f}, {0, 0.1f}, {340, 0.07f}, {180, 0.05f}},
                          synth::Wave::Square, 0.3f);
    } else {
        // The floor keeps the rests below positive. The shortest is 0.18 t less one tick, which
        // with a tick of 0.05 would turn negative under about 0.28 seconds.
        const float t = std::max(w.reloadTime, 0.4f);
        // For a reload of 2 seconds the clicks start at 0.4, 1.36 and 1.72. The first two fall
        // while the model drops the old magazine and lifts in the new one, so these fractions and
        // the ones in `lateUpdate` belong together.
        const float out = 0.2f * t, in = 0.68f * t, bolt = 0.86f * t;
        weapon.reloadSnd = synth::melody(w.name + " reload",
                                         {{0, out},
                                          {pistol ? 520.0f : 420.0f, tick},
                                          {0, in - out - tick},
                                          {pistol ? 380.0f : 300.0f, tick},
                                          {0, bolt - in - tick},
                                          {pistol ? 700.0f : 520.0f, tick}},
                                         synth::Wave::Square, 0.25f);
        weapon.reloadLastSnd = weapon.reloadSnd;
    }
    weapon.noammoSnd = synth::tone(w.name + " click",
                                   shotgun  ? 1300.0f
                                   : pistol ? 2300.0f
                                            : 1800.0f,
                                   0.04f, synth::Wave::Square, 0.3f);
    weapon.readySnd =
        synth::noiseBurst(w.name + " ready", 0.15f, 0.03f, seed + 1, 0.4f, pistol ? 800.0f : 600.0f);
}

}  // namespace

// Returns the weapons by slot number, with null where a slot has no weapon; an empty list gives an
// empty table. Slots must not be negative, since they are used as indices, and a repeated slot
// leaves the later weapon in the table. The pointers refer to components on objects in the world,
// so the caller does not own them.
std::vector<WeaponBehavior*> buildPlayerWeapons(World& world, PlayerRig& rig,
                                                const std::vector<WeaponData>& weapons) {
    std::vector<WeaponBehavior*> bySlot;
    for (const WeaponData& w : weapons) {
        const GunModel gun = modelFor(w);
        GameObject& object = rig.addWeaponSlot(w.slot, w.name);
        WeaponBehavior& weapon = object.addComponent<WeaponBehavior>();
        Animator& poses = object.addComponent<Animator>();
        // This animator on the slot object carries the sprint, a second one on the mount the
        // weapon's own states, so a gun can be sprinting and reloading at the same time.
        poses.controller = sprintPoses();

        // Two nested objects keep two movements apart: the mount holds the hip position and is
        // what the weapon gets as its mesh, while the one inside is moved by the pose script.
        GameObject& mount = world.createObject("Model", &object);
        mount.transform().setLocalPosition(gun.hip);
        Animator& animations = mount.addComponent<Animator>();
        animations.controller = weaponAnimations(w);
        GameObject& model = world.createObject("Pose", &mount);
        WeaponModelPose& pose = model.addComponent<WeaponModelPose>();
        pose.weaponAnimator = &animations;
        pose.poseAnimator = &poses;
        meshObject(world, "Body", model, gun.body);
        if (gun.magazine)
            pose.magazine = &meshObject(world, "Magazine", model, gun.magazine, gun.magazineAt);
        if (gun.pump) pose.pump = &meshObject(world, "Pump", model, gun.pump, gun.pumpAt);

        // Hung below the posed model, as the light is, so both stay at the muzzle while the gun
        // kicks or dips.
        GameObject& flash = world.createObject("MuzzleFlash", &model);
        flash.transform().setLocalPosition(gun.muzzle + Vec3(0.0f, 0.0f, 0.03f));
        flash.transform().setLocalScale(Vec3(w.projectileCount > 1 ? 0.17f : 0.12f));
        MeshRenderer& flashMesh = flash.addComponent<MeshRenderer>();
        flashMesh.mesh = flashStar();
        flashMesh.material.color = Color(1.0f, 0.62f, 0.22f, 1.0f);
        flashMesh.material.blend = BlendMode::Additive;
        flashMesh.material.unlit = true;
        GameObject& lightObject = world.createObject("MuzzleLight", &model);
        lightObject.transform().setLocalPosition(gun.muzzle);
        Light& light = lightObject.addComponent<Light>();
        light.color = Color(1.0f, 0.72f, 0.38f, 1.0f);
        light.intensity = 1.0f;
        light.range = 3.0f;

        weapon.weaponNumber = w.slot;
        weapon.weaponMesh = &mount;
        weapon.muzzleFlash = &flash;
        weapon.muzzleLightObj = &lightObject;
        weapon.damage = w.damage;
        weapon.fireRate = w.fireRate;
        weapon.semiAuto = w.semiAuto;
        weapon.projectileCount = w.projectileCount;
        weapon.bulletsPerClip = w.bulletsPerClip;
        weapon.bulletsToReload = w.bulletsToReload;
        // The gun starts with a full clip; the spare rounds are counted separately in `ammo`.
        weapon.bulletsLeft = w.bulletsPerClip;
        weapon.ammo = w.ammo;
        weapon.reloadTime = w.reloadTime;
        // The last step of a reload is a fifth shorter: 1.6 seconds where the full one takes 2.
        weapon.reloadLastTime = w.reloadTime * 0.8f;
        weapon.range = w.range;
        weapon.shotSpread = w.shotSpread;
        weapon.kickUp = w.kickUp;
        weapon.kickSide = w.kickSide;
        weapon.kickRoll = w.kickRoll;
        weapon.readyTime = w.readyTime;
        weapon.zoomFOV = w.zoomFOV;
        weapon.PistolSprintAnim = w.pistolHandling;
        weapon.fireVol = w.fireVolume;
        // Keeps shots from striking the gun in view or the player; the model's parts are put on
        // that layer further down.
        weapon.bulletMask = LayerMask::defaultRaycast().without(kViewModelLayer).without(kPlayerLayer);
        weapon.useMuzzleSmoke = false;
        weapon.useTracers = true;
        weapon.tracerDist = 3.0f;
        // Unzoomed the model sits at the hip; aiming brings its sights onto the line of sight.
        weapon.unzoomXPosition = weapon.unzoomYPosition = weapon.unzoomZPosition = 0.0f;
        // Cancels the hip offset so the line of sight lands on the camera's axis. For a long gun
        // the height is -(-0.175 + 0.075) = 0.1, and -0.175 + 0.1 + 0.075 comes to zero. A wrong
        // sight height would show here as a gun that aims high or low.
        weapon.zoomXPosition = -gun.hip.x;
        weapon.zoomYPosition = -(gun.hip.y + gun.sightHeight);
        weapon.zoomZPosition = 0.04f;

        giveSounds(weapon, w);
        // Comes after the body, magazine, pump, flash and light are attached, so the whole gun
        // ends up on the layer the shots ignore.
        onViewModelLayer(object);
        // Grows the table just as far as needed and fills gaps with null: slot 3 on an empty table
        // makes four entries. The entries may therefore arrive in any order.
        if (bySlot.size() <= size_t(w.slot)) bySlot.resize(size_t(w.slot) + 1, nullptr);
        bySlot[size_t(w.slot)] = &weapon;
    }
    return bySlot;
}

}  // namespace kw
