#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include "support/test_world.h"

namespace kw {
namespace {

namespace fs = std::filesystem;

std::string findOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        const fs::path candidate = fs::path(all.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

/// A private X server on the first free display from :140 up, stopped when the test ends.
class Xvfb {
  public:
    bool start(std::string& why) {
        const std::string server = findOnPath("Xvfb");
        if (server.empty()) {
            why = "Xvfb is not installed (apt-get install xvfb)";
            return false;
        }
        for (int n = 140; n < 200; ++n) {
            if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
                fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
                continue;
            display_ = ":" + std::to_string(n);
            pid_ = ::fork();
            if (pid_ == 0) {
                const int devnull = ::open("/dev/null", O_WRONLY);
                if (devnull >= 0) {
                    ::dup2(devnull, 1);
                    ::dup2(devnull, 2);
                }
                ::execl(server.c_str(), "Xvfb", display_.c_str(), "-screen", "0", "1280x720x24", "-nolisten",
                        "tcp", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(n);
            for (int i = 0; i < 100; ++i) {
                if (fs::exists(socket)) return true;
                int status = 0;
                if (::waitpid(pid_, &status, WNOHANG) == pid_) break;  // lost the race for this display
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            stop();
        }
        why = "Xvfb did not start on any display from :140 to :199";
        return false;
    }
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }
    ~Xvfb() { stop(); }
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

/// Runs the game on a display and returns its exit status.
int runGame(const std::string& display, const std::vector<std::string>& args, const fs::path& logFile) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound card on a test machine
        const int out = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(KW_GAME_EXECUTABLE));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(KW_GAME_EXECUTABLE, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool load(const fs::path& file) {
        int channels = 0;
        unsigned char* data = stbi_load(file.c_str(), &width, &height, &channels, 3);
        if (!data) return false;
        rgb.assign(data, data + size_t(width) * size_t(height) * 3);
        stbi_image_free(data);
        return true;
    }
    const unsigned char* at(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
    /// Distinct colours in a region given as parts of the picture (0..1 from the top-left), each channel
    /// quantised to 16 levels so that smooth gradients do not count as many.
    size_t distinctColours(float x0, float y0, float x1, float y1) const {
        std::set<int> seen;
        for (int y = int(y0 * float(height)); y < int(y1 * float(height)); ++y)
            for (int x = int(x0 * float(width)); x < int(x1 * float(width)); ++x) {
                const unsigned char* p = at(x, y);
                seen.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
            }
        return seen.size();
    }
    /// Pixels in a region within `tolerance` of a colour on every channel.
    int pixelsNear(float x0, float y0, float x1, float y1, int r, int g, int b, int tolerance = 30) const {
        int n = 0;
        for (int y = int(y0 * float(height)); y < int(y1 * float(height)); ++y)
            for (int x = int(x0 * float(width)); x < int(x1 * float(width)); ++x) {
                const unsigned char* p = at(x, y);
                n += std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
                     std::abs(p[2] - b) <= tolerance;
            }
        return n;
    }
    /// Nearly white pixels: text and marks drawn over the scene.
    int brightPixels(float x0, float y0, float x1, float y1) const {
        return pixelsNear(x0, y0, x1, y1, 245, 245, 245, 20);
    }
};

TEST(Window, IntroMenuAndLevelAreDrawnWithTheirInterface) {
    Xvfb x;
    std::string why;
    if (!x.start(why)) GTEST_SKIP() << why;

    test::TempDir dir;
    const fs::path script = dir / "play.kws";
    std::ofstream(script) << "# from the intro to the menu, then into the level\n"
                             "waitfor PlayButton 15\n"
                             "frames 10\n"
                             "screenshot "
                          << (dir / "menu.png").string()
                          << "\n"
                             "tap PlayButton\n"
                             "waitfor GameplayCanvas 15\n"
                             "stick 0 1\n"
                             "wait 0.5\n"
                             "stick 0 0\n"
                             "look 15 0\n"
                             "frames 10\n"
                             "screenshot "
                          << (dir / "level.png").string()
                          << "\n"
                             "quit\n";
    const fs::path log = dir / "game.log";
    const int status =
        runGame(x.display(),
                {"--windowed", "--size", "1280x720", "--fixed-dt", "0.02", "--vsync", "off", "--data-dir",
                 (dir / "data").string(), "--script", script.string(), "--frames", "3000"},
                log);
    std::ifstream logText(log);
    const std::string output((std::istreambuf_iterator<char>(logText)), std::istreambuf_iterator<char>());
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("renderer: "), std::string::npos) << output;

    Picture menu, level;
    ASSERT_TRUE(menu.load(dir / "menu.png")) << output;
    ASSERT_TRUE(level.load(dir / "level.png")) << output;
    ASSERT_EQ(menu.width, 1280);
    ASSERT_EQ(menu.height, 720);

    // Menu: the scene behind (right side) and the panel with its button (left side) are both drawn.
    EXPECT_GE(menu.distinctColours(0.5f, 0.0f, 1.0f, 1.0f), 12u);
    const unsigned char* button = menu.at(int(0.08f * 1280), int(0.45f * 720));
    EXPECT_GT(button[0], 150) << "the play button's orange plate";
    EXPECT_LT(button[2], 90);
    EXPECT_GT(menu.brightPixels(0.13f, 0.40f, 0.28f, 0.50f), 150) << "the PLAY label";
    EXPECT_GT(menu.pixelsNear(0.0f, 0.0f, 0.4f, 0.2f, 242, 199, 89, 40), 300) << "the gold title";

    // Level: sky, walls, ground and crates make many colours; the HUD texts and crosshair are drawn.
    EXPECT_GE(level.distinctColours(0.0f, 0.15f, 1.0f, 0.85f), 20u);
    EXPECT_NE(level.at(640, 100)[2], level.at(640, 650)[2]) << "sky above, ground below";
    EXPECT_GT(level.brightPixels(0.44f, 0.0f, 0.56f, 0.12f), 40) << "the kill counter";
    EXPECT_GT(level.brightPixels(0.0f, 0.0f, 0.2f, 0.12f), 40) << "the level number";
    EXPECT_GT(level.brightPixels(0.48f, 0.47f, 0.52f, 0.53f), 20) << "the crosshair";
}

/// The ads of the local service and the HUD of the stand-in level, as a player meets them: the menu's
/// gun selection (banner), settings (an interstitial, then the rectangle banner), the coin video
/// (rewarded, counting down, with a skip button); in the level the minimap and compass, the damage
/// markers of enemies shooting from behind, and the pause panel with its video ad.
TEST(Window, HudMarkersAndAdOverlaysAreDrawn) {
    Xvfb x;
    std::string why;
    if (!x.start(why)) GTEST_SKIP() << why;

    test::TempDir dir;
    auto shot = [&](const char* name) { return "screenshot " + (dir / name).string() + "\n"; };
    const fs::path script = dir / "hud.kws";
    std::ofstream(script) << "waitfor PlayButton 15\n"
                             "frames 5\n"
                             "tap GunsButton\n"
                             "frames 5\n"
                          << shot("banner.png")
                          << "tap GunsCloseButton\n"
                             "frames 2\n"
                             "tap SettingsButton\n"
                             "frames 5\n"
                          << shot("interstitial.png")
                          << "wait 2.5\n"  // an interstitial closes by itself after 2 s
                          << shot("rect.png")
                          << "tap SettingsCloseButton\n"
                             "frames 2\n"
                             "tap FreeCoinsButton\n"
                             "wait 1.2\n"
                          << shot("rewarded.png")
                          << "wait 4.5\n"  // watched to the end: the coins come and the menu is back
                             "frames 3\n"
                          << shot("after.png") << "quit\n";
    // The HUD on its own, in the stand-in yard that follows the first level in the build.
    const fs::path yardScript = dir / "yard.kws";
    std::ofstream(yardScript) << "waitfor GameplayCanvas 15\n"
                                 "look 150 0\n"  // turn away from the enemies: they shoot the player's back
                                 "wait 2.0\n"
                              << shot("hud.png")
                              << "press pause\n"
                                 "frames 5\n"
                              << shot("video.png")
                              << "tap AdSkipButton\n"
                                 "frames 5\n"
                              << shot("paused.png") << "quit\n";
    std::string output;
    for (const auto& [run, extra] : {std::pair{script, std::vector<std::string>{}},
                                     {yardScript, std::vector<std::string>{"--scene", "3"}}}) {
        const fs::path log = dir / "game.log";
        std::vector<std::string> args{"--windowed", "--size",     "1280x720",
                                      "--fixed-dt", "0.02",       "--vsync",
                                      "off",        "--data-dir", (dir / "data").string(),
                                      "--script",   run.string(), "--frames",
                                      "5000"};
        args.insert(args.end(), extra.begin(), extra.end());
        const int status = runGame(x.display(), args, log);
        std::ifstream logText(log);
        output = std::string((std::istreambuf_iterator<char>(logText)), std::istreambuf_iterator<char>());
        ASSERT_EQ(status, 0) << output;
    }

    Picture banner, interstitial, rect, rewarded, after, hud, video, paused;
    for (auto [picture, name] : {std::pair{&banner, "banner.png"},
                                 {&interstitial, "interstitial.png"},
                                 {&rect, "rect.png"},
                                 {&rewarded, "rewarded.png"},
                                 {&after, "after.png"},
                                 {&hud, "hud.png"},
                                 {&video, "video.png"},
                                 {&paused, "paused.png"}})
        ASSERT_TRUE(picture->load(dir / name)) << name << "\n" << output;
    const int w = banner.width, h = banner.height;
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 720);
    auto area = [&](float x0, float y0, float x1, float y1) {
        return (int(x1 * float(w)) - int(x0 * float(w))) * (int(y1 * float(h)) - int(y0 * float(h)));
    };
    // The ads' own colours (see the local ad service's overlay).
    auto bannerBlue = [](const Picture& p, float x0, float y0, float x1, float y1) {
        return p.pixelsNear(x0, y0, x1, y1, 38, 51, 77, 10);
    };
    auto rectBlue = [](const Picture& p, float x0, float y0, float x1, float y1) {
        return p.pixelsNear(x0, y0, x1, y1, 51, 64, 89, 10);
    };
    auto fullScreen = [&](const Picture& p) { return p.pixelsNear(0, 0, 1, 1, 13, 13, 20, 8); };
    auto skipPlate = [](const Picture& p) {
        return p.pixelsNear(0.875f, 0.03f, 0.98f, 0.1f, 77, 77, 89, 10);
    };

    // The banner runs along the whole top edge, 50 pixels high, and only there; the panel's stars show.
    EXPECT_GT(bannerBlue(banner, 0.0f, 0.0f, 1.0f, 0.065f), area(0.0f, 0.0f, 1.0f, 0.065f) * 9 / 10);
    EXPECT_LT(bannerBlue(banner, 0.0f, 0.075f, 1.0f, 1.0f), 200);
    EXPECT_GT(banner.pixelsNear(0.47f, 0.62f, 0.58f, 0.67f, 255, 204, 51, 40), 150) << "the gold stars";

    // The interstitial covers the whole screen, with its title and no skip button.
    EXPECT_GT(fullScreen(interstitial), area(0, 0, 1, 1) * 95 / 100);
    EXPECT_GT(interstitial.brightPixels(0.35f, 0.45f, 0.65f, 0.55f), 200);
    EXPECT_LT(skipPlate(interstitial), 20);

    // Closed after 2 s; the 300 x 250 rectangle banner sits in the bottom-left corner, and only there.
    EXPECT_LT(fullScreen(rect), area(0, 0, 1, 1) / 4);
    const float rw = 300.0f / 1280.0f, rh = 250.0f / 720.0f;
    EXPECT_GT(rectBlue(rect, 0.0f, 1.0f - rh, rw, 1.0f), area(0.0f, 1.0f - rh, rw, 1.0f) * 9 / 10);
    EXPECT_LT(
        rectBlue(rect, rw + 0.01f, 0.5f, 1.0f, 1.0f) + rectBlue(rect, 0.0f, 0.0f, 1.0f, 1.0f - rh - 0.01f),
        200);
    // The settings switches are drawn icons: white shapes on their blue plates.
    EXPECT_GT(rect.brightPixels(0.53f, 0.45f, 0.58f, 0.53f), 150) << "the speaker icon";

    // The rewarded video: full screen, the countdown low down, the skip button top right.
    EXPECT_GT(fullScreen(rewarded), area(0, 0, 1, 1) * 85 / 100);
    EXPECT_GT(skipPlate(rewarded), area(0.875f, 0.03f, 0.98f, 0.1f) / 2);
    EXPECT_GT(rewarded.brightPixels(0.4f, 0.76f, 0.6f, 0.84f), 100) << "Reward in 4";
    // Watched to the end: gone again, the menu's play button shows.
    EXPECT_LT(fullScreen(after), area(0, 0, 1, 1) / 4);
    EXPECT_GT(after.at(int(0.08f * 1280), int(0.45f * 720))[0], 150);

    // The level: the minimap in the top-right corner with the enemies as red dots and the objectives as
    // gold stars, the player's white arrow in its middle, and the compass strip above it.
    const float mx0 = 1045.0f / 1280, my0 = 74.0f / 720, mx1 = 1235.0f / 1280, my1 = 264.0f / 720;
    EXPECT_GT(hud.pixelsNear(mx0, my0, mx1, my1, 242, 56, 46, 40), 40) << "enemy dots";
    EXPECT_GT(hud.pixelsNear(mx0, my0, mx1, my1, 255, 209, 51, 40), 40) << "objective stars";
    EXPECT_GT(hud.brightPixels(1130.0f / 1280, 158.0f / 720, 1150.0f / 1280, 180.0f / 720), 15) << "arrow";
    EXPECT_GT(hud.brightPixels(1020.0f / 1280, 16.0f / 720, 1260.0f / 1280, 46.0f / 720), 80) << "compass";
    // The enemies are behind and to the left of the turned player: the markers sit low on the left of
    // the circle round the crosshair, none at its top.
    EXPECT_GT(hud.pixelsNear(0.38f, 0.6f, 0.5f, 0.76f, 235, 31, 26, 40), 300) << "damage markers";
    EXPECT_LT(hud.pixelsNear(0.4f, 0.2f, 0.6f, 0.4f, 235, 31, 26, 40), 20);
    // The shots took some of the health bar (it showed 80 %).
    const int green = hud.pixelsNear(20.0f / 1280, 69.0f / 720, 240.0f / 1280, 83.0f / 720, 51, 204, 77, 30);
    EXPECT_LT(green, 176 * 14 * 95 / 100);
    EXPECT_GT(green, 176 * 14 / 2);

    // Pausing shows the video ad with its skip button over everything...
    EXPECT_GT(fullScreen(video), area(0, 0, 1, 1) * 85 / 100);
    EXPECT_GT(skipPlate(video), area(0.875f, 0.03f, 0.98f, 0.1f) / 2);
    // ...skipped, the pause panel with its drawn play icon and the rectangle banner; the minimap is hidden.
    EXPECT_LT(fullScreen(paused), area(0, 0, 1, 1) / 4);
    EXPECT_GT(rectBlue(paused, 0.0f, 1.0f - rh, rw, 1.0f), area(0.0f, 1.0f - rh, rw, 1.0f) * 9 / 10);
    EXPECT_GT(paused.pixelsNear(0.41f, 0.48f, 0.48f, 0.6f, 51, 153, 77, 25), 1000) << "the resume plate";
    EXPECT_GT(paused.brightPixels(0.43f, 0.5f, 0.465f, 0.58f), 200) << "its play icon";
    EXPECT_EQ(paused.pixelsNear(mx0, my0, mx1, my1, 242, 56, 46, 40), 0) << "the navigation HUD is hidden";
}

}  // namespace
}  // namespace kw
