// Start-up of the program to its first frame, beside the least a Qt window with text loads, each
// a fresh process, both measured in turn in the same run; and what the button pictures cost when
// looked up through the icon theme against drawing our own, beside an empty window.
//
// The first frame: under a display (Xvfb), the first damage the server reports on a window of the
// probe; offscreen (without DISPLAY), the probe's word that its first paint has been flushed to
// its backing store. Peak memory: the probe's highest resident size up to then.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef STARTUP_WITH_XDAMAGE
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#endif

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTimeoutMs = 30000;

struct Start {
    double frameSeconds = -1;  // negative when the probe failed
    long peakKib = 0;
};

std::string Probe() {
    return (std::filesystem::path(STARTUP_PROBE_DIR) / "startup_probe").string();
}

#ifdef STARTUP_WITH_XDAMAGE
// Watches the display for the windows a new client makes and the first damage to any of them.
class DamageWatch {
  public:
    DamageWatch() {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) return;
        display_ = XOpenDisplay(name);
        int error = 0;
        if (display_ && !XDamageQueryExtension(display_, &damageEvent_, &error)) {
            XCloseDisplay(display_);
            display_ = nullptr;
        }
        // A window gone before its damage object is made is no failure of the bench.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~DamageWatch() {
        if (display_) XCloseDisplay(display_);
    }
    bool Active() const { return display_ != nullptr; }
    void Arm() {
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XSync(display_, True);
    }
    // Waits for the first damage; false on a timeout.
    bool WaitForDamage(Clock::time_point deadline) {
        for (;;) {
            while (XPending(display_)) {
                XEvent e;
                XNextEvent(display_, &e);
                if (e.type == CreateNotify)
                    XDamageCreate(display_, e.xcreatewindow.window, XDamageReportNonEmpty);
                else if (e.type == damageEvent_ + XDamageNotify)
                    return Disarm(), true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return Disarm(), false;
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            poll(&p, 1, int(left.count()));
        }
    }

  private:
    void Disarm() {
        XSelectInput(display_, DefaultRootWindow(display_), NoEventMask);
        XSync(display_, True);
    }
    Display* display_ = nullptr;
    int damageEvent_ = 0;
};
#else
struct DamageWatch {
    bool Active() const { return false; }
    void Arm() {}
    bool WaitForDamage(Clock::time_point) { return false; }
};
#endif

// One probe run to its first frame; then the probe is ended.
Start RunOnce(const char* mode, DamageWatch& damage) {
    Start result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return result;
    const std::string path = Probe(), fd = std::to_string(pipeFds[1]);
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(mode),
                    const_cast<char*>(fd.c_str()), nullptr};
    if (damage.Active()) damage.Arm();
    const auto start = Clock::now();
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0;
    close(pipeFds[1]);
    if (!spawned) {
        close(pipeFds[0]);
        return result;
    }
    const auto deadline = start + std::chrono::milliseconds(kTimeoutMs);
    bool framed = false;
    if (damage.Active()) {
        framed = damage.WaitForDamage(deadline);
    } else {
        pollfd p{pipeFds[0], POLLIN, 0};
        char byte = 0;
        framed = poll(&p, 1, kTimeoutMs) == 1 && read(pipeFds[0], &byte, 1) == 1;
    }
    const auto frame = Clock::now();
    // The probe's own word comes after the damage (or never, had it failed).
    if (framed && damage.Active()) {
        pollfd p{pipeFds[0], POLLIN, 0};
        char byte = 0;
        framed = poll(&p, 1, kTimeoutMs) == 1 && read(pipeFds[0], &byte, 1) == 1;
    }
    close(pipeFds[0]);
    kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !framed) return result;
    result.frameSeconds = std::chrono::duration<double>(frame - start).count();
    result.peakKib = usage.ru_maxrss;
    return result;
}

void Environment() {
    static bool done = false;
    if (done) return;
    done = true;
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Settings of the measured program go to a scratch folder, never the user's.
    const auto dir = std::filesystem::temp_directory_path() / "pentix-bench-startup";
    std::filesystem::create_directories(dir / "runtime");
    std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
}

// Both probes in turn at every iteration, so that the machine's load falls on both alike.
void StartupBeside(benchmark::State& state, const char* mode, const char* baseline) {
    Environment();
    DamageWatch damage;
    double baseTime = 0, time = 0, basePeak = 0, peak = 0;
    for (auto _ : state) {
        const Start b = RunOnce(baseline, damage);
        const Start m = RunOnce(mode, damage);
        if (b.frameSeconds < 0 || m.frameSeconds < 0) {
            state.SkipWithError("the start-up probe failed");
            return;
        }
        baseTime += b.frameSeconds;
        time += m.frameSeconds;
        basePeak += double(b.peakKib);
        peak += double(m.peakKib);
        state.SetIterationTime(m.frameSeconds);
    }
    const double n = double(state.iterations());
    state.counters["base_ms"] = 1000 * baseTime / n;
    state.counters["time_ratio"] = time / baseTime;
    state.counters["peak_MiB"] = peak / n / 1024;
    state.counters["base_peak_MiB"] = basePeak / n / 1024;
    state.counters["memory_ratio"] = peak / basePeak;
    state.SetLabel(damage.Active() ? "first damage on the display" : "first flush offscreen");
}

void BM_ProgramStartup(benchmark::State& state) {
    StartupBeside(state, "main", "text");
}
void BM_ButtonPicturesFromIconTheme(benchmark::State& state) {
    StartupBeside(state, "theme-icons", "empty");
}
void BM_ButtonPicturesOfOurOwn(benchmark::State& state) {
    StartupBeside(state, "stock-glyphs", "empty");
}

}  // namespace

BENCHMARK(BM_ProgramStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ButtonPicturesFromIconTheme)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_ButtonPicturesOfOurOwn)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
