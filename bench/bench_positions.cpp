// One computer move at skill 5 in middle games of 20 to 41 stones on every board shape and rule
// the brain plays, beside the window's 16 x 16 board of five or more measured in the same run.
// The games are played on each board itself, by the engine at depth 2 with a random stone now
// and then, from the same seeds. Counters: the median move in
// microseconds, the time per cell against 16 x 16 five or more (1 = as fast per cell), and the
// literal engine's median on the same positions with the ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "BoardEngine.h"
#include "Position.h"
#include "Twin.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSkill = 5;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <typename F>
double Microseconds(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Middle games played on the twin's board: `count` games, game g of 20 + 3g stones, the side to
// move the computer's.
template <class TTwinType>
std::vector<std::vector<Twin::Stone>> SelfPlayGames(TTwinType& twin, int count) {
    std::vector<std::vector<Twin::Stone>> games;
    const int w = twin.Width(), h = twin.Height();
    auto& position = twin.Fast();
    for (int g = 0; g < count; ++g) {
        std::mt19937 rng(static_cast<std::uint32_t>(1000 + g));
        twin.Reset();
        std::vector<Twin::Stone> stones;
        auto play = [&](int cell, bool computer) {
            twin.Place(cell, computer);
            if (twin.State() != Engine::kGameGoesOn) {
                twin.Remove(cell, computer);
                return false;
            }
            stones.push_back({cell, computer});
            return true;
        };
        play((h / 2) * w + w / 2, true);
        bool computer = false;
        for (int tries = 0; static_cast<int>(stones.size()) < 20 + 3 * g && tries < 1000; ++tries) {
            int cell = position.SearchMove(2, Engine::SideOf(computer)).Cell;
            if (rng() % 4 == 0 || !twin.Empty(cell)) {
                const Twin::Stone& near = stones[rng() % stones.size()];
                const int r = near.cell / w + static_cast<int>(rng() % 5) - 2;
                const int c = near.cell % w + static_cast<int>(rng() % 5) - 2;
                if (r < 0 || r >= h || c < 0 || c >= w || !twin.Empty(r * w + c)) continue;
                cell = r * w + c;
            }
            if (play(cell, computer)) computer = !computer;
        }
        if (stones.back().computer) stones.pop_back();  // the computer is to move
        games.push_back(stones);
    }
    return games;
}

struct Timing {
    double fast = 0, literal = 0;  // medians over the positions, microseconds
    int positions = 0;
};

// The fast move timed `runs` times per position (median), the literal move once.
template <class TGeometry, Engine::TWinRule kRule>
Timing TimeMoves(int width, int height, int runs, bool literalToo) {
    Twin::TTwin<TGeometry, kRule> twin(width, height);
    std::vector<double> fast, literal;
    for (const auto& game : SelfPlayGames(twin, 8)) {
        twin.SetUp(game);
        if (twin.State() != Engine::kGameGoesOn) continue;
        auto& position = twin.Fast();
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            times.push_back(Microseconds([&] {
                const auto move = position.ComputerMove(kSkill);
                benchmark::DoNotOptimize(move);
                position.RemoveStone(move.Cell, Engine::TSide::sdComputer);
            }));
        }
        fast.push_back(Median(times));
        if (literalToo) {
            auto& e = twin.Literal();
            e.SearchDepth = kSkill;
            literal.push_back(Microseconds([&] {
                const auto cell = e.ComputerMove();
                benchmark::DoNotOptimize(cell);
                e.RemoveStone(cell, true);
            }));
        }
    }
    return {Median(fast), literalToo ? Median(literal) : 0, static_cast<int>(fast.size())};
}

template <Engine::TWinRule kRule>
Timing TimeShape(int width, int height, int runs, bool literalToo) {
    if (width == 16 && height == 16)
        return TimeMoves<Engine::TSquare16, kRule>(width, height, runs, literalToo);
    if (width * height <= Engine::TSmallBoard::kMaxCells)
        return TimeMoves<Engine::TSmallBoard, kRule>(width, height, runs, literalToo);
    return TimeMoves<Engine::TAnyBoard, kRule>(width, height, runs, literalToo);
}

void BM_SkillFiveMove(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const auto rule = static_cast<Engine::TWinRule>(state.range(2));
    constexpr int kRuns = 15;
    Timing shape, window;
    for (auto _ : state) {
        window = TimeShape<Engine::wrFiveOrMore>(16, 16, kRuns, false);
        shape = rule == Engine::wrFiveOrMore
                    ? TimeShape<Engine::wrFiveOrMore>(width, height, kRuns, true)
                    : TimeShape<Engine::wrExactlyFive>(width, height, kRuns, true);
    }
    const double perCell = shape.fast / (width * height), windowPerCell = window.fast / 256;
    state.counters["median_us"] = shape.fast;
    state.counters["window_median_us"] = window.fast;
    state.counters["per_cell_vs_window"] = perCell / windowPerCell;
    state.counters["literal_us"] = shape.literal;
    state.counters["ratio"] = shape.literal / shape.fast;
    state.counters["positions"] = shape.positions;
}
BENCHMARK(BM_SkillFiveMove)
    ->ArgNames({"w", "h", "rule"})
    ->Args({16, 16, 0})
    ->Args({15, 15, 0})
    ->Args({20, 20, 0})
    ->Args({22, 22, 0})
    ->Args({7, 19, 0})
    ->Args({15, 15, 1})
    ->Args({16, 16, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
