/*
 * Ties the mission controller, the guards, the player and the HUD together while a level runs. The
 * components react to engine callbacks: panels opening or closing switch controls and cameras, and
 * late updates copy values or place the death camera. Two global handlers, registered by
 * installCompoundLevelHooks, answer the guards' shots and the player's death. They look up the
 * mission controller or the current player at each call instead of keeping one, so they can serve
 * later scenes too.
 */
#include "content/level_behaviours.h"

#include <algorithm>

#include "mission/mission_controller.h"
#include "platform/enemy_ai/enemy_brain.h"
#include "platform/enemy_ai/enemy_weapon.h"
#include "platform/engine/clock.h"
#include "platform/engine/world.h"
#include "platform/input/control_rig.h"
#include "platform/kit/impact_effects.h"
#include "platform/kit/player_status.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/services/damage_indicator_hud.h"
#include "platform/services/local_ad_service.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

namespace kw {

void LevelStartSetting::awake() {
    if (GameManger* gm = mission.get()) gm->FirstLevelStartSetting(false);
}

// One key press does one thing: an open panel is either resumed or left alone under an ad, and
// both paths return before the test that allows pausing.
void LevelControls::update() {
    if (!world().system<ControlRig>().pressed(Control::Pause)) return;
    GameManger* gm = GameManger::instance.get();
    if (!gm) return;
    GameObject& pause = *gm->PausePanel;
    if (pause.activeSelf()) {
        // Not from under an ad that covers the screen: the level would go on where the player cannot
        // see it. The ad closes by itself or by its own skip button, and the panel is there after it.
        if (auto* ads = dynamic_cast<LocalAdService*>(AdService::Instance.get());
            ads && ads->fullScreenAd() != AdFormat::None)
            return;
        gm->Resume();
        return;
    }
    // Only a level in play pauses: not the landing, the briefing or a result panel.
    const PlayerStatus* player = PlayerStatus::player.get();
    const bool playing = gm->GamePlayPanel->activeInHierarchy() && gm->Mainplayer->activeInHierarchy() &&
                         gm->isLevelComplete && player && !player->dead();
    if (!playing) return;
    gm->Pause();
    gm->GamePlayPanel->setActive(false);  // Resume shows it again
}

// The pose is copied once, before the camera is switched on, so its first view is already right.
// Without an eye it opens where it stands; without a view camera only the controls change.
void BriefingView::onEnable() {
    if (GameObject* c = controls.get()) c->setActive(false);
    GameObject* view = viewCamera.get();
    if (!view) return;
    if (const GameObject* e = eye.get())
        view->transform().setPositionAndRotation(e->transform().position(), e->transform().rotation());
    view->setActive(true);
}

void BriefingView::onDisable() {
    if (GameObject* c = controls.get()) c->setActive(true);
    if (GameObject* view = viewCamera.get()) view->setActive(false);
}

// Works one way: closing the panel does not bring the hidden objects back, so whoever starts play
// again must show them.
void ResultPanelShown::onEnable() {
    for (const Ref<GameObject>& o : hide)
        if (GameObject* g = o.get()) g->setActive(false);
}

void FailedTotalReadout::lateUpdate() {
    GameManger* gm = GameManger::instance.get();
    if (Text* t = total.get(); t && gm) t->setNumber(gm->totalCoins);
}

void CrosshairTint::lateUpdate() {
    const Image* c = centre.get();
    if (!c) return;
    for (const Ref<Image>& arm : arms)
        if (Image* a = arm.get()) a->color = c->color;
}

void DeathCamOrbit::lateUpdate() {
    transform().rotate(Vec3(0.0f, degreesPerSecond * time().unscaledDeltaTime(), 0.0f), Space::World);
    GameObject* camera = lens.get();
    if (!camera) return;
    const Vec3 from = transform().position();
    const Vec3 wanted = transform().transformPoint(lensOffset);
    const float reach = glm::length(wanted - from);
    float distance = reach;
    RaycastHit hit;
    if (reach > 1e-4f &&
        PhysicsWorld::of(world()).linecast(from, wanted, hit, wallMask, QueryTriggers::Ignore))
        distance = std::max(hit.distance - wallClearance, 0.0f);
    // Scaling the local offset keeps the lens on its line to the body. With a reach of 4 m and a
    // wall at 2.3 m, distance is 2.0 and the offset is halved; a wall nearer than wallClearance
    // gives 0, which puts the lens at the pivot.
    camera->transform().setLocalPosition(lensOffset * (reach > 1e-4f ? distance / reach : 1.0f));
}

void LieOnGround::onEnable() {
    GameObject* figure = body.get();
    if (!figure) return;
    const Vec3 at = transform().position();
    RaycastHit hit;
    // A miss puts the figure searchDepth below the object, 3 m by default, the same as a hit at
    // the very end of the ray.
    const Vec3 ground = PhysicsWorld::of(world()).raycast(at, Vec3(0.0f, -1.0f, 0.0f), hit, searchDepth,
                                                          groundMask, QueryTriggers::Ignore)
                            ? hit.point
                            : at - Vec3(0.0f, searchDepth, 0.0f);
    figure->transform().setPosition(ground);
}

namespace {

void onGuardShot(EnemyWeapon& gun, const RaycastHit& hit) {
    GameObject* struck = hit.gameObject();
    if (!struck) return;
    PlayerStatus* player = PlayerStatus::player.get();
    GameObject& shooter = gun.transform().root().gameObject();
    if (player && struck->transform().isChildOf(player->transform())) {
        // The root is only a fallback: guards are built under a parent object, so several can
        // share a root, and the marker needs the one that fired.
        GameObject* attacker = &shooter;
        if (EnemyBrain* brain = gun.gameObject().getComponentInParent<EnemyBrain>())
            attacker = &brain->gameObject();
        if (DamageIndicatorHud* hud = DamageIndicatorHud::instance.get()) hud->showMarker(attacker);
        if (auto* receiver = struck->getComponent<DamageIndicatorReceiver>())
            receiver->receiveDamage(DamageRecord{gun.lastDamage, attacker});
        // A hit on the player ends here, so no impact burst is spawned on the body.
        return;
    }
    if (player)
        if (ImpactEffects* impacts = player->impacts.get(); impacts && hit.collider)
            impacts->spawnImpact(*hit.collider, hit.point, true, false, hit.normal);
}

void onPlayerDied(PlayerStatus& player) {
    for (EnemyBrain* brain : player.world().findObjectsOfType<EnemyBrain>()) brain->standDown();
    // The dead have no use for the play controls and the aiming cross: the death camera takes over.
    if (GameManger* gm = GameManger::instance.get()) {
        gm->GamePlayPanel->setActive(false);
        gm->crosHair->setActive(false);
        gm->hitmarker->setActive(false);
    }
}

}  // namespace

void installCompoundLevelHooks() {
    // The events are static and outlive a scene, so adding the handlers again for another level
    // would run them twice per shot.
    static bool installed = false;
    if (installed) return;
    installed = true;
    EnemyWeapon::shotHit.add(onGuardShot);
    PlayerStatus::died.add(onPlayerDied);
}

}  // namespace kw
