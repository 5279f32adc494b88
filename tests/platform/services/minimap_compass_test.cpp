#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/services/minimap_compass.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "support/test_world.h"

namespace kw {
namespace {

using BlipKind = MinimapCompass::BlipKind;

/// The navigation HUD as a scene builds it: one root under a canvas holding the map and the strip,
/// following a player who stands at the origin facing north.
class MinimapCompassTest : public ::testing::Test {
  protected:
    MinimapCompassTest() {
        player = &world.createObject("Player");
        GameObject& canvas = world.createObject("Canvas");
        canvas.addComponent<RectTransform>();
        canvas.addComponent<Canvas>();
        root = &world.createObject("navigationHud", &canvas);
        root->addComponent<RectTransform>().setAnchor({1, 1}, {220, 260}, {-120, -140});
        hud = &root->addComponent<MinimapCompass>();
        hud->player = player;
        hud->range = 20.0f;
        GameObject& map = world.createObject("Minimap", root);
        map.addComponent<RectTransform>().setAnchor({0.5f, 0}, {200, 200}, {0, 100});
        map.addComponent<MinimapView>();
        GameObject& strip = world.createObject("Compass", root);
        strip.addComponent<RectTransform>().setAnchor({0.5f, 1}, {220, 30}, {0, -15});
        strip.addComponent<CompassStrip>();
    }
    GameObject& character(const Vec3& at, GameObject* parent = nullptr, int layer = 13) {
        GameObject& o = world.createObject("Character", parent);
        o.setLayer(layer);
        o.transform().setPosition(at);
        return o;
    }
    std::vector<MinimapCompass::Blip> blipsOf(BlipKind kind) const {
        std::vector<MinimapCompass::Blip> out;
        for (const auto& b : hud->blips())
            if (b.kind == kind) out.push_back(b);
        return out;
    }
    void settle() { world.step(20, 0.02f); }  // past a rescan

    test::TestWorld world;
    GameObject* player = nullptr;
    GameObject* root = nullptr;
    MinimapCompass* hud = nullptr;
};

TEST_F(MinimapCompassTest, CharactersSitOnTheMapAroundThePlayerAndTurnWithThem) {
    struct Case {
        Vec3 playerAt;
        float yaw;
        Vec3 character;
        Vec2 onMap;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0}, 0, {0, 0, 10}, {0, 0.5f}},       // ahead: up the map
        {{0, 0, 0}, 0, {10, 3, 0}, {0.5f, 0}},       // east: to the right; height plays no part
        {{0, 0, 0}, 90, {0, 0, 10}, {-0.5f, 0}},     // facing east, north is on the left
        {{0, 0, 0}, 180, {0, 0, 10}, {0, -0.5f}},    // facing south, north is behind
        {{5, 0, 5}, -90, {5, 0, -5}, {-0.5f, 0}},    // facing west from (5, 5), south is on the left
        {{0, 0, 0}, 45, {10, 0, 10}, {0, 0.7071f}},  // straight ahead along the diagonal
    };
    GameObject& enemy = character({0, 0, 0});
    for (const Case& c : cases) {
        player->transform().setPosition(c.playerAt);
        player->transform().setEulerAngles({15, c.yaw, 0});  // looking down a little changes nothing
        enemy.transform().setPosition(c.character);
        settle();
        const auto enemies = blipsOf(BlipKind::Enemy);
        ASSERT_EQ(enemies.size(), 1u) << "yaw " << c.yaw;
        EXPECT_NEAR(enemies[0].position.x, c.onMap.x, 1e-3f) << "yaw " << c.yaw;
        EXPECT_NEAR(enemies[0].position.y, c.onMap.y, 1e-3f) << "yaw " << c.yaw;
        EXPECT_NEAR(hud->heading(), std::fmod(c.yaw + 360.0f, 360.0f), 1e-3f);
    }
    // North-up instead: the map stands still and the player's arrow turns.
    hud->rotateWithPlayer = false;
    player->transform().setPosition({0, 0, 0});
    player->transform().setEulerAngles({0, 90, 0});
    enemy.transform().setPosition({0, 0, 10});
    settle();
    EXPECT_NEAR(hud->blips()[0].position.y, 0.5f, 1e-3f);
    EXPECT_NEAR(hud->playerArrowAngle(), 90.0f, 1e-3f);
    EXPECT_NEAR(hud->north().y, 1.0f, 1e-6f);
}

