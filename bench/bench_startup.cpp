// Start-up of the program beside an empty Qt window, each a fresh process, both measured in the
// same run; and what the button pictures cost when looked up through the icon theme against
// drawing our own. Runs offscreen unless DISPLAY names a display.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string Probe() {
    return (std::filesystem::path(STARTUP_PROBE_DIR) / "startup_probe").string();
}

// Wall time of one probe run, in seconds; negative when it failed.
double RunOnce(const char* mode) {
    const std::string path = Probe();
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(mode), nullptr};
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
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

void StartupBesideEmptyWindow(benchmark::State& state, const char* mode) {
    Environment();
    double empty = 0, measured = 0;
    for (auto _ : state) {
        const double e = RunOnce("empty");
        const double m = RunOnce(mode);
        if (e < 0 || m < 0) {
            state.SkipWithError("the start-up probe failed");
            return;
        }
        empty += e;
        measured += m;
        state.SetIterationTime(m);
    }
    const double n = double(state.iterations());
    state.counters["empty_ms"] = 1000 * empty / n;
    state.counters["extra_ms"] = 1000 * (measured - empty) / n;
}

void BM_ProgramStartup(benchmark::State& state) {
    StartupBesideEmptyWindow(state, "main");
}
void BM_ButtonPicturesFromIconTheme(benchmark::State& state) {
    StartupBesideEmptyWindow(state, "theme-icons");
}
void BM_ButtonPicturesOfOurOwn(benchmark::State& state) {
    StartupBesideEmptyWindow(state, "stock-glyphs");
}

}  // namespace

BENCHMARK(BM_ProgramStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ButtonPicturesFromIconTheme)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_ButtonPicturesOfOurOwn)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
