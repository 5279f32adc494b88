/*
 * Plays the compound level from code, through the same controls and buttons a player has. The
 * constructor loads the scene; after that, time moves only through frame(), on which the longer
 * waits and the guard hunt are built. Input given between two frames takes effect in the next one.
 * The hunt combines the other helpers: it lists the living guards, picks one by sight and
 * distance, turns toward its head, and then walks, reloads or fires.
 */
#include "compound_play.h"

#include <algorithm>
#include <cmath>

#include "content/test_scenes.h"
#include "platform/engine/world.h"
#include "platform/kit/camera_rig.h"
#include "platform/kit/held_weapon.h"
#include "platform/kit/look_control.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/ui_system.h"

namespace kw::test {

// The settings callback runs before the scene loads, so the level starts with its changes in
// place. Without the first frame, a caller sees the scene as loaded and not yet stepped.
CompoundPlay::CompoundPlay(uint64_t seed, const std::function<void(SettingsStore&)>& before, bool firstFrame)
    : world(seed), rig(world.system<ControlRig>()) {
    if (before) before(world.settings());
    world.setSceneList(gameScenes());
    world.loadSceneNow(kLevelScene);
    if (firstFrame) frame();
}

CompoundPlay::~CompoundPlay() {
    rig.releaseAll();
}

// The controls begin their frame before the world steps, so the step reads this frame's input.
void CompoundPlay::frame(float dt) {
    rig.beginFrame();
    world.step(dt);
}

void CompoundPlay::seconds(float s) {
    // The small margin absorbs rounding in the summed steps, which could otherwise add a frame.
    for (float t = 0.0f; t < s - 1e-5f; t += kDt) frame();
}

bool CompoundPlay::tap(const std::string& name) {
    return world.system<UiSystem>().tap(name);
}

void CompoundPlay::startMission() {
    tap("SkipLanding");
    frames(2);
    tap("StartMission");
    frames(2);
}

std::vector<EnemyHealth*> CompoundPlay::livingGuards() const {
    std::vector<EnemyHealth*> out;
    for (EnemyHealth* h : world.findObjectsOfType<EnemyHealth>())
        if (!h->dead()) out.push_back(h);
    return out;
}

// Turns by at most maxDegrees per axis and returns the error from before the turn. With 30 degrees
// of yaw to go, a limit of 10 and a sensitivity of 2, it adds a look of 5 and returns at least 30.
float CompoundPlay::aimAt(const Vec3& point, float maxDegrees) {
    // Against where the gun really points, kick and climb included, as a player walks the shots onto
    // the target by their impacts.
    const Transform& eye = player().cameraRig->transform();
    const Vec3 to = point - eye.position();
    const HeldWeapon* gun = player().currentWeapon();
    const Vec3 ahead = gun ? gun->weaponLookDirection : eye.forward();
    const float yaw = std::atan2(to.x, to.z) * kRad2Deg;
    const float pitch = std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * kRad2Deg;
    const float aheadYaw = std::atan2(ahead.x, ahead.z) * kRad2Deg;
    const float aheadPitch = std::atan2(ahead.y, std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z)) * kRad2Deg;
    // Takes the short way round: from 170 to -170 degrees is a turn of 20, not of -340.
    const float dYaw = deltaAngle(aheadYaw, yaw);
    const float dPitch = pitch - aheadPitch;
    const float sensitivity = player().look->sensitivityAmt;
    // Dividing by the sensitivity cancels its effect on the look input; the fallback to 1 avoids a
    // division by zero.
    const float factor = sensitivity > 0.0f ? sensitivity : 1.0f;
    rig.addLook(Vec2(clamp(dYaw, -maxDegrees, maxDegrees), clamp(dPitch, -maxDegrees, maxDegrees)) / factor);
    return std::sqrt(dYaw * dYaw + dPitch * dPitch);
}

namespace {
// The guard must have a child called Head, as the result of the search is used unchecked.
Vec3 headOf(const EnemyHealth& guard) {
    return guard.transform().find("Head")->position();
}
}  // namespace

// A guard is in view when nothing lies between eye and head, or when the first thing hit belongs
// to the guard itself. Triggers don't block the view.
bool CompoundPlay::inView(const EnemyHealth& guard) {
    const Vec3 eye = player().cameraRig->transform().position();
    RaycastHit hit;
    const Vec3 head = headOf(guard);
    if (!PhysicsWorld::of(world).linecast(eye, head, hit, player().rayMask, QueryTriggers::Ignore))
        return true;
    return hit.transform() && hit.transform()->isChildOf(guard.transform());
}

// Returns false at once if the player dies, and true as soon as `stop` holds or no guard is left.
// When time runs out, the goal is checked once more, since the last frame may have reached it.
bool CompoundPlay::huntGuards(float limit, const std::function<bool()>& stop) {
    for (float t = 0.0f; t < limit; t += kDt) {
        if (player().dead()) return false;
        if (stop && stop()) return true;
        std::vector<EnemyHealth*> guards = livingGuards();
        if (guards.empty()) return true;
        const Vec3 me = player().transform().position();
        // Guards in view come first, nearer ones first within each group: one seen at 30 m goes
        // before one hidden at 5 m.
        std::sort(guards.begin(), guards.end(), [&](EnemyHealth* a, EnemyHealth* b) {
            const bool va = inView(*a), vb = inView(*b);
            if (va != vb) return va;
            return glm::length(a->transform().position() - me) < glm::length(b->transform().position() - me);
        });
        EnemyHealth& target = *guards.front();
        const bool visible = inView(target);
        const float off = aimAt(headOf(target) - Vec3(0.0f, 0.04f, 0.0f));
        // The aim already follows the target, so walking straight ahead leads toward a hidden
        // guard. Once the guard is in view, the player stands still to shoot.
        rig.setMove(InputSource::Script, visible ? Vec2(0.0f) : Vec2(0.0f, 1.0f));
        const HeldWeapon* gun = player().currentWeapon();
        // An empty magazine is dealt with before firing, and only if there is reserve ammunition
        // to load.
        if (gun && gun->bulletsLeft == 0 && gun->ammo > 0)
            rig.tap(Control::Reload, InputSource::Script);
        else if (visible && off < 0.25f)
            rig.tap(Control::Fire, InputSource::Script);
        frame();
    }
    return stop ? stop() : livingGuards().empty();
}

}  // namespace kw::test