TEST_F(MinimapCompassTest, OnlyWholeCharactersInRangeAreShown) {
    GameObject& enemy = character({0, 0, 5});
    character({0, 1, 0}, &enemy);  // its head hit box: same layer, no second dot
    GameObject& ally = character({-5, 0, 0});
    ally.tag = "Ally";
    character({0, 0, 19});             // just inside the range
    character({0, 0, 21});             // beyond it
    character({3, 0, 3}, nullptr, 0);  // a crate: not a character
    GameObject& hidden = character({4, 0, 0});
    hidden.setActive(false);
    GameObject& dead = character({-4, 0, 0});
    dead.name = "Dead";
    hud->showCharacter = [](const GameObject& o) { return o.name != "Dead"; };
    settle();
    EXPECT_EQ(blipsOf(BlipKind::Enemy).size(), 2u);
    ASSERT_EQ(blipsOf(BlipKind::Ally).size(), 1u);
    EXPECT_NEAR(blipsOf(BlipKind::Ally)[0].distance, 5.0f, 1e-3f);

    // Characters that come and go are picked up by the next look round.
    world.destroy(enemy);
    character({0, 0, -3});
    settle();
    ASSERT_EQ(blipsOf(BlipKind::Enemy).size(), 2u);
    EXPECT_NEAR(blipsOf(BlipKind::Enemy)[1].position.y, -0.15f, 1e-3f);
}

TEST_F(MinimapCompassTest, FarObjectivesStayOnTheRimInTheirDirection) {
    GameObject& nearby = world.createObject("Papers");
    nearby.transform().setPosition({0, 0, 10});
    GameObject& far = world.createObject("Extraction");
    far.transform().setPosition({300, 0, 0});
    hud->addObjective(nearby);
    hud->addObjective(far);
    hud->addObjective(far);  // once is enough
    settle();
    auto objectives = blipsOf(BlipKind::Objective);
    ASSERT_EQ(objectives.size(), 2u);
    EXPECT_FALSE(objectives[0].onRim);
    EXPECT_NEAR(objectives[0].position.y, 0.5f, 1e-3f);
    EXPECT_TRUE(objectives[1].onRim);
    EXPECT_NEAR(objectives[1].position.x, 1.0f, 1e-3f);
    EXPECT_NEAR(objectives[1].distance, 300.0f, 0.01f);
    // On the strip: ahead in the middle, the far one (east, 90 degrees off) at the right edge.
    ASSERT_EQ(hud->compassObjectives().size(), 2u);
    EXPECT_NEAR(hud->compassObjectives()[0], 0.0f, 1e-3f);
    EXPECT_NEAR(hud->compassObjectives()[1], 1.0f, 1e-3f);

    hud->removeObjective(nearby);
    world.destroy(far);
    settle();
    EXPECT_TRUE(blipsOf(BlipKind::Objective).empty());
    EXPECT_EQ(hud->objectiveCount(), 0u);
}

