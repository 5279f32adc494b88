#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/input/controls.h"

namespace kw {

/// One step of an input script. See `parseScript` for the text format.
struct ScriptCommand {
    enum class Kind : uint8_t {
        Wait,        ///< `seconds` of frames pass
        Frames,      ///< `count` frames pass
        Press,       ///< `control` goes down and up before the next frame (a tap)
        Hold,        ///< `control` goes down and stays down
        Release,     ///< `control` comes up
        Stick,       ///< the movement stick is at `value` until the next `stick`
        Look,        ///< the view turns by `value` degrees (x right, y up) in one frame
        Pointer,     ///< the pointer moves to `value` (0..1 of the window, from the top-left)
        Click,       ///< the pointer presses and releases where it is
        Tap,         ///< the interface element of the object named `name` is tapped
        Touch,       ///< finger `count` goes down, moves or comes up (`phase`) at `value`
        WaitFor,     ///< frames pass until an active object named `name` exists, at most `seconds`
        Screenshot,  ///< a picture of this frame is written to `name`
        Quit,        ///< the game stops after this frame
    };
    enum class Phase : uint8_t { Down, Move, Up };

    Kind kind = Kind::Wait;
    int line = 0;  ///< 1-based line of the script it came from
    Control control = Control::Fire;
    Phase phase = Phase::Down;
    Vec2 value{0.0f};
    float seconds = 0.0f;
    int64_t count = 0;
    std::string name;
};

struct Script {
    std::string source;  ///< the file name, for messages
    std::vector<ScriptCommand> commands;
};

/// What is wrong with one line of a script.
struct ScriptError {
    int line = 0;
    std::string message;
};

/// Reads an input script. One command per line; `#` starts a comment; blank lines are skipped; words are
/// separated by spaces, and a name with spaces can be written in double quotes.
///
///     wait SECONDS          let SECONDS of frame time pass (it runs on while the game is paused)
///     frames N              let N frames pass
///     press CONTROL         tap a control: down, and up again before the next frame
///     hold CONTROL          hold a control down ...
///     release CONTROL       ... and let it go
///     stick X Y             the movement stick, each axis -1..1 (y forward); it stays until changed
///     look DX DY            turn the view by DX degrees right and DY degrees up, in one frame
///     pointer X Y           move the pointer to X, Y (0..1 of the window, from the top-left corner)
///     click                 press and release the pointer where it is
///     tap NAME              tap the interface element on the active object named NAME
///     touch down|move|up FINGER X Y   a finger (a number) on the touch screen, at 0..1 of the window
///     waitfor NAME [SECONDS]   wait until an active object named NAME exists (at most SECONDS, 10 by
///                           default; past that it counts as a failure and the script goes on)
///     screenshot FILE       write a PNG of this frame (a windowed run; headless runs note it and skip);
///                           the commands after it run in the next frame
///     quit                  stop the game after this frame
///
/// Controls: fire, aim, reload, firemode, melee, grenade, crouch, prone, jump, sprint, flashlight,
/// weaponswitch, pause.
///
/// Every line is checked before anything runs: on any error the result is empty and `errors` holds one
/// entry per bad line, each naming its line.
bool parseScript(std::string_view text, Script& out, std::vector<ScriptError>& errors);

/// Reads and parses a script file. On failure `message` holds every error, one per line, as
/// "FILE:LINE: what is wrong".
bool loadScript(const std::filesystem::path& file, Script& out, std::string& message);

/// "FILE:LINE: message" lines for a list of errors.
std::string formatScriptErrors(std::string_view source, const std::vector<ScriptError>& errors);

}  // namespace kw
