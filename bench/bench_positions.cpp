// One computer move at skill 5 in 16 middle games of 20 to 41 stones on every board shape and
// rule the brain plays, beside the window's 16 x 16 board of five or more measured in the same
// run. The games are played on each board itself, by the engine at depth 2 with a random stone
// now and then, from the same seeds; a game where the computer could win at once is left out,
// as its move takes a microsecond and says nothing of the search. Counters: the median and the
// mean move in microseconds, the time per cell against 16 x 16 five or more by each (1 = as
// fast per cell), and the literal engine's median on the same positions with the ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/Position.h"
#include "reference/BoardEngine.h"
#include "reference/Twin.h"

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

// Whether a computer stone wins at once: then the search takes the first such cell without
// looking ahead, and the position is no middle game.
template <class TTwinType>
bool ComputerWinsAtOnce(TTwinType& twin) {
    for (int cell = 0; cell < twin.Width() * twin.Height(); ++cell) {
        if (!twin.Empty(cell)) continue;
        twin.Place(cell, true);
        const bool wins = twin.State() == Engine::TGameState::gsComputerFive;
        twin.Remove(cell, true);
        if (wins) return true;
    }
    return false;
}

// Middle games played on the twin's board: `count` games, the k-th kept one of 20 + 3 (k mod 8)
// stones, the game going on, the computer to move and no computer stone winning at once.
template <class TTwinType>
std::vector<std::vector<Twin::Stone>> SelfPlayGames(TTwinType& twin, int count) {
    std::vector<std::vector<Twin::Stone>> games;
    const int w = twin.Width(), h = twin.Height();
    auto& position = twin.Fast();
    for (int g = 0; static_cast<int>(games.size()) < count && g < 50 * count; ++g) {
        std::mt19937 rng(static_cast<std::uint32_t>(1000 + g));
        const int length = 20 + 3 * (static_cast<int>(games.size()) % 8);
        twin.Reset();
        std::vector<Twin::Stone> stones;
        auto play = [&](int cell, bool computer) {
            twin.Place(cell, computer);
            if (twin.State() != Engine::TGameState::gsGoesOn) {
                twin.Remove(cell, computer);
                return false;
            }
            stones.push_back({cell, computer});
            return true;
        };
        play((h / 2) * w + w / 2, true);
        bool computer = false;
        for (int tries = 0; static_cast<int>(stones.size()) < length && tries < 1000; ++tries) {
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
        if (stones.back().computer) {  // the computer is to move
            twin.Remove(stones.back().cell, true);
            stones.pop_back();
        }
        if (!ComputerWinsAtOnce(twin)) games.push_back(stones);
    }
    return games;
}

struct Timing {
    double fast = 0, literal = 0;  // medians over the positions, microseconds
    double fastMean = 0;
    int positions = 0;
};

constexpr int kGames = 16;

// One shape's middle games and the fast move's times on each, run by run.
template <class TGeometry, Engine::TWinRule kRule>
class TShapeRun {
  public:
    TShapeRun(int width, int height) : twin_(width, height) {
        for (auto& game : SelfPlayGames(twin_, kGames)) {
            twin_.SetUp(game);
            if (twin_.State() == Engine::TGameState::gsGoesOn) games_.push_back(std::move(game));
        }
        times_.resize(games_.size());
    }

    // Times the fast move once on every position, after one move untimed, as setting up the
    // position leaves the caches full of the literal engine's board.
    void Run() {
        for (std::size_t i = 0; i < games_.size(); ++i) {
            twin_.SetUp(games_[i]);
            auto& position = twin_.Fast();
            auto move = [&] {
                const auto played = position.ComputerMove(kSkill);
                benchmark::DoNotOptimize(played);
                position.RemoveStone(played.Cell, Engine::TSide::sdComputer);
            };
            move();
            times_[i].push_back(Microseconds(move));
        }
    }

    // Per position the median of the runs; the literal move timed once when asked.
    Timing Result(bool literalToo) {
        std::vector<double> fast, literal;
        for (std::size_t i = 0; i < games_.size(); ++i) {
            fast.push_back(Median(times_[i]));
            if (!literalToo) continue;
            twin_.SetUp(games_[i]);
            auto& e = twin_.Literal();
            e.SearchDepth = kSkill;
            literal.push_back(Microseconds([&] {
                const auto cell = e.ComputerMove();
                benchmark::DoNotOptimize(cell);
                e.RemoveStone(cell, true);
            }));
        }
        double sum = 0;
        for (double t : fast) sum += t;
        return {Median(fast), literalToo ? Median(literal) : 0,
                sum / static_cast<double>(fast.size()), static_cast<int>(fast.size())};
    }

  private:
    Twin::TTwin<TGeometry, kRule> twin_;
    std::vector<std::vector<Twin::Stone>> games_;
    std::vector<std::vector<double>> times_;
};

// The shape and the window's board timed in turn, run by run, so that the machine's load falls
// on both alike.
template <class TGeometry, Engine::TWinRule kRule>
std::pair<Timing, Timing> TimeBeside(int width, int height, int runs) {
    TShapeRun<Engine::TSquare16, Engine::wrFiveOrMore> window(16, 16);
    TShapeRun<TGeometry, kRule> shape(width, height);
    for (int r = 0; r < runs; ++r) {
        window.Run();
        shape.Run();
    }
    return {shape.Result(true), window.Result(false)};
}

template <Engine::TWinRule kRule>
std::pair<Timing, Timing> TimeShape(int width, int height, int runs) {
    if (width == 16 && height == 16)
        return TimeBeside<Engine::TSquare16, kRule>(width, height, runs);
    if (width * height <= Engine::TSmallBoard::kMaxCells)
        return TimeBeside<Engine::TSmallBoard, kRule>(width, height, runs);
    return TimeBeside<Engine::TAnyBoard, kRule>(width, height, runs);
}

constexpr int kRuns = 15;

void Report(benchmark::State& state, int width, int height, const Timing& shape,
            const Timing& window) {
    const double cells = width * height;
    state.counters["median_us"] = shape.fast;
    state.counters["window_median_us"] = window.fast;
    state.counters["per_cell_vs_window"] = (shape.fast / cells) / (window.fast / 256);
    state.counters["mean_us"] = shape.fastMean;
    state.counters["window_mean_us"] = window.fastMean;
    state.counters["mean_per_cell_vs_window"] = (shape.fastMean / cells) / (window.fastMean / 256);
    state.counters["literal_us"] = shape.literal;
    state.counters["ratio"] = shape.literal / shape.fast;
    state.counters["positions"] = shape.positions;
}

void BM_SkillFiveMove(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const auto rule = static_cast<Engine::TWinRule>(state.range(2));
    Timing shape, window;
    for (auto _ : state) {
        std::tie(shape, window) = rule == Engine::wrFiveOrMore
                                      ? TimeShape<Engine::wrFiveOrMore>(width, height, kRuns)
                                      : TimeShape<Engine::wrExactlyFive>(width, height, kRuns);
    }
    Report(state, width, height, shape, window);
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

// The window's board with its sizes chosen at run time (the brain's byte-cell board made 16 x 16)
// beside the one whose sizes the compiler knows, on the same games: per_cell_vs_window is then
// the cost of knowing them late. BM_SkillFiveMove/16/16/0 is the control, the fixed board
// beside itself.
void BM_RuntimeWindowBoard(benchmark::State& state) {
    Timing shape, window;
    for (auto _ : state)
        std::tie(shape, window) =
            TimeBeside<Engine::TSmallBoard, Engine::wrFiveOrMore>(16, 16, kRuns);
    Report(state, 16, 16, shape, window);
}
BENCHMARK(BM_RuntimeWindowBoard)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