TEST_F(MinimapCompassTest, CompassStripShowsTheCardinalPointsAroundTheHeading) {
    struct Case {
        float yaw;
        std::string heading;
        std::vector<std::pair<std::string, float>> labels;  // label and its place on the strip
    };
    const std::vector<Case> cases = {
        {0, "0", {{"W", -1.0f}, {"NW", -0.5f}, {"N", 0.0f}, {"NE", 0.5f}, {"E", 1.0f}}},
        {90, "90", {{"N", -1.0f}, {"NE", -0.5f}, {"E", 0.0f}, {"SE", 0.5f}, {"S", 1.0f}}},
        {350, "350", {{"W", -0.8889f}, {"NW", -0.3889f}, {"N", 0.1111f}, {"NE", 0.6111f}}},
        {-100, "260", {{"S", -0.8889f}, {"SW", -0.3889f}, {"W", 0.1111f}, {"NW", 0.6111f}}},
        {44.6f, "45", {{"NW", -0.9956f}, {"N", -0.4956f}, {"NE", 0.0044f}, {"E", 0.5044f}}},
    };
    for (const Case& c : cases) {
        player->transform().setEulerAngles({0, c.yaw, 0});
        settle();
        EXPECT_EQ(hud->headingLabel(), c.heading);
        std::vector<std::pair<std::string, float>> labels;
        float previous = -2.0f;
        for (const auto& m : hud->compassMarks()) {
            EXPECT_GT(m.offset, previous) << "left to right";
            previous = m.offset;
            EXPECT_EQ(m.major, m.bearing % 90 == 0);
            if (m.label) labels.emplace_back(m.label, m.offset);
        }
        ASSERT_EQ(labels.size(), c.labels.size()) << "heading " << c.heading;
        for (size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(labels[i].first, c.labels[i].first) << "heading " << c.heading;
            EXPECT_NEAR(labels[i].second, c.labels[i].second, 1e-3f) << labels[i].first;
        }
    }
}

TEST_F(MinimapCompassTest, ShownAndHiddenAsOneObjectAndFreshWhenShownAgain) {
    settle();
    UiSystem& ui = world.system<UiSystem>();
    auto drawn = [&] {
        std::vector<UiSystem::DrawItem> items;
        ui.collectDrawList(items);
        int map = 0, strip = 0;
        for (const auto& item : items) {
            map += dynamic_cast<const MinimapView*>(item.graphic) != nullptr;
            strip += dynamic_cast<const CompassStrip*>(item.graphic) != nullptr;
        }
        return std::pair{map, strip};
    };
    EXPECT_EQ(drawn(), (std::pair{1, 1}));
    root->setActive(false);
    EXPECT_EQ(drawn(), (std::pair{0, 0}));
    // Meanwhile the player turns round and an enemy turns up behind them.
    player->transform().setEulerAngles({0, 180, 0});
    character({0, 0, 10});
    world.step(5, 0.02f);
    root->setActive(true);
    EXPECT_EQ(drawn(), (std::pair{1, 1}));
    ASSERT_EQ(hud->blips().size(), 1u) << "picked up the moment it is shown";
    EXPECT_NEAR(hud->blips()[0].position.y, -0.5f, 1e-3f);
    EXPECT_EQ(hud->headingLabel(), "180");
    // Neither graphic takes touches meant for the game.
    EXPECT_FALSE(
        ui.isPointerOverInterface(hud->gameObject().getComponent<RectTransform>()->screenRect().center()));
}

TEST_F(MinimapCompassTest, ABadRangeIsReportedOnceAndTheMapStillWorks) {
    hud->range = std::nanf("");
    character({0, 0, 0.5f});
    settle();
    ASSERT_EQ(hud->blips().size(), 1u);
    EXPECT_NEAR(hud->blips()[0].position.y, 0.5f, 1e-4f) << "a metre to the rim";
    EXPECT_EQ(Log::count("the minimap needs a positive range: object 'navigationHud', component "
                         "'MinimapCompass', field 'range'; using 1"),
              1);
}

TEST_F(MinimapCompassTest, WithoutAPlayerItFollowsNothingAndSaysSo) {
    hud->player = nullptr;  // and there is no camera in this world
    character({0, 0, 5});
    settle();
    EXPECT_FALSE(hud->hasView());
    EXPECT_TRUE(hud->blips().empty());
    EXPECT_TRUE(hud->compassMarks().empty());
}

}  // namespace
}  // namespace kw
