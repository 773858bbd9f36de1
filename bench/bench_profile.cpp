// The settings reader and writer on a file at the size limit: 16 MiB of blank lines with the
// settings at the end, the worst shape for a line-by-line reader. Reports the time of one
// look-up and of one two-key write, and the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/Profile.h"

namespace {

class BigFile {
  public:
    BigFile() {
        std::string templ = std::filesystem::temp_directory_path() / "pentix-bench-XXXXXX";
        folder_ = ::mkdtemp(templ.data());
        path_ = folder_ + "/pentix.ini";
        Reset();
    }
    ~BigFile() { std::filesystem::remove_all(folder_); }
    void Reset() const {
        const std::string tail = "[General]\nOpponentSkill=3\nYourFirstMove=0\n";
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << std::string((16 << 20) - tail.size() - 64, '\n') << tail;
    }
    const std::string& Path() const { return path_; }

  private:
    std::string folder_, path_;
};

double PeakMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_ReadKeyAtTheEnd(benchmark::State& state) {
    BigFile file;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            pfm::GetPrivateProfileString("General", "YourFirstMove", "1", file.Path()));
    state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_ReadKeyAtTheEnd)->Unit(benchmark::kMillisecond);

void BM_WriteBothKeys(benchmark::State& state) {
    BigFile file;
    pfm::TIniFile ini(file.Path());
    int skill = 1;
    for (auto _ : state) {
        ini.WriteInteger("General", "OpponentSkill", skill);
        ini.WriteBool("General", "YourFirstMove", skill % 2 == 0);
        skill = skill % 5 + 1;
    }
    state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_WriteBothKeys)->Unit(benchmark::kMillisecond);

}  // namespace
