#pragma once

#include <functional>
#include <string>

#include "platform/input/script.h"

namespace kw {

class ControlRig;
class DeviceInput;

/// Plays an input script into the same input state the devices feed: controls and the stick go to the
/// control rig (as the script's own source), the pointer and fingers go through `DeviceInput` as the
/// events a mouse or touch screen would send, and taps go to the interface by object name.
///
/// Call `frame(dt)` at the start of every frame, before the devices' `frame` and the rig's `beginFrame`,
/// with the frame time about to be stepped. Commands run in order until one waits; a wait counts the
/// frames stepped from the one it started in.
class ScriptPlayer {
  public:
    ScriptPlayer(Script script, ControlRig& rig, DeviceInput& devices);

    /// Asked to write a picture of the frame being made; the app draws the frame, then writes it.
    std::function<void(const std::string& file)> onScreenshot;

    void frame(float dt);

    bool finished() const { return next_ >= script_.commands.size() && !waiting(); }
    /// Steps that could not be done (an element that was not there to tap, a `waitfor` that timed out).
    int failures() const { return failures_; }
    const Script& script() const { return script_; }

  private:
    bool waiting() const { return waitSeconds_ > 1e-5f || waitFrames_ > 0 || waitFor_; }
    void run(const ScriptCommand& c);
    void fail(const ScriptCommand& c, const std::string& why);

    Script script_;
    ControlRig& rig_;
    DeviceInput& devices_;
    size_t next_ = 0;
    float waitSeconds_ = 0.0f;
    int64_t waitFrames_ = 0;
    const ScriptCommand* waitFor_ = nullptr;
    float waitForLeft_ = 0.0f;
    Vec2 pointer_{0.5f, 0.5f};
    bool endFrame_ = false;  ///< the command just run closes this frame's commands
    int failures_ = 0;
};

}  // namespace kw
