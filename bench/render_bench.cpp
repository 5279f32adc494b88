// Frames per second of the game's busiest scene at 1280 x 720 in a window under a private X server,
// the time from process start to the first menu frame, and peak memory. It runs the real executable, so
// the figures include the driver (llvmpipe under Xvfb: a software rasteriser, far slower than a phone's
// GPU; compare runs on the same machine, not with the 60 Hz budget alone).
//
//   bench_render_bench [FRAMES]        (KESTROWIND_EXE overrides the executable's path)

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "content/test_scenes.h"

namespace fs = std::filesystem;

namespace {

// Tries display numbers 170 to 229 in turn and returns the pid of the first server that comes up,
// with `display` set to its name (":170"), or -1 when none does. The caller owns that process and
// has to stop and reap it.
pid_t startXvfb(std::string& display) {
    for (int n = 170; n < 230; ++n) {
        // Either the lock file or the socket marks a number as taken, so a display already in use
        // is passed over.
        if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
            fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
            continue;
        display = ":" + std::to_string(n);
        const pid_t pid = fork();
        if (pid == 0) {
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            // Reached only when the exec failed. `_exit` skips the exit handlers and stdio buffers
            // copied from the parent, which would otherwise run or flush twice.
            _exit(127);
        }
        // The socket's appearance is the sign that clients can connect. 100 polls of 50 ms give
        // the server about 5 seconds; one that exits earlier ends the wait at once.
        for (int i = 0; i < 100; ++i) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) return pid;
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return -1;
}

struct Run {
    int status = -1;
    double wallSeconds = 0;
    long peakKilobytes = 0;
    std::string log;
};

// Runs the executable to its end and blocks meanwhile, with no time limit. The output goes through
// a file and is read back only after the child has ended, so no pipe can fill up and stall it.
Run runGame(const std::string& exe, const std::string& display, const std::vector<std::string>& args,
            const fs::path& logFile) {
    Run r;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // Set after the fork, so this program's own environment stays as it was.
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const int out = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        // The pointers borrow from `exe` and `args`, which outlive the exec call; execv needs the
        // closing null.
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, so the peak of one run does not mix with
    // another's.
    wait4(pid, &status, 0, &usage);
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // An exit code passes through, 127 meaning the exec failed; death by a signal becomes 128,
    // whichever signal it was.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    r.peakKilobytes = usage.ru_maxrss;
    std::ifstream in(logFile);
    r.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
}

// Reads the number after the last occurrence of `marker`: "median 12.5 ms" with marker "median "
// gives 12.5. A missing marker gives -1 and text that is no number gives 0, so a caller can reject
// both with `<= 0`.
double numberAfter(const std::string& text, const std::string& marker) {
    const size_t at = text.rfind(marker);
    return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + marker.size());
}

}  // namespace

int main(int argc, char** argv) {
    // At least 60 frames: "10" and a non-number (which atoi turns into 0) both become 60.
    const int frames = argc > 1 ? std::max(60, std::atoi(argv[1])) : 600;
    std::string exe = std::getenv("KESTROWIND_EXE") ? std::getenv("KESTROWIND_EXE") : "";
    // Without an override, the game is looked for one folder above this program's own: /b/bench/x
    // leads to /b/kestrowind.
    if (exe.empty())
        exe = (fs::canonical("/proc/self/exe").parent_path().parent_path() / "kestrowind").string();
    if (!fs::exists(exe)) {
        std::printf("render bench: no game executable at %s (build the kestrowind target)\n", exe.c_str());
        return 1;
    }
    std::string display;
    const pid_t xvfb = startXvfb(display);
    if (xvfb < 0) {
        std::printf("render bench: skipped, Xvfb is missing or did not start\n");
        return 0;
    }
    const auto scenes = kw::gameScenes();
    int menu = 0;
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].name.find("Menu") != std::string::npos) menu = int(i);
    // The real level is the busiest scene (guards, cover, effects); stand-ins come after it.
    int busiest = int(scenes.size()) - 1;
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].name == "Compound") busiest = int(i);
    // The pid in the name keeps runs going on at the same time apart.
    const fs::path dir = fs::temp_directory_path() / ("kw-render-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);

    const Run play = runGame(exe, display,
                             {"--size", "1280x720", "--vsync", "off", "--scene", std::to_string(busiest),
                              "--frames", std::to_string(frames), "--data-dir", (dir / "data").string()},
                             dir / "play.log");
    // A data folder of its own, so nothing the first run stored affects this start.
    const Run start = runGame(exe, display,
                              {"--size", "1280x720", "--vsync", "off", "--scene", std::to_string(menu),
                               "--frames", "2", "--data-dir", (dir / "data2").string()},
                              dir / "start.log");
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);

    const double median = numberAfter(play.log, "frame times: median ");
    const double p95 = numberAfter(play.log, "95th percentile ");
    const double firstMenu = numberAfter(start.log, "drawn ");
    if (play.status != 0 || median <= 0) {
        std::printf("render bench: the game failed (status %d)\n%s\n", play.status, play.log.c_str());
        return 1;
    }
    std::printf("scene '%s' at 1280x720, %d frames (vsync off)\n", scenes[size_t(busiest)].name.c_str(),
                frames);
    std::printf("  frame time median      %8.2f ms   (%.1f frames per second)\n", median, 1000.0 / median);
    std::printf("  frame time 95th pct    %8.2f ms\n", p95);
    std::printf("  ratio to 16.7 ms (60 Hz) median %.2f, 95th pct %.2f\n", median / 16.7, p95 / 16.7);
    std::printf("  peak memory            %8.1f MB\n", double(play.peakKilobytes) / 1024.0);
    std::printf("start-up to the first frame of '%s': %.3f s (whole run %.3f s)\n",
                scenes[size_t(menu)].name.c_str(), firstMenu, start.wallSeconds);
    // With an error code remove_all does not throw on a file it can't delete, so the results
    // already printed still end in success.
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
