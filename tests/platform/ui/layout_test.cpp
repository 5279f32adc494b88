#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "support/test_world.h"

namespace kw {
namespace {

class LayoutTest : public ::testing::Test {
  protected:
    GameObject& canvas(Vec2 reference = {1280, 720}, int order = 0) {
        GameObject& o = world.createObject("Canvas" + std::to_string(order));
        Canvas& c = o.addComponent<Canvas>();
        c.referenceResolution = reference;
        c.sortingOrder = order;
        return o;
    }
    /// An element pinned to `anchor` of its parent with a pivot, a size and an offset.
    RectTransform& element(const std::string& name, GameObject& parent, Vec2 anchorMin, Vec2 anchorMax,
                           Vec2 pivot, Vec2 size, Vec2 position = {0, 0}) {
        GameObject& o = world.createObject(name, &parent);
        RectTransform& rt = o.addComponent<RectTransform>();
        rt.anchorMin = anchorMin;
        rt.anchorMax = anchorMax;
        rt.pivot = pivot;
        rt.sizeDelta = size;
        rt.anchoredPosition = position;
        return rt;
    }
    UiSystem& ui() { return world.system<UiSystem>(); }

    test::TestWorld world;
};

void expectRect(const UiRect& r, Vec2 min, Vec2 size) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.size.x, size.x, 1e-3f);
    EXPECT_NEAR(r.size.y, size.y, 1e-3f);
}

TEST_F(LayoutTest, CanvasScaleBlendsWidthAndHeightRatios) {
    struct Case {
        Vec2 screen;
        float match;
        float scale;
    };
    const Case cases[] = {
        {{1280, 720}, 0.5f, 1.0f},   // the reference itself
        {{2560, 1440}, 0.5f, 2.0f},  // twice as large both ways
        {{2560, 720}, 0.0f, 2.0f},   // follows the width
        {{2560, 720}, 1.0f, 1.0f},   // follows the height
        {{2560, 360}, 0.5f, 1.0f},   // twice as wide, half as tall: the blend is in log space
        {{1920, 1080}, 0.5f, 1.5f},
    };
    GameObject& root = canvas();
    Canvas& c = *root.getComponent<Canvas>();
    for (const Case& k : cases) {
        ui().setScreenSize(k.screen);
        c.matchWidthOrHeight = k.match;
        EXPECT_NEAR(c.effectiveScale(), k.scale, 1e-4f)
            << k.screen.x << "x" << k.screen.y << " match " << k.match;
        // The canvas always covers the screen exactly.
        expectRect(c.rootPlacement().screenRect(), {0, 0}, k.screen);
    }
}

TEST_F(LayoutTest, NestedAnchorsPivotsAndScaleLandWhereTheDesignerPutThem) {
    ui().setScreenSize({2560, 1440});  // scale 2 from the 1280 x 720 reference
    GameObject& root = canvas();
    // A top bar stretched along the top edge, 100 units tall.
    RectTransform& bar = element("TopBar", root, {0, 1}, {1, 1}, {0.5f, 1}, {0, 100});
    // A button pinned to the bar's right end, 20 units in.
    RectTransform& exit =
        element("Exit", bar.gameObject(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {80, 60}, {-20, 0});
    // A stretched panel inset by 10 on every side, scaled to half about its centre.
    RectTransform& panel = element("Panel", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20});
    panel.setLocalScale({0.5f, 0.5f, 1});
    // A child of the scaled panel, in its lower-left corner: it moves and shrinks with it.
    RectTransform& corner = element("Corner", panel.gameObject(), {0, 0}, {0, 0}, {0, 0}, {100, 50});

    expectRect(bar.screenRect(), {0, 1240}, {2560, 200});
    expectRect(exit.screenRect(), {2560 - 40 - 160, 1240 + 100 - 60}, {160, 120});
    // Panel: 1260 x 700 units, halved about the centre (640, 360) -> 630 x 350 units from (325, 185).
    expectRect(panel.screenRect(), {650, 370}, {1260, 700});
    expectRect(corner.screenRect(), {650, 370}, {100, 50});

    // Anchored position (0, 0) is the home position: the element sits on its anchor.
    exit.anchoredPosition = {0, 0};
    expectRect(exit.screenRect(), {2560 - 160, 1280}, {160, 120});
}

TEST_F(LayoutTest, PointerOverInterfaceFollowsTheLaidOutRectsOfVisibleTargets) {
    GameObject& root = canvas();
    RectTransform& panel = element("Panel", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 300});
    panel.gameObject().addComponent<Image>();
    RectTransform& badge = element("Badge", panel.gameObject(), {1, 1}, {1, 1}, {0, 0}, {50, 50});
    Image& badgeImage = badge.gameObject().addComponent<Image>();
    RectTransform& label = element("Label", root, {0, 0}, {0, 0}, {0, 0}, {200, 40});
    Image& labelImage = label.gameObject().addComponent<Image>();
    labelImage.raycastTarget = false;  // decoration: touches go through

    struct Probe {
        Vec2 at;
        bool over;
    };
    const Probe probes[] = {
        {{640, 360}, true},   // panel centre
        {{440, 210}, true},   // panel's bottom-left corner is inside
        {{840, 510}, true},   // just past the panel's top-right, but the badge starts there
        {{889, 559}, true},   // inside the badge, outside the panel
        {{891, 561}, false},  // past the badge
        {{439, 360}, false},  // left of the panel
        {{10, 10}, false},    // on the label that does not take the pointer
    };
    for (const Probe& p : probes)
        EXPECT_EQ(ui().isPointerOverInterface(p.at), p.over) << p.at.x << "," << p.at.y;

    badgeImage.setEnabled(false);
    EXPECT_FALSE(ui().isPointerOverInterface(Vec2{889, 559}));
    panel.gameObject().setActive(false);  // hides the whole panel
    EXPECT_FALSE(ui().isPointerOverInterface(Vec2{640, 360}));
    root.getComponent<Canvas>()->setEnabled(false);
    panel.gameObject().setActive(true);
    EXPECT_FALSE(ui().isPointerOverInterface(Vec2{640, 360}));

    // By pointer id: the mouse keeps its place while it hovers; a lifted finger is forgotten.
    root.getComponent<Canvas>()->setEnabled(true);
    ui().pointerMove(0, {640, 360});
    EXPECT_TRUE(ui().isPointerOverInterface(0));
    ui().pointerDown(3, {640, 360});
    EXPECT_TRUE(ui().isPointerOverInterface(3));
    ui().pointerUp(3, {640, 360});
    EXPECT_FALSE(ui().isPointerOverInterface(3));
    EXPECT_FALSE(ui().isPointerOverInterface(7));
}

TEST_F(LayoutTest, DrawOrderIsSortingOrderThenHierarchy) {
    GameObject& top = canvas({1280, 720}, 5);
    GameObject& bottom = canvas({1280, 720}, -1);
    auto image = [&](const std::string& name, GameObject& parent) {
        RectTransform& rt = element(name, parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
        rt.gameObject().addComponent<Image>();
        return &rt.gameObject();
    };
    GameObject* a = image("A", top);
    image("A1", *a);
    image("B", top);
    image("Z", bottom);

    std::vector<UiSystem::DrawItem> items;
    ui().collectDrawList(items);
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item.graphic->gameObject().name);
    EXPECT_EQ(names, (std::vector<std::string>{"Z", "A", "A1", "B"}));
    // The topmost drawn is the one hit.
    EXPECT_EQ(ui().raycast({640, 360})->gameObject().name, "B");
}

}  // namespace
}  // namespace kw
