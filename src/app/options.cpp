/*
 * Turns the command line into an AppOptions and supplies the help text. parseOptions() walks the
 * arguments once from left to right; flags with a value take the next argument through a small
 * lambda, and numbers pass through one strict helper. Fields are written as the walk goes, so the
 * last of a repeated flag wins. The first bad flag or value ends the walk with earlier fields
 * already changed, so the options are meant for use only after a true result.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace kw {

namespace {
// The whole text must be the number: "12px" fails because parsing stops at the p, and empty text,
// a leading plus or space and out-of-range values fail too. A false result can still have changed
// the output, as "12px" stores 12.
template <class T>
bool number(std::string_view s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}
}  // namespace

// The defaults in this text are typed by hand, so a change to those in AppOptions has to be
// repeated here.
std::string usageText() {
    return "usage: kestrowind [options]\n"
           "  --help                 print this and exit\n"
           "  --version              print the version and exit\n"
           "  --windowed             play in a window (the default)\n"
           "  --fullscreen           play on the whole screen\n"
           "  --size WxH             window size in pixels (default 1280x720)\n"
           "  --vsync on|off         wait for the display's refresh (default on)\n"
           "  --data-dir DIR         where the settings store, log and screenshots live\n"
           "  --seed N               seed of the game's random numbers (default 1)\n"
           "  --headless             no window, no audio device\n"
           "  --frames N             stop after N frames\n"
           "  --fixed-dt S           step every frame by S seconds instead of the measured time\n"
           "  --screenshot FILE      write a PNG of the last frame\n"
           "  --script FILE          play scripted input (see the README)\n"
           "  --scene N              start at build index N instead of the intro\n"
           "  --log-file FILE        write the log here instead of the data folder\n";
}

bool parseOptions(int argc, const char* const* argv, AppOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        // Moves the loop's index on, so the value is not read again as a flag. Whatever follows is
        // taken, even if it looks like a flag: "--script --headless" names a script called
        // "--headless".
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                error = std::string(flag) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--version") {
            o.version = true;
        } else if (flag == "--windowed") {
            o.fullscreen = false;
        } else if (flag == "--fullscreen") {
            o.fullscreen = true;
        } else if (flag == "--size") {
            if (!value(v)) return false;
            // Splits at the first x: "1920x1080" gives 1920 and 1080, while "1920x1080x2" fails
            // because "1080x2" is not a whole number. Locals hold the parts until both pass.
            const size_t x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string_view::npos || !number(v.substr(0, x), w) || !number(v.substr(x + 1), h) ||
                w < 64 || h < 64 || w > 16384 || h > 16384) {
                error = "--size takes WIDTHxHEIGHT in pixels (64 to 16384), not '" + std::string(v) + "'";
                return false;
            }
            o.width = w;
            o.height = h;
        } else if (flag == "--vsync") {
            if (!value(v)) return false;
            if (v != "on" && v != "off") {
                error = "--vsync takes on or off, not '" + std::string(v) + "'";
                return false;
            }
            o.vsync = v == "on";
        } else if (flag == "--data-dir") {
            if (!value(v)) return false;
            o.dataDir = std::string(v);
        } else if (flag == "--seed") {
            if (!value(v)) return false;
            // The seed is unsigned, so a minus sign is refused by the parser itself.
            if (!number(v, o.seed)) {
                error = "--seed takes a whole number, not '" + std::string(v) + "'";
                return false;
            }
        } else if (flag == "--headless") {
            o.headless = true;
        } else if (flag == "--frames") {
            if (!value(v)) return false;
            // Zero is accepted and runs no frames. Negative values are refused, so having no limit
            // is expressed by leaving the flag out.
            if (!number(v, o.frames) || o.frames < 0) {
                error = "--frames takes a whole number of frames, not '" + std::string(v) + "'";
                return false;
            }
        } else if (flag == "--fixed-dt") {
            if (!value(v)) return false;
            // The parser accepts "nan" and "inf" as numbers, and NaN would slip through both range
            // comparisons, hence the finite test. Zero is refused because it stands for measured
            // time.
            if (!number(v, o.fixedDt) || !std::isfinite(o.fixedDt) || o.fixedDt <= 0.0f || o.fixedDt > 1.0f) {
                error = "--fixed-dt takes seconds above 0 and at most 1, not '" + std::string(v) + "'";
                return false;
            }
        } else if (flag == "--screenshot") {
            if (!value(v)) return false;
            o.screenshot = std::string(v);
        } else if (flag == "--script") {
            if (!value(v)) return false;
            o.script = std::string(v);
        } else if (flag == "--scene") {
            if (!value(v)) return false;
            // Only the sign is checked here; whether the scene exists shows when run() loads it.
            if (!number(v, o.scene) || o.scene < 0) {
                error = "--scene takes a build index (0 or more), not '" + std::string(v) + "'";
                return false;
            }
        } else if (flag == "--log-file") {
            if (!value(v)) return false;
            o.logFile = std::string(v);
        } else {
            error = "unknown option '" + std::string(flag) + "' (see --help)";
            return false;
        }
    }
    return true;
}

}  // namespace kw
