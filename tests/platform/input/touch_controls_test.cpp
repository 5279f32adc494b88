/*
 * Works the on-screen controls with simulated fingers on a 1280 by 720 screen. Fingers go down,
 * move and up by number through rig.touch(), and the resulting stick, look and button state is
 * read from the rig after beginFrame(). What a finger does is settled by where it lands: on a
 * button, in the stick zone or on open screen. It is refused when the interface covers that point
 * or no level is being played. Positions are window pixels with y growing downward.
 */
#include <gtest/gtest.h>

#include "platform/input/control_rig.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "support/test_world.h"

namespace kw {
namespace {

class TouchControlsTest : public ::testing::Test {
  protected:
    // The panel makes gameplay active, without which fingers are not taken, and the fixed size
    // gives the pixel positions in the tests their meaning.
    void SetUp() override {
        world.createObject("GamePlayPanel").addComponent<ControlsPanel>();
        rig.setScreenSize({1280, 720});
    }
    // The reference points into the rig's button list, so fetch it again after a change of layout.
    // A missing button marks the test failed but still returns the first one, so that the caller
    // can go on.
    const TouchControls::Button& button(Control c) {
        for (const auto& b : rig.touch().buttons())
            if (b.control == c) return b;
        ADD_FAILURE() << "no button";
        return rig.touch().buttons()[0];
    }
    test::TestWorld world;
    ControlRig& rig = world.system<ControlRig>();
};

TEST_F(TouchControlsTest, EveryButtonSitsOnScreenApartFromTheOthersAndFromTheStickZone) {
    const auto& buttons = rig.touch().buttons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        const auto& a = buttons[i];
        EXPECT_GE(a.centre.x - a.radius, 0.0f);
        EXPECT_LE(a.centre.x + a.radius, 1280.0f);
        EXPECT_GE(a.centre.y - a.radius, 0.0f);
        EXPECT_LE(a.centre.y + a.radius, 720.0f);
        EXPECT_FALSE(rig.touch().inStickZone(a.centre)) << controlName(a.control);
        // Compares addresses, which works because a is a reference into the list and not a copy.
        EXPECT_EQ(rig.touch().buttonAt(a.centre), &a) << controlName(a.control);
        for (size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_GT(glm::length(a.centre - buttons[j].centre), a.radius + buttons[j].radius)
                << controlName(a.control) << " overlaps " << controlName(buttons[j].control);
    }
}

TEST_F(TouchControlsTest, TheStickFollowsTheThumbWithUpTheScreenAsForward) {
    auto& touch = rig.touch();
    const Vec2 down{200, 500};
    ASSERT_TRUE(touch.inStickZone(down));
    ASSERT_TRUE(touch.fingerDown(1, down));
    EXPECT_EQ(touch.stick().base, down);                             // the stick comes to the thumb
    // A smaller y is further up the screen. Two radii of travel must still read as 1, not 2.
    touch.fingerMove(1, down + Vec2(0, -touch.stick().radius * 2));  // far past a full push
    rig.beginFrame();
    EXPECT_NEAR(rig.axis("Joystick Move Y"), 1.0f, 1e-5f);
    EXPECT_NEAR(rig.axis("Joystick Move X"), 0.0f, 1e-5f);
    // Positions are absolute, not relative to the last move: half a radius right of the base gives
    // x = 0.5 whatever came before.
    touch.fingerMove(1, down + Vec2(touch.stick().radius * 0.5f, 0));
    rig.beginFrame();
    EXPECT_NEAR(rig.axis("Joystick Move X"), 0.5f, 1e-5f);
    touch.fingerUp(1);
    rig.beginFrame();
    EXPECT_EQ(rig.move(), Vec2(0, 0));
}

TEST_F(TouchControlsTest, DraggingTheFireButtonOrFreeScreenTurnsTheViewButOtherButtonsDoNot) {
    auto& touch = rig.touch();
    const Vec2 fire = button(Control::Fire).centre;
    touch.fingerDown(1, fire);
    // 72 of 720 pixels is 0.1 of the height, hence the factor 0.1 in the expected turn.
    touch.fingerMove(1, fire + Vec2(72, 0));  // a tenth of the screen's height
    rig.beginFrame();
    EXPECT_TRUE(rig.held(Control::Fire));
    EXPECT_NEAR(rig.look().x, TouchControls::kLookDegreesPerScreen * 0.1f, 1e-3f);

    const Vec2 jump = button(Control::Jump).centre;
    touch.fingerDown(2, jump);
    touch.fingerMove(2, jump + Vec2(0, 30));
    rig.beginFrame();
    // Finger 1 still rests on fire but has not moved since the last frame, so any look here would
    // have come from the drag on jump.
    EXPECT_EQ(rig.look(), Vec2(0, 0));

    touch.fingerDown(3, {800, 100});  // open screen on the buttons' side
    touch.fingerMove(3, {800, 64});   // dragging up looks up
    rig.beginFrame();
    EXPECT_GT(rig.look().y, 0.0f);
    // Finger 2 has been on jump since the previous frame, so the control may be held but must not
    // count as newly pressed.
    EXPECT_FALSE(rig.held(Control::Jump) && rig.pressed(Control::Jump));
}

TEST_F(TouchControlsTest, LeftHandedMirrorsTheLayoutAndSizeScalesIt) {
    const Vec2 fireRight = button(Control::Fire).centre;
    const float radius = button(Control::Fire).radius;
    world.settings().setInt(kTouchLeftHandedKey, 1);
    world.settings().setFloat(kTouchSizeKey, 1.25f);
    // Changed settings take effect at the next beginFrame(), which lays the buttons out again.
    rig.beginFrame();
    EXPECT_TRUE(rig.touch().leftHanded());
    EXPECT_LT(button(Control::Fire).centre.x, 640.0f);
    EXPECT_FLOAT_EQ(button(Control::Fire).radius, radius * 1.25f);
    // The mirror image of x = 200 on a screen 1280 wide, the spot where the right-handed layout
    // has its stick zone.
    EXPECT_TRUE(rig.touch().inStickZone({1280 - 200, 500}));
    EXPECT_FALSE(rig.touch().inStickZone({200, 500}));
    (void)fireRight;

    world.settings().setFloat(kTouchSizeKey, 40.0f);  // a silly stored size is held to a usable one
    rig.beginFrame();
    // Measured against the radius from before any size was stored, so the limit is 1.6 times the
    // default and does not build on the 1.25 set earlier.
    EXPECT_FLOAT_EQ(button(Control::Fire).radius, radius * 1.6f);
}

TEST_F(TouchControlsTest, FingersOnTheInterfaceOrOutsideALevelAreNotTaken) {
    // A pause button of the interface drawn over the fire button's place.
    const Vec2 fire = button(Control::Fire).centre;
    GameObject& canvas = world.createObject("Canvas");
    canvas.addComponent<RectTransform>();
    canvas.addComponent<Canvas>();
    GameObject& pause = world.createObject("PauseButton", &canvas);
    auto& rt = pause.addComponent<RectTransform>();
    // Window point (top-left origin) to interface space (bottom-left origin).
    rt.anchorMin = rt.anchorMax = Vec2(0, 0);
    // Flips y: a point 600 pixels from the top, for example, lies 720 - 600 = 120 from the bottom.
    rt.anchoredPosition = Vec2(fire.x, 720 - fire.y);
    rt.sizeDelta = {40, 40};
    // An Image without a Button is already enough for the interface to claim the point.
    pause.addComponent<Image>();
    world.step(1, 0.02f);

    EXPECT_TRUE(rig.isOverInterface(fire));
    EXPECT_FALSE(rig.touch().fingerDown(1, fire));
    rig.beginFrame();
    EXPECT_FALSE(rig.held(Control::Fire));

    world.find("GamePlayPanel")->setActive(false);
    // This point lies in the stick zone and away from the pause button, so the refusal comes from
    // the hidden panel.
    EXPECT_FALSE(rig.touch().fingerDown(2, {200, 500}));
    // A move from a finger that was never accepted must be ignored and not start a stick.
    rig.touch().fingerMove(2, {200, 300});
    rig.beginFrame();
    EXPECT_EQ(rig.move(), Vec2(0, 0));
}

}  // namespace
}  // namespace kw
