/*
 * Checks the path from SDL events to game controls. KeyBindings maps scancodes to controls and
 * movement keys and keeps changes in the world's settings, while DeviceInput takes events through
 * handle() and passes their effect to a ControlRig. The events are built by hand, so no window or
 * real device is involved. As with other input, results show in the rig after beginFrame(). Mouse
 * input also depends on an active ControlsPanel and on window focus.
 */
#include <gtest/gtest.h>

#include <SDL_events.h>

#include "platform/input/control_rig.h"
#include "platform/input/device_input.h"
#include "platform/input/key_bindings.h"
#include "support/test_world.h"

namespace kw {
namespace {

// The event is zeroed first, so fields not set here, such as modifiers and timestamps, read as
// zero.
SDL_Event keyEvent(SDL_Scancode sc, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat;
    return e;
}
SDL_Event mouseButtonEvent(int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = uint8_t(button);
    return e;
}

TEST(KeyBindings, RebindingSwapsWithTheOldOwnerAndIsStored) {
    test::TestWorld world;
    KeyBindings keys;
    EXPECT_EQ(keys.controlFor(SDL_SCANCODE_R), Control::Reload);
    EXPECT_EQ(keys.moveFor(SDL_SCANCODE_W), MoveKey::Forward);
    // W belongs to forward at this point, so the rebind has to move two bindings, not one.
    ASSERT_TRUE(keys.rebind("reload", SDL_SCANCODE_W, world.settings()));
    EXPECT_EQ(keys.controlFor(SDL_SCANCODE_W), Control::Reload);
    EXPECT_EQ(keys.moveFor(SDL_SCANCODE_R), MoveKey::Forward);  // forward took reload's old key

    // A second instance starts from the defaults, so finding the swap in it proves that both
    // halves were stored.
    KeyBindings reloaded;
    reloaded.load(world.settings());
    EXPECT_EQ(reloaded.code(Control::Reload), SDL_SCANCODE_W);
    EXPECT_EQ(reloaded.code(MoveKey::Forward), SDL_SCANCODE_R);

    // An unknown action name and a scancode out of range are both refused with false.
    EXPECT_FALSE(keys.rebind("teleport", SDL_SCANCODE_T, world.settings()));
    EXPECT_FALSE(keys.rebind("jump", 99999, world.settings()));
    keys.resetToDefaults(world.settings());
    EXPECT_EQ(keys.code(Control::Reload), SDL_SCANCODE_R);
    // Resetting removes the stored key instead of writing the default into it.
    EXPECT_FALSE(world.settings().hasKey("kw.input.key.reload"));
}

TEST(KeyBindings, BrokenOrClashingStoredBindingsLeaveEveryKeyWithOneJob) {
    test::TestWorld world;
    world.settings().setInt("kw.input.key.jump", -4);                // no key at all
    world.settings().setInt("kw.input.key.crouch", SDL_SCANCODE_R);  // reload's key, edited by hand
    Log::clear();
    KeyBindings keys;
    keys.load(world.settings());
    EXPECT_EQ(keys.code(Control::Jump), SDL_SCANCODE_SPACE);
    EXPECT_TRUE(Log::contains("kw.input.key.jump"));
    // Crouch wins R because it was stored for it, and reload ends on C instead of sharing a key or
    // losing its own.
    EXPECT_EQ(keys.controlFor(SDL_SCANCODE_R), Control::Crouch);
    EXPECT_EQ(keys.code(Control::Reload), SDL_SCANCODE_C);
}

class DeviceInputTest : public ::testing::Test {
  protected:
    // Declaration order matters: rig is fetched from world, and devices is built from both, so
    // each must come after what it uses.
    test::TestWorld world;
    ControlRig& rig = world.system<ControlRig>();
    DeviceInput devices{rig, world.settings()};
};

TEST_F(DeviceInputTest, KeysDriveControlsAndTheStickAndRepeatsAreIgnored) {
    devices.handle(keyEvent(SDL_SCANCODE_W, true));
    devices.handle(keyEvent(SDL_SCANCODE_D, true));
    devices.handle(keyEvent(SDL_SCANCODE_SPACE, true));
    rig.beginFrame();
    EXPECT_TRUE(rig.pressed(Control::Jump));
    EXPECT_GT(rig.axis(kAxisMoveY), 0.0f);
    EXPECT_GT(rig.axis(kAxisMoveX), 0.0f);
    // The third argument marks this as the keyboard's auto-repeat, which must not count as a new
    // press while the key stays down.
    devices.handle(keyEvent(SDL_SCANCODE_SPACE, true, true));
    rig.beginFrame();
    EXPECT_FALSE(rig.pressed(Control::Jump));
    EXPECT_TRUE(rig.held(Control::Jump));
}

TEST_F(DeviceInputTest, TheMouseFiresAndLooksOnlyWhileALevelIsPlayed) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.xrel = 10;
    move.motion.yrel = 5;
    devices.handle(mouseButtonEvent(1, true));
    devices.handle(move);
    rig.beginFrame();
    EXPECT_FALSE(devices.wantsMouseCaptured());
    EXPECT_FALSE(rig.held(Control::Fire));  // in a menu the button clicks the interface
    EXPECT_EQ(rig.look(), Vec2(0, 0));
    // The button goes up again before the level starts, so the press below is a fresh one.
    devices.handle(mouseButtonEvent(1, false));

    world.createObject("GamePlayPanel").addComponent<ControlsPanel>();
    EXPECT_TRUE(devices.wantsMouseCaptured());
    devices.handle(mouseButtonEvent(1, true));
    devices.handle(move);
    rig.beginFrame();
    EXPECT_TRUE(rig.held(Control::Fire));
    EXPECT_GT(rig.look().x, 0.0f);
    // SDL's yrel grows downward, so +5 must come out as a negative look, the sign that turns the
    // view down.
    EXPECT_LT(rig.look().y, 0.0f);  // mouse down the screen looks down

    // No button-up event follows, so losing focus must itself release the trigger.
    devices.setFocused(false);  // alt-tab with the trigger held
    rig.beginFrame();
    EXPECT_FALSE(rig.held(Control::Fire));
    EXPECT_FALSE(devices.wantsMouseCaptured());
}

}  // namespace
}  // namespace kw
