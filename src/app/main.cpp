// The kestrowind executable: a window with an OpenGL ES 3.0 context, the devices, and the world's loop;
// or, with no display (or --headless), the same loop without drawing or sound.

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/options.h"
#include "content/test_scenes.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/sdl_audio_device.h"
#include "platform/engine/log.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/world.h"
#include "platform/input/control_rig.h"
#include "platform/input/device_input.h"
#include "platform/input/script_player.h"
#include "platform/render/renderer.h"
#include "platform/services/haptics.h"
#include "platform/ui/ui_system.h"

#ifndef KW_VERSION
// Used only when the build defines no KW_VERSION. The value must be a string literal, because
// run() joins it to the neighbouring literals at compile time.
#define KW_VERSION "0.0.0"
#endif

namespace kw {
namespace {

/// The window and its GL context; empty when running headless.
struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<Renderer> renderer;
    int width = 0, height = 0;  ///< drawable pixels

    // Members are destroyed after this body has run, so the renderer is reset by hand first, while
    // the GL context it was initialised with still exists. The null checks let the same code clean
    // up after an open() that stopped halfway.
    ~Window() {
        renderer.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
    }
    // Returns false at the first step that fails and leaves what was already created in the
    // members for the destructor. The caller then goes on headless.
    bool open(const AppOptions& o) {
        // SDL reads these attributes when it creates the window and the context, so they have to
        // be set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window = SDL_CreateWindow("Kestrowind", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                  o.height, flags);
        if (!window) {
            Log::error(std::string("window could not be opened: ") + SDL_GetError());
            return false;
        }
        context = SDL_GL_CreateContext(window);
        if (!context) {
            Log::error(std::string("no OpenGL ES 3.0 context: ") + SDL_GetError());
            return false;
        }
        SDL_GL_MakeCurrent(window, context);
        // A refused swap interval is worth a warning only if vsync was asked for; the window opens
        // either way.
        if (SDL_GL_SetSwapInterval(o.vsync ? 1 : 0) != 0 && o.vsync)
            Log::warning("vsync is not available here; frames are not paced by the display");
        renderer = std::make_unique<Renderer>();
        if (!renderer->init()) return false;
        Log::info("renderer: " + renderer->driverDescription());
        refreshSize();
        return true;
    }
    void refreshSize() { SDL_GL_GetDrawableSize(window, &width, &height); }
    // Drawable pixels per window unit: a window 1280 units wide with a 2560 pixel drawable gives
    // 2.0. It uses the stored width, so refreshSize() has to run first. A window width of zero
    // gives 1 instead of a division by zero.
    float density() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return w > 0 ? float(width) / float(w) : 1.0f;
    }
};

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", std::localtime(&now));
    return text;
}

// On desktop Linux a variable that is set but empty counts as no display. Other platforms are
// taken to have one.
bool haveDisplay() {
#if defined(__linux__) && !defined(__ANDROID__)
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
#else
    return true;
#endif
}

/// Real frame times of the run, for the closing log line (and the render benchmark that reads it).
class FrameTimes {
  public:
    // Room for at least 65536 samples is taken once, about 18 minutes at 60 frames a second. add()
    // drops samples once that is full, so recording never reallocates in the middle of a frame.
    FrameTimes() { samples_.reserve(1 << 16); }
    void add(float seconds) {
        if (samples_.size() < samples_.capacity()) samples_.push_back(seconds);
    }
    std::string summary() {
        // One sample is dropped below as start-up, so at least two are needed for the sorted list
        // to have an entry.
        if (samples_.size() < 2) return "frame times: too few frames";
        std::vector<float> sorted(samples_.begin() + 1, samples_.end());  // the first frame includes start-up
        std::sort(sorted.begin(), sorted.end());
        // With 101 samples recorded, 100 are sorted: the median is read at index 50 and the 95th
        // percentile at index 95.
        const float median = sorted[sorted.size() / 2] * 1000.0f;
        const float p95 = sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)] * 1000.0f;
        char text[160];
        std::snprintf(text, sizeof text,
                      "frame times: median %.2f ms, 95th percentile %.2f ms over %zu frames", double(median),
                      double(p95), sorted.size());
        return text;
    }

  private:
    std::vector<float> samples_;
};

