// The engine of any board size: one computer move at each skill on boards that tournaments use,
// on the middle games placed at the centre of the board, beside the window's 16 x 16 engine.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BoardEngine.h"
#include "Engine.h"
#include "Positions.h"

namespace {

// Middle game `n` (1-8) moved to the centre of a width x height board.
template <typename TCell>
void SetUp(Engine::TBoardEngine<TCell>& e, int n) {
    e.ResetBoard();
    const int dx = (e.Width() - 16) / 2, dy = (e.Height() - 16) / 2;
    for (const auto& s :
         Positions::Parse(Positions::MiddleGames()[static_cast<std::size_t>(n - 1)])) {
        const int x = s.cell % 16 + dx, y = s.cell / 16 + dy;
        if (x >= 0 && x < e.Width() && y >= 0 && y < e.Height())
            e.PlaceStone(static_cast<TCell>(y * e.Width() + x), s.computer);
    }
}

template <typename TCell>
void BM_AnyBoardMove(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0)), skill = static_cast<int>(state.range(1));
    // Under renju the fourth argument tells whether the computer is black.
    Engine::TBoardEngine<TCell> e(side, side, static_cast<Engine::TWinRule>(state.range(2)),
                                  state.range(3) != 0);
    e.SearchDepth = static_cast<std::uint8_t>(skill);
    int position = 1;
    for (auto _ : state) {
        state.PauseTiming();
        SetUp(e, position);
        position = position % static_cast<int>(Positions::MiddleGames().size()) + 1;
        state.ResumeTiming();
        benchmark::DoNotOptimize(e.ComputerMove());
    }
}
BENCHMARK(BM_AnyBoardMove<std::uint8_t>)
    ->ArgNames({"side", "skill", "rule", "black"})
    ->ArgsProduct({{15, 16}, {1, 3, 5}, {0, 1}, {0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnyBoardMove<std::uint16_t>)
    ->ArgNames({"side", "skill", "rule", "black"})
    ->ArgsProduct({{20, 22}, {1, 3, 5}, {0, 1}, {0}})
    ->Unit(benchmark::kMillisecond);
// Renju beside exactly five, which it plays for black, on the standard 15 x 15: the forbidden
// points cost the difference. Black the computer (its own candidates are tested) and the human.
BENCHMARK(BM_AnyBoardMove<std::uint8_t>)
    ->Name("BM_RenjuMove")
    ->ArgNames({"side", "skill", "rule", "black"})
    ->ArgsProduct({{15}, {5}, {1, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_WindowEngineMove(benchmark::State& state) {
    Engine::SearchDepth = static_cast<std::uint8_t>(state.range(0));
    int position = 1;
    for (auto _ : state) {
        state.PauseTiming();
        Positions::SetUpEngine(
            Positions::Parse(Positions::MiddleGames()[static_cast<std::size_t>(position - 1)]));
        position = position % static_cast<int>(Positions::MiddleGames().size()) + 1;
        state.ResumeTiming();
        benchmark::DoNotOptimize(Engine::ComputerMove());
    }
    Engine::SearchDepth = 1;
}
BENCHMARK(BM_WindowEngineMove)
    ->ArgName("skill")
    ->Arg(1)
    ->Arg(3)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
