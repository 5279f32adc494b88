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

}  // namespace
}  // namespace kw
