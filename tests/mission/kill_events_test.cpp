/*
 * Checks what hits and kills report to the mission: the static kill and head shot counters, the
 * head shot badge and the player's health bar, and after them the offer to pick up a weapon in the
 * level. Each test loads a mission, calls startPlaying() and then damages body parts or enters
 * trigger zones by direct calls, without aiming or physics. The counters are static, but the tests
 * expect them to count from zero in each newly loaded mission.
 */
#include <gtest/gtest.h>

#include "mission_scene.h"
#include "platform/kit/field_weapon.h"
#include "platform/physics/collider.h"
#include "platform/ui/graphic.h"

namespace kw {
namespace {

using test::MissionSceneOptions;
constexpr float kFrame = test::MissionWorld::kFrame;

class KillEventsTest : public ::testing::Test {
  protected:
    test::MissionWorld world;
};

// For these enemies head shots are counted by hit and not by kill: three hits on one head give 3
// head shots and 1 kill. Kit NPCs, tested next, count a head shot just for the killing hit.
TEST_F(KillEventsTest, EveryHeadHitOnAnEnemyIsAHeadShotUpToTheOneThatKills) {
    world.load();
    world.startPlaying();
    EnemyHitBox& head = world.scene().head(0);  // doubles the damage: 3 x 40 = 120
    for (int i = 0; i < 3; ++i) head.Damage(20.0f, 10.0f, axes::forward);
    EXPECT_EQ(GameManger::headShot, 3);
    EXPECT_EQ(GameManger::Enemy_killed, 1);
    world.scene().body(1).Damage(20.0f, 10.0f, axes::forward);  // a body hit is no head shot
    EXPECT_EQ(GameManger::headShot, 3);
}

// One hit of 60 kills the NPC, so each case varies a single condition of the first: distance,
// explosion, a repeated hit or who fired. The kill counts in every case, even when another NPC
// made it, while the head shot and its badge need all the conditions met.
TEST_F(KillEventsTest, AKitNpcHeadShotNeedsACloseKillThatIsNoExplosionAndCountsOnce) {
    struct Case {
        const char* what;
        float distance;
        bool explosion;
        int hits;
        int kills;
        int headShots;
        bool byPlayer = true;  ///< the player's weapon, or another NPC's
    };
    const Case cases[] = {
        {"close head kill", 5.0f, false, 1, 1, 1},
        {"head kill from 20 units", 20.0f, false, 1, 1, 0},
        {"explosion on the head", 3.0f, true, 1, 1, 0},
        {"a second head hit after the death", 5.0f, false, 2, 1, 1},
        {"close head kill by another NPC", 2.0f, false, 1, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MissionWorld w;
        MissionSceneOptions options;
        options.enemies = 1;
        options.kitNpcs = 1;
        w.load(options);
        w.startPlaying();
        NpcHealth& npc = *w.scene().npcs[0];
        NpcBodyPart& head = *npc.transform().find("Head")->gameObject().getComponent<NpcBodyPart>();
        // The hit travels along forward, so the shooter is placed c.distance behind the head on
        // the z axis. Distance is judged from this position, with 5 units close enough and 20 too
        // far.
        const Vec3 from = head.transform().position() - Vec3(0.0f, 0.0f, c.distance);
        for (int i = 0; i < c.hits; ++i)
            head.ApplyDamage(60.0f, axes::forward, from, nullptr, c.byPlayer, c.explosion);
        EXPECT_EQ(GameManger::Enemy_killed, c.kills);
        EXPECT_EQ(GameManger::headShot, c.headShots);
        EXPECT_EQ(w.scene().headScore->HeadImage->activeSelf(), c.headShots > 0);
    }
}

// The memory of a counted head shot belongs to the body part and not to the health it reports to.
// Pointing the part at a second NPC therefore adds a kill, 2 in all, while the head shots stay at
// 1.
TEST_F(KillEventsTest, AKitNpcHeadPartCountsItsHeadShotOnceThoughItsHealthTakesAnotherKill) {
    MissionSceneOptions options;
    options.enemies = 1;
    options.kitNpcs = 2;
    world.load(options);
    world.startPlaying();
    NpcHealth& first = *world.scene().npcs[0];
    NpcHealth& second = *world.scene().npcs[1];
    NpcBodyPart& head = *first.transform().find("Head")->gameObject().getComponent<NpcBodyPart>();
    const Vec3 close = head.transform().position() - Vec3(0.0f, 0.0f, 5.0f);
    head.ApplyDamage(60.0f, axes::forward, close, nullptr, true, false);
    ASSERT_EQ(GameManger::headShot, 1);
    // The part now passes its hits to a living NPC, which takes them: a second close killing head
    // hit, but this part has had its head shot.
    head.health = &second;
    head.ApplyDamage(60.0f, axes::forward, close, nullptr, true, false);
    EXPECT_TRUE(second.dead());
    EXPECT_EQ(GameManger::Enemy_killed, 2);
    EXPECT_EQ(GameManger::headShot, 1);
}

TEST_F(KillEventsTest, TheBadgeHidesTwoSecondsAfterTheFirstOfTwoQuickHeadShots) {
    world.load();
    world.startPlaying();
    HeadScore& score = *world.scene().headScore;
    GameObject& badge = *score.HeadImage;
    EXPECT_FALSE(badge.activeSelf());  // hidden when the score starts
    score.HeadImgActivate();
    world.stepSeconds(1.0f, kFrame);
    score.HeadImgActivate();
    EXPECT_TRUE(badge.activeSelf());
    // Counted from here, 1 s after the first head shot, so a result near 1 s means the badge went
    // at the 2 s mark. A wait restarted by the second head shot would give about 2 s.
    const float hidden = test::stepUntil(
        world, [&] { return !badge.activeSelf(); }, 3.0f);
    EXPECT_NEAR(hidden, 1.0f, 2 * kFrame);  // 2 s after the first, though the second was 1 s ago
    // Runs to about 3.5 s, past the end of the second wait at 3 s.
    world.stepSeconds(1.5f, kFrame);
    EXPECT_FALSE(badge.activeSelf());  // the second wait hides it again and shows nothing
    EXPECT_EQ(GameManger::headShot, 2);
}

TEST_F(KillEventsTest, TheHealthBarShowsRoundedHitPointsInTheColourOfTheRealValue) {
    MissionSceneOptions options;
    options.playerHitPoints = 150.0f;
    world.load(options);
    world.startPlaying();
    Slider& bar = *world.gm().health_bar;
    EXPECT_EQ(bar.maxValue(), 150.0f);  // set when the player starts
    EXPECT_EQ(bar.value(), 150.0f);
    struct Case {
        float hitPoints;
        float shown;
        Color colour;
    };
    // Halves round to the even number: 80.5 shows 80, 41.5 shows 42 and 40.5 shows 40. The colour
    // uses the unrounded value, green above 80 and yellow above 40, so 40.5 is yellow and 40.0 red
    // with the same number shown.
    const Case cases[] = {
        {80.5f, 80.0f, colors::green},  // above 80, though the bar shows 80
        {80.0f, 80.0f, colors::yellow}, {41.5f, 42.0f, colors::yellow}, {40.5f, 40.0f, colors::yellow},
        {40.0f, 40.0f, colors::red},    {12.0f, 12.0f, colors::red},
    };
    PlayerStatus& player = *world.scene().player;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hitPoints);
        // Damage is the difference to the wanted value, for example 150 - 80.5 = 69.5 in the first
        // case. The cases have to run downwards, or the damage would turn negative.
        player.ApplyDamage(player.hitPoints - c.hitPoints);
        EXPECT_EQ(bar.value(), c.shown);
        EXPECT_EQ(bar.fillImage()->color, c.colour);
    }
    // Takes 50 from the 12 left, and the bar stops at 0. Revive() then restores 200 hit points
    // without updating the bar.
    player.ApplyDamage(50.0f);
    world.gm().Revive();  // the bar stays as the last damage left it
    EXPECT_EQ(player.hitPoints, 200.0f);
    EXPECT_EQ(bar.value(), 0.0f);
}

TEST_F(KillEventsTest, StandingInAWeaponLyingInTheLevelOffersItsPickUp) {
    world.load();
    world.startPlaying();
    PlayerStatus& player = *world.scene().player;
    GameObject& button = *world.gm().pickupButton;
    GameObject& rifle = world.createObject("RifleOnTheGround");
    // The tag and the trigger zone mark the rifle as something to pick up; the crate below has
    // neither and must not bring up the button.
    rifle.tag = kUsableTag;
    BoxCollider& rifleZone = rifle.addComponent<BoxCollider>();
    rifleZone.isTrigger = true;
    FieldWeapon& lying = rifle.addComponent<FieldWeapon>();
    lying.weaponNumber = 5;
    GameObject& crate = world.createObject("Crate");
    BoxCollider& crateZone = crate.addComponent<BoxCollider>();

    player.onTriggerEnter(crateZone);  // not a weapon: logged only
    EXPECT_TRUE(Log::contains("Crate"));
    EXPECT_FALSE(button.activeSelf());
    player.onTriggerEnter(rifleZone);
    EXPECT_TRUE(button.activeSelf());
    EXPECT_EQ(player.usableFieldWeapon.get(), &lying);
    player.onTriggerExit(rifleZone);
    EXPECT_FALSE(button.activeSelf());
    // Walking out cleared the remembered weapon, so this call has to leave the rifle where it lies
    // and not take the last one seen.
    player.PickUpGun();  // nothing remembered any more
    EXPECT_TRUE(rifle.activeSelf());

    player.onTriggerEnter(rifleZone);
    player.PickUpGun();
    // The rifle is removed within this frame, so rifle, rifleZone and lying must not be used after
    // it.
    world.step(1, kFrame);
    EXPECT_FALSE(button.activeSelf());
    EXPECT_EQ(world.gm().inventory().currentWeapon, 5);
    EXPECT_EQ(world.find("RifleOnTheGround"), nullptr);
}

TEST_F(KillEventsTest, AWeaponThatStaysInTheLevelIsRememberedUntilThePlayerWalksOut) {
    world.load();
    world.startPlaying();
    PlayerStatus& player = *world.scene().player;
    GameObject& button = *world.gm().pickupButton;
    GameObject& rack = world.createObject("RifleRack");
    rack.tag = kUsableTag;
    BoxCollider& zone = rack.addComponent<BoxCollider>();
    zone.isTrigger = true;
    FieldWeapon& rifles = rack.addComponent<FieldWeapon>();
    rifles.weaponNumber = 5;
    rifles.removeOnUse = false;  // a rack: the rifle stays for the taking

    player.onTriggerEnter(zone);
    player.PickUpGun();
    // By the end of this frame a weapon that is removed on use would be gone, as in the test
    // before, so the reference read below really is to a rack that stayed.
    world.step(1, kFrame);
    EXPECT_FALSE(button.activeSelf());                   // taking it hides the button...
    EXPECT_EQ(player.usableFieldWeapon.get(), &rifles);  // ...but the rack is still where the player stands
    EXPECT_EQ(world.gm().inventory().currentWeapon, 5);
    player.onTriggerExit(zone);
    EXPECT_FALSE(player.usableFieldWeapon);
}

}  // namespace
}  // namespace kw
