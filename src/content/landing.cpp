/*
 * Stages the parachute landing that leads into play. buildLanding creates the animator, diver,
 * canopies, camera and overlay under one root and registers the parts with the controller. From
 * then on the animator's progress is the single clock: LandingFlight::lateUpdate reads it, gets
 * the diver's place from diverPosition and derives the canopy's shape and the camera's pose from
 * the same value. Poses are computed afresh from progress, not accumulated, so a jump in progress
 * still gives the right pose.
 */
#include "content/landing.h"

#include <memory>

#include "content/level_ui.h"
#include "mission/cut_scenes.h"
#include "mission/gameplay_start.h"
#include "mission/mission_controller.h"
#include "platform/animation/animator.h"
#include "platform/engine/world.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace kw {

namespace {

// Smoothstep: flat at both ends, so moves start and stop without a jerk. The clamp lets callers
// pass progress from outside their own phase, such as a negative value before the camera turns
// home, and get exactly 0 or 1.
float smooth(float t) {
    t = clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

// Over six seconds these fall at 5.04 s and 3.72 s, so the camera leaves its orbit while the diver
// is still in the air. Both enter divisors: kTouchdown must stay above the 0.08 of free fall, and
// kCameraHome between 0 and 1.
constexpr float kTouchdown = 0.84f;   ///< landing progress at which the diver's feet reach the ground
constexpr float kCameraHome = 0.62f;  ///< progress at which the camera starts for the player's eyes

/// A canopy above the diver in two colours, with its lines.
GameObject& parachute(World& world, const char* name, GameObject& diver, Color main, Color stripe) {
    GameObject& root = world.createObject(name, &diver);
    root.transform().setLocalPosition(Vec3(0.0f, 4.6f, 0.0f));
    auto canopy = std::make_shared<Mesh>();
    canopy->add(PrimitiveShape::Sphere, Vec3(0.0f), {5.2f, 1.3f, 2.6f}, main)
        .add(PrimitiveShape::Sphere, {0.0f, 0.05f, 0.0f}, {1.8f, 1.33f, 2.62f}, stripe)
        .add(PrimitiveShape::Box, {-1.2f, -1.6f, 0.0f}, {0.02f, 3.2f, 0.02f}, Color(0.9f), euler(0, 0, -35))
        .add(PrimitiveShape::Box, {1.2f, -1.6f, 0.0f}, {0.02f, 3.2f, 0.02f}, Color(0.9f), euler(0, 0, 35))
        .add(PrimitiveShape::Box, {-0.6f, -1.7f, 0.6f}, {0.02f, 3.2f, 0.02f}, Color(0.9f), euler(15, 0, -18))
        .add(PrimitiveShape::Box, {0.6f, -1.7f, -0.6f}, {0.02f, 3.2f, 0.02f}, Color(0.9f), euler(-15, 0, 18));
    root.addComponent<MeshRenderer>().mesh = canopy;
    root.setActive(false);
    return root;
}

std::shared_ptr<const AnimatorController> landingAnimation() {
    static const std::shared_ptr<const AnimatorController> controller = [] {
        auto c = std::make_shared<AnimatorController>("Landing");
        c->addState("Landing", kLandingSeconds);
        c->addState("Landed", 1.0f, true);
        c->addExit("Landing", "Landed");
        // The same 0.08 ends the free fall in diverPosition; changing one alone would open the
        // canopy out of step with the glide.
        c->addEvent("Landing", 0.08f, "ActivateParachute");
        c->addEvent("Landing", 1.0f, "StartGamePlay");
        c->addEvent("Landing", 1.0f, "Deactivate_CutScene_setup");
        return c;
    }();
    return controller;
}

}  // namespace

std::shared_ptr<const Mesh> commandoMesh() {
    static const std::shared_ptr<const Mesh> mesh = [] {
        const Color fatigues{0.42f, 0.4f, 0.3f, 1.0f}, vest{0.27f, 0.29f, 0.22f, 1.0f};
        const Color skin{0.68f, 0.52f, 0.4f, 1.0f}, helmet{0.3f, 0.32f, 0.24f, 1.0f};
        const Color boots{0.12f, 0.1f, 0.08f, 1.0f};
        auto m = std::make_shared<Mesh>();
        m->add(PrimitiveShape::Box, {-0.11f, 0.44f, 0.0f}, {0.16f, 0.8f, 0.2f}, fatigues)
            .add(PrimitiveShape::Box, {0.11f, 0.44f, 0.0f}, {0.16f, 0.8f, 0.2f}, fatigues)
            .add(PrimitiveShape::Box, {-0.11f, 0.05f, 0.04f}, {0.17f, 0.1f, 0.28f}, boots)
            .add(PrimitiveShape::Box, {0.11f, 0.05f, 0.04f}, {0.17f, 0.1f, 0.28f}, boots)
            .add(PrimitiveShape::Box, {0.0f, 1.16f, 0.0f}, {0.46f, 0.58f, 0.27f}, fatigues)
            .add(PrimitiveShape::Box, {0.0f, 1.2f, 0.02f}, {0.5f, 0.4f, 0.31f}, vest)
            .add(PrimitiveShape::Box, {0.0f, 1.18f, -0.22f}, {0.36f, 0.46f, 0.18f}, vest)
            .add(PrimitiveShape::Sphere, {0.0f, 1.62f, 0.0f}, {0.23f, 0.26f, 0.24f}, skin)
            .add(PrimitiveShape::Sphere, {0.0f, 1.7f, -0.01f}, {0.29f, 0.2f, 0.31f}, helmet)
            .add(PrimitiveShape::Box, {-0.3f, 1.3f, 0.0f}, {0.11f, 0.5f, 0.12f}, fatigues, euler(0, 0, -30))
            .add(PrimitiveShape::Box, {0.3f, 1.3f, 0.0f}, {0.11f, 0.5f, 0.12f}, fatigues, euler(0, 0, 30));
        return m;
    }();
    return mesh;
}

Vec3 LandingFlight::diverPosition(float t) const {
    const Quat facing = euler(0.0f, heading, 0.0f);
    // A free fall for the first moments, then the long glide under the canopy, drifting in from behind.
    const float free = t / 0.08f;
    // Both branches give 0.3 at t = 0.08, so the fall has no jump there: with a 70 m drop the
    // diver is at 64.75 m at t = 0.04, at 49 m when the glide begins, and at 0 from kTouchdown on.
    // The drift below ends at the same moment.
    const float fall =
        t < 0.08f ? 0.3f * free * free : 0.3f + 0.7f * smooth((t - 0.08f) / (kTouchdown - 0.08f));
    const float height = dropHeight * (1.0f - clamp01(fall));
    const Vec3 drift = facing * Vec3(6.0f, 0.0f, -28.0f) * (1.0f - smooth(t / kTouchdown));
    return touchdown + drift + Vec3(0.0f, t >= kTouchdown ? 0.0f : height, 0.0f);
}

// A missing or uninitialized animator leaves all poses alone. Any state other than "Landing"
// counts as t = 1, so after the exit to "Landed" the diver and camera hold the final pose instead
// of following that state's own time.
void LandingFlight::lateUpdate() {
    const Animator* a = landing.get();
    if (!a || !a->isInitialized()) return;
    const AnimatorStateInfo state = a->currentStateInfo();
    const float t = state.isName("Landing") ? clamp01(state.normalizedTime) : 1.0f;
    const Vec3 at = diverPosition(t);
    if (GameObject* d = diver.get()) {
        d->transform().setPosition(at);
        d->transform().setRotation(euler(0.0f, heading + 20.0f * (1.0f - t), 0.0f));
        // The camera ends where the diver's head is: the figure goes before it gets there.
        if (Transform* body = d->transform().find("Figure")) body->gameObject().setActive(t < 0.9f);
        // The canopy collapses once the feet are down.
        for (Transform* child : d->transform().children()) {
            // rfind from position 0 can match only at the start, which makes this a prefix test:
            // both canopies pass and "Figure" is skipped. A canopy under another name would never
            // collapse.
            if (child->gameObject().name.rfind("Parachute", 0) != 0) continue;
            // Runs from 1 at t = 0.84 through 0.5 at 0.88 to 0 at 0.92. The floors below stop the
            // height scale at 0.05 and the canopy's height at 0.46 m.
            const float squash = 1.0f - smooth((t - kTouchdown) / 0.08f);
            child->setLocalScale(Vec3(1.0f, std::max(squash, 0.05f), 1.0f));
            child->setLocalPosition(Vec3(0.0f, 4.6f * std::max(squash, 0.1f), -1.5f * (1.0f - squash)));
        }
    }
    GameObject* cam = lens.get();
    if (!cam) return;
    // Round the diver on the way down, looking at them...
    const float orbit = heading + 150.0f - 190.0f * smooth(t / kCameraHome);
    const Vec3 centre = at + Vec3(0.0f, 2.2f, 0.0f);
    // The orbit swings from 150 degrees to -40 relative to the heading, done by kCameraHome. The
    // camera keeps 9 m away horizontally while its height above the centre sinks from 6.5 m toward
    // 2.5 m.
    const Vec3 around = centre + euler(0.0f, orbit, 0.0f) * Vec3(0.0f, 2.5f + 4.0f * (1.0f - t), -9.0f);
    const Quat lookingAt = lookRotation(normalizedOrZero(centre - around));
    // ...then down to the player's eyes, facing the way play begins.
    const float home = smooth((t - kCameraHome) / (1.0f - kCameraHome));
    const Vec3 eye = touchdown + Vec3(0.0f, eyeHeight, 0.0f);
    // home is 0 until kCameraHome, 0.5 at t = 0.81 and 1 at the end, so the last pose is exactly
    // the eye point and heading.
    cam->transform().setPositionAndRotation(lerp(around, eye, home),
                                            slerp(lookingAt, euler(0.0f, heading, 0.0f), home));
}

GameObject& buildLanding(World& world, GameManger& gm, const Vec3& touchdown, float heading,
                         const std::string& title) {
    GameObject& root = world.createObject("LandingCutScene");
    Animator& animator = root.addComponent<Animator>();
    animator.controller = landingAnimation();
    root.addComponent<AnimationEvent>();
    CutSceneManger& hooks = root.addComponent<CutSceneManger>();
    hooks.cutsceneGO = &root;

    GameObject& lens = world.createObject("LandingCamera", &root);
    Camera& camera = lens.addComponent<Camera>();
    camera.fieldOfView = 62.0f;
    camera.depth = 5.0f;
    camera.nearClip = 0.05f;

    GameObject& diver = world.createObject("Parachutist", &root);
    // lateUpdate finds this child by the name "Figure" to hide it near the end; renaming it here
    // alone would leave the body in the camera's way.
    GameObject& figure = world.createObject("Figure", &diver);
    figure.addComponent<MeshRenderer>().mesh = commandoMesh();
    GameObject& striped =
        parachute(world, "ParachuteStriped", diver, {0.85f, 0.2f, 0.16f, 1.0f}, {0.95f, 0.93f, 0.88f, 1.0f});
    GameObject& olive =
        parachute(world, "ParachuteOlive", diver, {0.36f, 0.4f, 0.26f, 1.0f}, {0.52f, 0.5f, 0.34f, 1.0f});

    LandingFlight& flight = root.addComponent<LandingFlight>();
    flight.landing = &animator;
    flight.diver = &diver;
    flight.lens = &lens;
    flight.touchdown = touchdown;
    flight.heading = heading;

    // The cut-scene pieces the gameplay start and the skip button show and hide: the landing itself
    // (hiding it stops its events), the later levels' parachute, the early levels' one, the diver.
    gm.cutSceneSetup.assign(11, nullptr);
    // The slot numbers are the contract with the controller; slots 1 to 7 stay null here.
    gm.cutSceneSetup[0] = &root;
    gm.cutSceneSetup[8] = &striped;
    gm.cutSceneSetup[9] = &olive;
    gm.cutSceneSetup[10] = &diver;

    using namespace level_ui;
    GameObject& canvasObject = canvas(world, "CutSceneCanvas", 15);
    canvasObject.transform().setParent(&root.transform(), false);
    plate(world, "LetterboxTop", canvasObject, {0.5f, 1.0f}, {4000, 90}, {0, -45}, Color(0, 0, 0, 1));
    plate(world, "LetterboxBottom", canvasObject, {0.5f, 0.0f}, {4000, 90}, {0, 45}, Color(0, 0, 0, 1));
    label(world, "LandingTitle", canvasObject, {0.0f, 1.0f}, {700, 50}, {380, -45}, title, 30, kGold, true)
        .alignment = Text::Alignment::MiddleLeft;
    // The click handler holds gm by reference, so the controller must outlive this button.
    Button& skip = textButton(
        world, "SkipLanding", canvasObject, {1.0f, 0.0f}, {170, 56}, {-110, 45}, "SKIP",
        Color(0.15f, 0.16f, 0.18f, 0.9f), [&gm] { gm.SkipLanding(); }, 26);
    gm.skipLanding_btn = &skip.gameObject();
    return root;
}

}  // namespace kw
