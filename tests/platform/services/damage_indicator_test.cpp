/*
 * Checks the HUD that shows where hits came from, and the receiver that records the damage itself.
 * A test turns the fixture's view or moves a shooter, calls showMarker and reads the markers back.
 * showMarker sets angle and alpha at once; later changes of position, heading or age show after a
 * world.step. Expected times follow from the fixture's 0.5 s hold and 1 s fade, counted in 0.02 s
 * frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/services/damage_indicator_hud.h"
#include "support/test_world.h"

namespace kw {
namespace {

/// The player's view at the origin facing north (+z), and an indicator that reads it.
class DamageIndicatorTest : public ::testing::Test {
  protected:
    DamageIndicatorTest() {
        view = &world.createObject("PlayerCamera");
        hud = &world.spawn<DamageIndicatorHud>("DamageHud");
        hud->view = view;
        hud->holdTime = 0.5f;
        hud->fadeTime = 1.0f;
        world.step(1, 0.02f);
    }
    GameObject& attacker(const char* name, const Vec3& at) {
        GameObject& o = world.createObject(name);
        o.transform().setPosition(at);
        return o;
    }
    // Matches by object identity, since shooters may share a name, and returns null when no active
    // marker belongs to the sender. It needs a living sender; once the shooter is destroyed, tests
    // read markers() directly.
    const DamageIndicatorHud::Marker* markerOf(const GameObject& sender) const {
        for (const auto& m : hud->markers())
            if (m.active && m.sender.get() == &sender) return &m;
        return nullptr;
    }

    test::TestWorld world;
    GameObject* view = nullptr;
    DamageIndicatorHud* hud = nullptr;
};

TEST_F(DamageIndicatorTest, MarkerPointsTowardTheAttackerRelativeToTheView) {
    struct Case {
        float viewYaw;
        Vec3 attacker;
        float angle;
    };
    // The angle is the shooter's bearing minus the view's yaw, clockwise positive, wrapped to half
    // a turn either way. At yaw -90 with the shooter to the south, 180 - (-90) = 270 becomes -90;
    // at yaw 30 it is 180 - 30 = 150.
    const std::vector<Case> cases = {
        {0, {0, 0, 10}, 0},      {0, {10, 0, 0}, 90},   {0, {-10, 0, 0}, -90},
        {0, {5, 0, 5}, 45},      {90, {0, 0, 10}, -90}, {90, {10, 0, 0}, 0},
        {-90, {0, 0, -10}, -90}, {0, {0, 8, 10}, 0},  // height plays no part
        {30, {0, 0, -10}, 150},
    };
    for (const Case& c : cases) {
        // A marker outlives its shooter, so the one from the previous case has to be cleared here.
        hud->clearMarkers();
        view->transform().setEulerAngles({20, c.viewYaw, 0});  // looking a little down changes nothing
        GameObject& shooter = attacker("Shooter", c.attacker);
        hud->showMarker(&shooter);
        const auto* m = markerOf(shooter);
        ASSERT_NE(m, nullptr);
        EXPECT_NEAR(m->angle, c.angle, 0.01f)
            << "view " << c.viewYaw << ", attacker at " << c.attacker.x << ", " << c.attacker.z;
        EXPECT_EQ(m->alpha, 1.0f);
        world.destroy(shooter);
        world.step(1, 0.02f);
    }
    // Straight behind is the bottom of the screen either way round.
    hud->clearMarkers();
    view->transform().setEulerAngles({0, 0, 0});
    GameObject& behind = attacker("Behind", {0, 0, -10});
    hud->showMarker(&behind);
    EXPECT_NEAR(std::abs(markerOf(behind)->angle), 180.0f, 0.01f);
}

TEST_F(DamageIndicatorTest, MarkerTurnsWithThePlayerAndFollowsAMovingAttacker) {
    GameObject& shooter = attacker("Shooter", {0, 0, 10});
    hud->showMarker(&shooter);
    view->transform().setEulerAngles({0, 90, 0});  // the player turns right: the shot came from the left
    world.step(1, 0.02f);
    EXPECT_NEAR(markerOf(shooter)->angle, -90.0f, 0.01f);
    shooter.transform().setPosition({10, 0, 0});  // now straight ahead of the turned player
    world.step(1, 0.02f);
    EXPECT_NEAR(markerOf(shooter)->angle, 0.0f, 0.01f);
    // A destroyed attacker leaves the marker pointing where it last stood.
    world.destroy(shooter);
    world.step(1, 0.02f);
    // Turning the view after the shooter is gone tells a kept position from a kept angle: the last
    // place, (10, 0, 0), is at bearing 90, while the angle before this turn was 0.
    view->transform().setEulerAngles({0, 0, 0});
    world.step(1, 0.02f);
    ASSERT_EQ(hud->activeMarkers(), 1);
    EXPECT_NEAR(hud->markers()[0].angle, 90.0f, 0.01f);
}

TEST_F(DamageIndicatorTest, MarkerHoldsThenFadesOnGameTimeAndAFreshHitRestartsIt) {
    GameObject& shooter = attacker("Shooter", {0, 0, 10});
    hud->showMarker(&shooter);
    world.step(20, 0.02f);  // 0.4 s
    EXPECT_EQ(markerOf(shooter)->alpha, 1.0f);
    // 50 frames in all: 0.5 s of hold, then 0.5 s of the 1 s fade. One frame moves alpha by 0.02,
    // so the tolerance allows for a frame either way.
    world.step(30, 0.02f);  // 1.0 s: half way through the fade
    EXPECT_NEAR(markerOf(shooter)->alpha, 0.5f, 0.03f);
    hud->showMarker(&shooter);  // hit again: one marker, fresh
    EXPECT_EQ(hud->activeMarkers(), 1);
    EXPECT_EQ(markerOf(shooter)->alpha, 1.0f);
    world.clock().setTimeScale(0.0f);  // paused: it waits
    world.step(200, 0.02f);
    EXPECT_EQ(markerOf(shooter)->alpha, 1.0f);
    world.clock().setTimeScale(1.0f);
    // One frame more than the 75 that hold and fade take, which leaves room for rounding.
    world.step(76, 0.02f);  // 1.52 s after the fresh hit
    EXPECT_EQ(markerOf(shooter), nullptr);
    EXPECT_EQ(hud->activeMarkers(), 0);
}

TEST_F(DamageIndicatorTest, AttackersGetTheirOwnMarkersAndTheOldestMakesWayWhenAllAreTaken) {
    std::vector<GameObject*> shooters;
    for (int i = 0; i < DamageIndicatorHud::kMaxMarkers + 1; ++i) {
        shooters.push_back(&attacker("Shooter", {float(i), 0, 10}));
        hud->showMarker(shooters.back());
        // A frame between hits gives each marker a different age, which makes the first one
        // clearly the oldest.
        world.step(1, 0.02f);
    }
    EXPECT_EQ(hud->activeMarkers(), DamageIndicatorHud::kMaxMarkers);
    EXPECT_EQ(markerOf(*shooters.front()), nullptr) << "the oldest gave its place";
    for (size_t i = 1; i < shooters.size(); ++i) EXPECT_NE(markerOf(*shooters[i]), nullptr) << i;
    hud->showMarker(nullptr);  // reported, nothing shown
    EXPECT_EQ(hud->activeMarkers(), DamageIndicatorHud::kMaxMarkers);
    EXPECT_TRUE(Log::contains("without an attacker"));
}

TEST_F(DamageIndicatorTest, HiddenHudAgesItsMarkersAndIsFoundEvenWhileHidden) {
    GameObject& shooter = attacker("Shooter", {0, 0, 10});
    hud->gameObject().setActive(false);
    EXPECT_EQ(DamageIndicatorHud::find(world), hud);
    hud->showMarker(&shooter);  // a hit while the HUD is hidden still counts
    // 2 s, longer than the 1.5 s a marker lasts. No frame runs between showing the HUD again and
    // the count, so the marker must be gone without one.
    world.step(100, 0.02f);
    hud->gameObject().setActive(true);
    EXPECT_EQ(hud->activeMarkers(), 0) << "shown again, no stale marker flashes up";
}

TEST(DamageIndicatorReceiverTest, KeepsTheRecordsItIsHanded) {
    test::TestWorld world;
    auto& receiver = world.spawn<DamageIndicatorReceiver>("PlayerBody");
    GameObject& npc = world.createObject("Npc");
    world.step(10, 0.02f);
    receiver.receiveDamage({10.0f, &npc});
    receiver.receiveDamage({12.5f, &npc});
    EXPECT_EQ(receiver.hits, 2);
    EXPECT_FLOAT_EQ(receiver.totalAmount, 22.5f);
    EXPECT_FLOAT_EQ(receiver.last.amount, 12.5f);
    EXPECT_EQ(receiver.last.sender.get(), &npc);
    EXPECT_NEAR(receiver.lastTime, 0.2f, 1e-4f);
    // Adding NaN would turn totalAmount into NaN for good, so the total has to stay at 22.5.
    receiver.receiveDamage({std::nanf(""), nullptr});  // bad data: counted, as nothing
    EXPECT_EQ(receiver.hits, 3);
    EXPECT_FLOAT_EQ(receiver.totalAmount, 22.5f);
    EXPECT_TRUE(Log::contains("finite amount"));
}

}  // namespace
}  // namespace kw