// Runs the game from checked options to exit status: 0 for a normal end, 1 when steps of the
// script failed, 2 when the script or the start scene cannot be loaded.
int run(const AppOptions& o, std::chrono::steady_clock::time_point processStart) {
    const std::filesystem::path dataFolder = resolveDataFolder(o.dataDir);
    Log::setFile(o.logFile.empty() ? dataFolder / "kestrowind.log" : o.logFile);
    Log::info("Kestrowind " KW_VERSION " starting");

    // The script is checked before anything runs: a broken one stops the start with every error listed.
    std::optional<Script> script;
    if (!o.script.empty()) {
        Script s;
        std::string message;
        if (!loadScript(o.script, s, message)) {
            std::fprintf(stderr, "%s\n", message.c_str());
            Log::error("script rejected:\n" + message);
            return 2;
        }
        script = std::move(s);
    }

    // A copy, because a missing display, a failed SDL start or a failed window can each turn it on
    // later. Code below must test this one and not o.headless.
    bool headless = o.headless;
    if (!headless && !haveDisplay()) {
        headless = true;
        Log::info("no display found: running headless (no window, no sound)");
        std::fprintf(stderr, "kestrowind: no display found, running headless\n");
    }
    // Events and game controllers are started even without a window; only video depends on a
    // display.
    Uint32 subsystems = SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;
    if (!headless) subsystems |= SDL_INIT_VIDEO;
    if (SDL_Init(subsystems) != 0) {
        Log::warning(std::string("SDL could not start (") + SDL_GetError() + "): running headless");
        headless = true;
        SDL_Init(SDL_INIT_EVENTS);
    }

    WorldOptions worldOptions;
    worldOptions.seed = o.seed;
    worldOptions.dataFolder = dataFolder;
    worldOptions.logFile = o.logFile;
    World world(worldOptions);
    world.setSceneList(gameScenes());
    ControlRig& rig = world.system<ControlRig>();
    DeviceInput devices(rig, world.settings());
    UiSystem& ui = world.system<UiSystem>();

    // Declared after the world, so on return the renderer and the GL context are destroyed before
    // it.
    Window window;
    if (!headless && !window.open(o)) {
        Log::warning("running headless instead");
        headless = true;
    }
    if (headless)
        Log::info("headless: nothing is drawn" +
                  std::string(o.frames < 0 && !script ? "; runs until quit (Ctrl+C) or --frames N" : ""));

    AudioMixer& mixer = world.system<AudioMixer>();
    if (!headless) mixer.setDevice(std::make_unique<SdlAudioDevice>());

    // The size is refreshed first because density() divides the stored drawable width. It runs
    // once before the first scene loads and again on every size change; headless there is no
    // window to ask.
    auto applySize = [&] {
        if (headless) return;
        window.refreshSize();
        rig.setScreenSize({float(window.width), float(window.height)});
        ui.setScreenSize({float(window.width), float(window.height)});
        ui.setPixelDensity(window.density());
    };
    applySize();

    const int first = o.scene >= 0 ? o.scene : 0;
    if (!world.loadSceneNow(first)) {
        std::fprintf(stderr, "kestrowind: there is no scene %d (the build has %d)\n", first,
                     world.sceneCount());
        return 2;
    }

    std::unique_ptr<ScriptPlayer> player;
    std::vector<std::filesystem::path> pendingShots;
    if (script) {
        player = std::make_unique<ScriptPlayer>(std::move(*script), rig, devices);
        // The file name is only queued here, as the frame it belongs to has not been drawn yet;
        // the loop writes it after rendering. Headless runs never empty that queue, so the
        // callback is removed for them.
        player->onScreenshot = [&](const std::string& file) { pendingShots.emplace_back(file); };
        if (headless) player->onScreenshot = nullptr;
    }

    Haptics& haptics = world.system<Haptics>();
    bool focused = true;
    // This and the next flag remember what SDL was last told, so mouse capture and text input are
    // switched only on a change and not every frame.
    bool captured = false;
    bool typing = false;
    auto last = std::chrono::steady_clock::now();
    int64_t frame = 0;
    FrameTimes frameTimes;
    bool firstFrameLogged = false;
    // A negative limit means none, and a limit of 0 skips the loop entirely. The test is made only
    // here, so an iteration in which quit is requested still runs to its end and can draw and
    // capture its frame.
    while (!world.quitRequested() && (o.frames < 0 || frame < o.frames)) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    world.quit();
                    break;
                case SDL_APP_WILLENTERBACKGROUND:
                case SDL_APP_DIDENTERBACKGROUND:
                    // The system may end a backgrounded game without warning: keep the progress safe now.
                    world.settings().save();
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                        focused = false;
                        devices.setFocused(false);
                        // A level in play asks for its pause panel; it shows when the player returns.
                        if (rig.gameplayActive()) rig.tap(Control::Pause, InputSource::Keyboard);
                        Log::info("focus lost: paused");
                    } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                        focused = true;
                        devices.setFocused(true);
                    } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        applySize();
                    }
                    break;
                case SDL_KEYDOWN:
                    // Key repeats are ignored, so holding the key takes one picture. When the test
                    // fails, the key goes to the devices like any other.
                    if (e.key.keysym.scancode == SDL_SCANCODE_F12 && !e.key.repeat && !headless) {
                        pendingShots.push_back(dataFolder / ("screenshot-" + timestamp() + ".png"));
                        break;
                    }
                    devices.handle(e);
                    break;
                default:
                    devices.handle(e);
                    break;
            }
        }

        auto now = std::chrono::steady_clock::now();
        float dt = o.fixedDt > 0.0f ? o.fixedDt : std::chrono::duration<float>(now - last).count();
        // Updated even while the game stands still, so the first step after focus returns covers
        // one frame and not the whole time away.
        last = now;
        // Written as a negated test so that NaN, which fails every comparison, becomes 0 along
        // with negative values.
        if (!(dt >= 0.0f)) dt = 0.0f;

        // Haptics play on the pad when one with motors is there.
        if (devices.hasPad() != haptics.hasRumbleOutput())
            haptics.setRumbleOutput(devices.hasPad()
                                        ? Haptics::RumbleOutput([&devices](float l, float h, float s) {
                                              // Captures the devices by reference, so they must
                                              // outlive any use of this output. A new output is
                                              // set only when the presence of a pad and of an
                                              // output disagree.
                                              devices.rumble(l, h, s);
                                          })
                                        : Haptics::RumbleOutput());

        // Out of focus the game stands still (headless and scripted runs have no focus to lose).
        const bool stepping = focused || headless || player;
        if (stepping) {
            // The order matters: scripted input goes in first, then the devices run, and both are
            // done before the rig begins the frame and the world steps on it.
            if (player) player->frame(dt);
            devices.frame(dt);
            rig.beginFrame();
            world.step(dt);
        }
        if (!headless) {
            if (devices.wantsMouseCaptured() != captured) {
                captured = devices.wantsMouseCaptured();
                SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
            }
            const bool wantText = ui.focusedInputField() != nullptr;
            if (wantText != typing) {
                typing = wantText;
                wantText ? SDL_StartTextInput() : SDL_StopTextInput();
            }
            // Drawing goes on without focus, so the window still shows the frozen world and
            // follows a resize.
            window.renderer->render(world, window.width, window.height);
            // Captures belong between rendering and the swap, because the back buffer's contents
            // are undefined after swapping.
            for (const auto& shot : pendingShots)
                window.renderer->writeScreenshot(shot, window.width, window.height);
            pendingShots.clear();
            // With a limit of 10, frame 9 is the last, since 9 + 1 reaches 10. This flag hides the
            // outer time point of the same name inside this block.
            const bool last = world.quitRequested() || (o.frames >= 0 && frame + 1 >= o.frames);
            if (last && !o.screenshot.empty())
                window.renderer->writeScreenshot(o.screenshot, window.width, window.height);
            SDL_GL_SwapWindow(window.window);
            if (!firstFrameLogged) {
                firstFrameLogged = true;
                const float seconds =
                    std::chrono::duration<float>(std::chrono::steady_clock::now() - processStart).count();
                char text[96];
                std::snprintf(text, sizeof text, "first frame of '%s' drawn %.3f s after start",
                              world.activeSceneName().c_str(), double(seconds));
                Log::info(text);
            }
            // Counted from after the event polling, so a sample covers the step, the drawing and
            // the swap, but not the background delay below.
            frameTimes.add(std::chrono::duration<float>(std::chrono::steady_clock::now() - now).count());
            if (!focused) SDL_Delay(50);  // nothing to hurry for in the background
        } else if (o.fixedDt <= 0.0f) {
            // Keeps a headless run near real time. With a fixed step there is no wait: 500 frames
            // of 0.02 s simulate 10 seconds as fast as the machine allows.
            std::this_thread::sleep_for(std::chrono::milliseconds(16));  // about 60 frames a second
        }
        // Counts every pass of the loop, including those where the world did not step, so a frame
        // limit also runs down without focus.
        ++frame;
    }
    if (headless && !o.screenshot.empty())
        Log::info("headless: --screenshot " + o.screenshot.string() + " skipped");
    world.settings().save();
    int status = 0;
    if (player && player->failures() > 0) {
        Log::error(std::to_string(player->failures()) + " step(s) of the script failed");
        status = 1;
    }
    Log::info("quit after " + std::to_string(frame) + " frames");
    if (!headless) Log::info(frameTimes.summary());
    return status;
}

}  // namespace
}  // namespace kw

int main(int argc, char** argv) {
    // Taken before anything else, so the logged time to the first frame includes reading the
    // options and all start-up work.
    const auto processStart = std::chrono::steady_clock::now();
    kw::AppOptions options;
    std::string error;
    if (!kw::parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "kestrowind: %s\n", error.c_str());
        return 2;
    }
    // Help wins if both flags are given. Both return before run(), so no log is opened and SDL is
    // not started.
    if (options.help) {
        std::fputs(kw::usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("kestrowind %s\n", KW_VERSION);
        return 0;
    }
    // The window, context and devices are locals of run(), so they are gone before SDL_Quit()
    // shuts the library down.
    const int status = kw::run(options, processStart);
    SDL_Quit();
    return status;
}
