/*
 * Plays short text scripts against a live world and checks their effect on controls, interface
 * buttons and touch input. play() parses the text and builds a ScriptPlayer, and each frame() then
 * lets the script act before the devices, the rig and the world are advanced. Commands run one
 * after another within a frame until one of them waits. Time is counted in steps of 0.02 s, which
 * is how waits in seconds become frame counts.
 */
#include <gtest/gtest.h>

#include "platform/input/control_rig.h"
#include "platform/input/device_input.h"
#include "platform/input/script_player.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "support/test_world.h"

namespace kw {
namespace {

/// Runs frames the way the app does: script, devices, rig, world.
class ScriptPlayerTest : public ::testing::Test {
  protected:
    // Must be called before frame(), which uses player unchecked. A parse error marks the test as
    // failed with the error text but does not stop it, and a second call replaces the earlier
    // player.
    ScriptPlayer& play(const char* text) {
        Script s;
        std::vector<ScriptError> errors;
        EXPECT_TRUE(parseScript(text, s, errors)) << formatScriptErrors("t", errors);
        s.source = "t";
        player = std::make_unique<ScriptPlayer>(std::move(s), rig, devices);
        return *player;
    }
    // The script goes first so that its input is part of the same rig.beginFrame(), and the world
    // steps last so that game code sees that input in this very frame.
    void frame() {
        player->frame(kDt);
        devices.frame(kDt);
        rig.beginFrame();
        world.step(kDt);
    }
    static constexpr float kDt = 0.02f;
    test::TestWorld world;
    ControlRig& rig = world.system<ControlRig>();
    DeviceInput devices{rig, world.settings()};
    std::unique_ptr<ScriptPlayer> player;
};

TEST_F(ScriptPlayerTest, HoldWaitAndReleaseCoverExactlyTheWaitedFrames) {
    // 0.1 s at 0.02 s a frame makes five frames, so fire is down in frames 1 to 5. Frame 6
    // releases it, taps jump and starts the two-frame wait, which puts the stick and the quit in
    // frame 8.
    play("hold fire\nwait 0.1\nrelease fire\npress jump\nframes 2\nstick 0 1\nquit\n");
    int heldFrames = 0;
    for (int i = 0; i < 5; ++i) {
        frame();
        heldFrames += rig.held(Control::Fire);
    }
    EXPECT_EQ(heldFrames, 5);
    frame();  // frame 6: released, and the jump tapped
    EXPECT_FALSE(rig.held(Control::Fire));
    EXPECT_TRUE(rig.released(Control::Fire));
    EXPECT_TRUE(rig.pressed(Control::Jump));
    frame();
    EXPECT_FALSE(rig.held(Control::Jump));
    EXPECT_EQ(rig.move(), Vec2(0, 0));
    EXPECT_FALSE(world.quitRequested());
    frame();  // after two frames: the stick and the quit
    EXPECT_EQ(rig.move(), Vec2(0, 1));
    EXPECT_TRUE(world.quitRequested());
    EXPECT_TRUE(player->finished());
    EXPECT_EQ(player->failures(), 0);
}

TEST_F(ScriptPlayerTest, WaitForGoesOnOnceTheObjectIsThereAndCountsATimeout) {
    play("waitfor Menu 1\npress reload\nwaitfor Nowhere 0.1\npress jump\n");
    frame();
    frame();
    EXPECT_FALSE(rig.pressed(Control::Reload));
    // The wait notices the object on the next frame, well inside its 1 s limit, and the press runs
    // in that same frame.
    world.createObject("Menu");
    frame();
    EXPECT_TRUE(rig.pressed(Control::Reload));
    bool jumped = false;
    // The 0.1 s timeout takes about five frames. The bound of ten leaves room for that and still
    // ends the loop if the script hangs.
    for (int i = 0; i < 10 && !jumped; ++i) {
        frame();
        jumped = rig.pressed(Control::Jump);
    }
    EXPECT_TRUE(jumped);
    // A timeout is counted and logged with the script's name and line, yet the script carries on,
    // as the jump shows.
    EXPECT_EQ(player->failures(), 1);
    EXPECT_TRUE(Log::contains("t:3: 'Nowhere' did not appear"));
}

TEST_F(ScriptPlayerTest, TapsAndClicksReachInterfaceButtonsAndMissesAreFailures) {
    GameObject& canvas = world.createObject("Canvas");
    canvas.addComponent<RectTransform>();
    canvas.addComponent<Canvas>();
    // The trailing underscore keeps this local from hiding the fixture's play(), which is called
    // below.
    GameObject& play_ = world.createObject("PlayButton", &canvas);
    play_.addComponent<RectTransform>().setAnchor({0.5f, 0.5f}, {200, 100});
    play_.addComponent<Image>();
    auto& button = play_.addComponent<Button>();
    int clicks = 0;
    // Captures the local counter by reference, so no click may be delivered after this test body
    // returns.
    button.onClick.addListener([&] { ++clicks; });

    // None of these commands waits, so the whole script runs within the single frame below.
    play("tap PlayButton\npointer 0.5 0.5\nclick\npointer 0.05 0.05\nclick\ntap QuitButton\n");
    frame();
    EXPECT_EQ(clicks, 2);  // the tap, and the click in the middle; the click in the corner misses
    EXPECT_EQ(player->failures(), 1);
}

TEST_F(ScriptPlayerTest, TouchesWorkTheOnScreenControls) {
    world.createObject("GamePlayPanel").addComponent<ControlsPanel>();
    rig.beginFrame();
    // Script coordinates are fractions of the screen from 0 to 1, so the button's centre in pixels
    // is divided by the screen size.
    const Vec2 fire = rig.touch().buttons()[0].centre / rig.screenSize();
    const std::string text = "touch down 1 " + std::to_string(fire.x) + " " + std::to_string(fire.y) +
                             "\nframes 1\ntouch up 1 0.5 0.5\n";
    play(text.c_str());
    frame();
    EXPECT_TRUE(rig.held(Control::Fire));
    EXPECT_TRUE(rig.touchControlsVisible());
    // The finger is lifted at mid-screen, away from the button, and fire must still be released:
    // what counts is the finger's number, not where it goes up.
    frame();
    EXPECT_FALSE(rig.held(Control::Fire));
}

}  // namespace
}  // namespace kw
