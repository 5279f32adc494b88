/*
 * Plays a parsed script frame by frame into the rig, the device input and the interface. `frame`
 * first works off any pending wait, then runs commands until one sets a wait or ends the frame.
 * `run` carries out a single command and does not block: it records waits in members that `frame`
 * reads on its next turn round the loop. Steps that fail are logged and counted, and the script
 * goes on.
 */
#include "platform/input/script_player.h"

#include <SDL_events.h>
#include <SDL_mouse.h>

#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/input/control_rig.h"
#include "platform/input/device_input.h"
#include "platform/ui/ui_system.h"

namespace kw {

ScriptPlayer::ScriptPlayer(Script script, ControlRig& rig, DeviceInput& devices)
    : script_(std::move(script)), rig_(rig), devices_(devices) {}

void ScriptPlayer::fail(const ScriptCommand& c, const std::string& why) {
    ++failures_;
    Log::error(script_.source + ":" + std::to_string(c.line) + ": " + why);
}

void ScriptPlayer::frame(float dt) {
    for (;;) {
        // `frames 2` reached in frame 1 counts down to 1 there and to 0 in frame 2; the next
        // command runs in frame 3.
        if (waitFrames_ > 0) {
            --waitFrames_;
            return;
        }
        // Repeated subtraction can leave a tiny remainder, which would cost one more frame without
        // this threshold. `waiting()` uses the same value, so `finished()` agrees with this loop.
        if (waitSeconds_ > 1e-5f) {
            waitSeconds_ -= dt;
            return;
        }
        if (waitFor_) {
            // The search comes before the time check, so an object that appears just as the time
            // runs out still counts as found. One that already exists costs no frame.
            if (rig_.world().find(waitFor_->name)) {
                waitFor_ = nullptr;
            } else if (waitForLeft_ < 0.0f) {
                fail(*waitFor_, "'" + waitFor_->name + "' did not appear within " +
                                    std::to_string(waitFor_->seconds) + " s");
                waitFor_ = nullptr;
            } else {
                waitForLeft_ -= dt;
                return;
            }
        }
        if (next_ >= script_.commands.size()) return;
        // `next_` moves on before the command runs, so a failed command is not tried again.
        run(script_.commands[next_++]);
        if (endFrame_) {
            endFrame_ = false;
            return;
        }
    }
}

void ScriptPlayer::run(const ScriptCommand& c) {
    using Kind = ScriptCommand::Kind;
    const Vec2 screen = rig_.screenSize();
    switch (c.kind) {
        case Kind::Wait:
            waitSeconds_ = c.seconds;
            break;
        case Kind::Frames:
            waitFrames_ = c.count;
            break;
        case Kind::Press:
            rig_.tap(c.control, InputSource::Script);
            break;
        case Kind::Hold:
            rig_.setHeld(c.control, InputSource::Script, true);
            break;
        case Kind::Release:
            rig_.setHeld(c.control, InputSource::Script, false);
            break;
        case Kind::Stick:
            rig_.setMove(InputSource::Script, c.value);
            break;
        case Kind::Look:
            rig_.addLook(c.value);
            break;
        case Kind::Pointer: {
            SDL_Event e{};
            e.type = SDL_MOUSEMOTION;
            e.motion.x = int(c.value.x * screen.x);
            e.motion.y = int(c.value.y * screen.y);
            // Both ends are cut to whole pixels before subtracting, so the steps add up to the
            // positions sent. On a window 1280 wide, going from 0.5 to 0.75 gives x = 960 and xrel
            // = 320.
            e.motion.xrel = e.motion.x - int(pointer_.x * screen.x);
            e.motion.yrel = e.motion.y - int(pointer_.y * screen.y);
            pointer_ = c.value;
            devices_.handle(e);
            break;
        }
        case Kind::Click: {
            SDL_Event e{};
            e.button.button = SDL_BUTTON_LEFT;
            // Uses the place of the last `pointer` command, or the middle of the window if there
            // was none.
            e.button.x = int(pointer_.x * screen.x);
            e.button.y = int(pointer_.y * screen.y);
            e.type = SDL_MOUSEBUTTONDOWN;
            devices_.handle(e);
            e.type = SDL_MOUSEBUTTONUP;
            devices_.handle(e);
            break;
        }
        case Kind::Tap:
            if (!rig_.world().system<UiSystem>().tap(c.name)) fail(c, "could not tap '" + c.name + "'");
            break;
        case Kind::Touch: {
            SDL_Event e{};
            e.type = c.phase == ScriptCommand::Phase::Down   ? SDL_FINGERDOWN
                     : c.phase == ScriptCommand::Phase::Move ? SDL_FINGERMOTION
                                                             : SDL_FINGERUP;
            // SDL finger positions are fractions of the window, so `value` goes in unscaled,
            // unlike the mouse pixels above.
            e.tfinger.fingerId = SDL_FingerID(c.count);
            e.tfinger.x = c.value.x;
            e.tfinger.y = c.value.y;
            devices_.handle(e);
            break;
        }
        case Kind::WaitFor:
            // Points into `script_.commands`, so that list must not change while a wait is
            // pending.
            waitFor_ = &c;
            waitForLeft_ = c.seconds;
            break;
        case Kind::Screenshot:
            // The picture is of this frame: what follows runs in the next one, so a tap after it cannot
            // change the scene before it is drawn.
            endFrame_ = true;
            if (onScreenshot)
                onScreenshot(c.name);
            else
                Log::info(script_.source + ":" + std::to_string(c.line) + ": no window, screenshot '" +
                          c.name + "' skipped");
            break;
        case Kind::Quit:
            rig_.world().quit();
            break;
    }
}

}  // namespace kw
