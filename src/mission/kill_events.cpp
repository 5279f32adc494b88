/*
 * Connects the events of enemies, NPCs and the player to the mission's counters, health bar,
 * pickup button and level ending. `installKillEvents` registers the handlers, which hold no scene
 * state: they look up the controller or `HeadScore` each time an event fires, so the same set
 * serves one scene after another. Kills, the kill target and head shots live in static counters of
 * `GameManger`, which resets them when a level is set up.
 */
#include "mission/kill_events.h"

#include "frontend/sound.h"
#include "mission/mission_controller.h"
#include "platform/enemy_ai/enemy_brain.h"
#include "platform/enemy_ai/enemy_health.h"
#include "platform/enemy_ai/enemy_hit_box.h"
#include "platform/engine/log.h"
#include "platform/kit/field_weapon.h"
#include "platform/kit/npc_body_part.h"
#include "platform/kit/npc_controller.h"
#include "platform/kit/npc_health.h"
#include "platform/kit/player_status.h"
#include "platform/physics/collider.h"
#include "platform/ui/slider.h"

namespace kw {

// ---------------------------------------------------------------- HeadScore

void HeadScore::awake() {
    // The controller's `awake` installs the handlers too; whichever component wakes first does it,
    // so their order doesn't matter.
    installKillEvents();
    Instance = this;
}

void HeadScore::start() {
    if (GameObject* badge = HeadImage.get()) badge->setActive(false);
}

void HeadScore::HeadImgActivate() {
    // Counted before the badge is looked up, so a scene without a badge image still pays for head
    // shots in the level reward.
    ++GameManger::headShot;
    if (GameObject* badge = HeadImage.get()) badge->setActive(true);
    invoke(&HeadScore::wait, "wait", kBadgeSeconds);
}

void HeadScore::wait() {
    if (GameObject* badge = HeadImage.get()) badge->setActive(false);
}

Color healthBarColor(float hitPoints) {
    // The limits are hit points, not a share of the maximum, and each belongs to the lower colour:
    // 40 is red, 40.5 and 80 are yellow, 80.5 is green. A player revived with 200 stays green
    // until 80.
    if (hitPoints <= 40.0f) return colors::red;
    if (hitPoints <= 80.0f) return colors::yellow;
    return colors::green;
}

// ---------------------------------------------------------------- the handlers

namespace {

void countHeadShot() {
    if (HeadScore* score = HeadScore::Instance.get())
        score->HeadImgActivate();
    else
        Log::errorOnce("HeadScore.missing", "a head shot with no HeadScore in the scene: not counted");
}

Slider* healthBar() {
    GameManger* gm = GameManger::instance.get();
    return gm ? gm->health_bar.get() : nullptr;
}

void onEnemyCreated(EnemyBrain& brain) {
    // Each created enemy raises the target; the flag below decides just whether a log line is
    // written.
    ++GameManger::TotalEnemyTobeKilled;
    if (brain.isCountforTotalEnemySpawner) Log::info("adding to total");
}

void onNpcStarted(NpcController&) {
    GameManger* gm = GameManger::instance.get();
    if (!gm) return;
    ++GameManger::TotalEnemyTobeKilled;
    // NPCs start after the controller has shown the counter; without this it would show a target
    // short of them until the first kill.
    gm->refreshKillCounter();
}

void onEnemyDied(EnemyHealth&) {
    // The kill must be counted before the check, which compares it with the target: with a target
    // of 5 and no spawner, the fifth death raises 4 to 5 and completes the level.
    ++GameManger::Enemy_killed;
    if (GameManger* gm = GameManger::instance.get()) gm->CheckForLevelComplete();
    if (SoundManger* sound = SoundManger::live()) sound->PlayKillSounds();
}

void onEnemyHit(EnemyHitBox& box) {
    if (box.isThisHeadCollider) countHeadShot();
}

void onNpcDying(NpcHealth&, bool& hold) {
    // `hold` is only ever set, not cleared, so a hold requested by another handler survives.
    if (GameManger* gm = GameManger::instance.get(); gm && gm->lastKill) hold = true;
}

void onNpcKilled(NpcHealth&) {
    Log::info("Enemy killed");
    ++GameManger::Enemy_killed;
}

void onNpcHeadShot(NpcBodyPart&) {
    countHeadShot();
}

void onPlayerStarted(PlayerStatus& player) {
    if (Slider* bar = healthBar()) {
        // The maximum goes first so that the bar's range already covers the full value set next.
        bar->setMaxValue(player.maximumHitPoints);
        bar->setValue(player.maximumHitPoints);
    }
}

void onPlayerDamaged(PlayerStatus& player) {
    Slider* bar = healthBar();
    if (!bar) return;
    // The bar shows rounded points but the colour uses the exact ones: 40.4 is drawn as 40 yet is
    // still yellow.
    bar->setValue(float(roundToInt(player.hitPoints)));
    bar->setFillColor(healthBarColor(player.hitPoints));
}

void onPlayerDied(PlayerStatus&) {
    if (GameManger* gm = GameManger::instance.get()) gm->LevelFailed();
}

void onPlayerEnteredTrigger(PlayerStatus& player, Collider& other) {
    GameObject& object = other.gameObject();
    // Logged before the tag test, so triggers that are not weapons appear in the log as well.
    Log::info(object.name);
    if (!object.compareTag(kUsableTag)) return;
    player.usableFieldWeapon = object.getComponent<FieldWeapon>();
    if (GameManger* gm = GameManger::instance.get())
        if (GameObject* button = gm->pickupButton.get()) button->setActive(true);
}

void onPlayerLeftTrigger(PlayerStatus& player, Collider& other) {
    // Leaving some other trigger must not take away the weapon on offer, so untagged ones are
    // ignored.
    if (!other.gameObject().compareTag(kUsableTag)) return;
    if (GameManger* gm = GameManger::instance.get())
        if (GameObject* button = gm->pickupButton.get()) button->setActive(false);
    player.usableFieldWeapon = nullptr;
}

void onPlayerPickedUpGun(PlayerStatus&) {
    if (GameManger* gm = GameManger::instance.get())
        if (GameObject* button = gm->pickupButton.get()) button->setActive(false);
}

}  // namespace

void installKillEvents() {
    // The flag outlives scenes. Without it, each scene load would add the handlers again and one
    // kill would count twice or more.
    static bool installed = false;
    if (installed) return;
    installed = true;
    EnemyBrain::created.add(onEnemyCreated);
    NpcController::afterStart.add(onNpcStarted);
    EnemyHealth::died.add(onEnemyDied);
    EnemyHitBox::hit.add(onEnemyHit);
    NpcHealth::dying.add(onNpcDying);
    NpcHealth::killed.add(onNpcKilled);
    NpcBodyPart::headShot.add(onNpcHeadShot);
    PlayerStatus::afterStart.add(onPlayerStarted);
    PlayerStatus::damaged.add(onPlayerDamaged);
    PlayerStatus::died.add(onPlayerDied);
    PlayerStatus::triggerEntered.add(onPlayerEnteredTrigger);
    PlayerStatus::triggerExited.add(onPlayerLeftTrigger);
    PlayerStatus::pickedUpGun.add(onPlayerPickedUpGun);
}

}  // namespace kw
