/*
 * Feeds ControlRig directly from named input sources and checks what game code reads back. Setters
 * such as tap(), setHeld(), setMove() and addLook() collect input, and beginFrame() turns it into
 * the pressed, held, released, move and look values of that frame. Held buttons and stick
 * positions persist across frames, while taps and look are used up by one. The last test adds a
 * ControlsPanel, whose active state decides whether gameplay and the touch controls are live.
 */
#include <gtest/gtest.h>

#include "platform/input/control_rig.h"
#include "support/test_world.h"

namespace kw {
namespace {

TEST(ControlRig, ATapBetweenFramesIsPressedAndHeldForOneFrameThenReleased) {
    test::TestWorld world;
    auto& rig = world.system<ControlRig>();
    rig.tap(Control::Reload, InputSource::Keyboard);
    rig.beginFrame();
    // All three are true in the same frame, so code that polls just one of them still notices a
    // tap shorter than a frame.
    EXPECT_TRUE(rig.pressed(Control::Reload));
    EXPECT_TRUE(rig.held(Control::Reload));
    EXPECT_TRUE(rig.released(Control::Reload));
    rig.beginFrame();
    EXPECT_FALSE(rig.pressed(Control::Reload));
    EXPECT_FALSE(rig.held(Control::Reload));
    EXPECT_FALSE(rig.released(Control::Reload));
}

TEST(ControlRig, AControlStaysHeldWhileAnySourceHoldsIt) {
    test::TestWorld world;
    auto& rig = world.system<ControlRig>();
    rig.setHeld(Control::Fire, InputSource::Touch, true);
    rig.beginFrame();
    EXPECT_TRUE(rig.pressed(Control::Fire));
    rig.setHeld(Control::Fire, InputSource::GamePad, true);  // the second source is no new press
    rig.beginFrame();
    EXPECT_TRUE(rig.held(Control::Fire));
    EXPECT_FALSE(rig.pressed(Control::Fire));
    // Touch lets go while the pad still holds, so the control must neither drop nor report a
    // release.
    rig.setHeld(Control::Fire, InputSource::Touch, false);
    rig.beginFrame();
    EXPECT_TRUE(rig.held(Control::Fire));
    EXPECT_FALSE(rig.released(Control::Fire));
    rig.releaseAll(InputSource::GamePad);  // the pad was unplugged
    rig.beginFrame();
    EXPECT_FALSE(rig.held(Control::Fire));
    EXPECT_TRUE(rig.released(Control::Fire));
}

TEST(ControlRig, SticksAddUpWithinTheUnitCircleAndLookIsPerFrame) {
    test::TestWorld world;
    auto& rig = world.system<ControlRig>();
    rig.setMove(InputSource::Keyboard, {1, 1});
    rig.setMove(InputSource::Touch, {0, 0.5f});
    rig.addLook({3, 1});
    rig.addLook({2, -1});
    rig.beginFrame();
    // The sum is (1, 1.5), about 1.8 long, and is brought back to length 1.
    EXPECT_NEAR(glm::length(rig.move()), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(rig.axis(kAxisMoveY), rig.move().y);
    // The keyboard alone would give equal axes; y is larger because the touch stick's 0.5 is in
    // the sum.
    EXPECT_GT(rig.axis("Joystick Move Y"), rig.axis("Joystick Move X"));
    EXPECT_EQ(rig.look(), Vec2(5, 0));
    rig.beginFrame();
    EXPECT_EQ(rig.look(), Vec2(0, 0));                  // turning is not repeated
    EXPECT_NEAR(glm::length(rig.move()), 1.0f, 1e-5f);  // the stick stays where it is

    rig.setMove(InputSource::Keyboard, {NAN, 0});  // a broken reading counts as centred
    // Touch is centred too, so anything left in move() could come only from the NaN reading.
    rig.setMove(InputSource::Touch, {0, 0});
    rig.beginFrame();
    EXPECT_EQ(rig.move(), Vec2(0, 0));

    // An unknown axis name reads as zero and is logged once however often it is asked for. The log
    // is emptied first so that the count covers these two calls alone.
    Log::clear();
    EXPECT_EQ(rig.axis("Horizontal"), 0.0f);
    EXPECT_EQ(rig.axis("Horizontal"), 0.0f);
    EXPECT_EQ(Log::lines().size(), 1u);
}

TEST(ControlRig, TheControlsPanelMakesTheLevelLiveAndHidingItLetsGoOfFingers) {
    test::TestWorld world;
    auto& rig = world.system<ControlRig>();
    EXPECT_FALSE(rig.gameplayActive());
    GameObject& panel = world.createObject("GamePlayPanel");
    panel.addComponent<ControlsPanel>();
    EXPECT_TRUE(rig.gameplayActive());
    EXPECT_FALSE(rig.touchControlsVisible());  // no finger seen yet

    const auto* fire = &rig.touch().buttons()[0];
    ASSERT_EQ(fire->control, Control::Fire);
    ASSERT_TRUE(rig.touch().fingerDown(7, fire->centre));
    rig.beginFrame();
    EXPECT_TRUE(rig.held(Control::Fire));
    EXPECT_TRUE(rig.touchControlsVisible());

    // No fingerUp() is sent for finger 7, so hiding the panel must itself release what the finger
    // held.
    panel.setActive(false);  // paused: the thumb on the fire button must not keep shooting
    rig.beginFrame();
    EXPECT_FALSE(rig.held(Control::Fire));
    EXPECT_FALSE(rig.touchControlsVisible());
}

}  // namespace
}  // namespace kw
