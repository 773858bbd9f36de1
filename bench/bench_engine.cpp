// The engine's hot operations, each beside the literal reference on the same position: the
// literal time is measured in the same run and reported with the ratio as counters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "reference/EngineReference.h"
#include "reference/Positions.h"

namespace {

using Clock = std::chrono::steady_clock;

// Position 0 is the empty board, 1-8 the fixed middle games of 20 to 60 stones.
std::vector<Positions::Stone> PositionNumber(int n) {
    if (n == 0) return {};
    return Positions::Parse(Positions::MiddleGames()[static_cast<std::size_t>(n - 1)]);
}

int PositionCount() {
    return 1 + static_cast<int>(Positions::MiddleGames().size());
}

template <typename F>
double MedianMicroseconds(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::uint8_t FastMove() {
    const std::uint8_t cell = Engine::ComputerMove();
    Engine::RemoveStone(cell, true);
    return cell;
}

std::uint8_t LiteralMove() {
    const std::uint8_t cell = Reference::ComputerMove();
    Reference::RemoveStone(cell, true);
    return cell;
}

// Whether the fast search gives the literal TMoveScore, cell and score, on position n at every
// depth 1-5 for both sides; a mismatch is reported and fails the benchmark that asked. Checked
// once per position and run.
bool SameSearchAtEveryDepth(benchmark::State& state, int n) {
    static std::vector<int> checked(static_cast<std::size_t>(PositionCount()), -1);
    int& verdict = checked[static_cast<std::size_t>(n)];
    if (verdict < 0) {
        const auto stones = PositionNumber(n);
        Positions::SetUpEngine(stones);
        Positions::SetUpReference(stones);
        verdict = 1;
        for (int depth = 1; depth <= 5 && verdict == 1; ++depth) {
            for (bool computer : {true, false}) {
                const auto d = static_cast<std::uint8_t>(depth);
                const Engine::TMoveScore fast = Engine::SearchMove(d, computer);
                const Engine::TMoveScore literal = Reference::SearchMove(d, computer);
                if (fast == literal) continue;
                std::fprintf(
                    stderr, "position %d, depth %d, computer %d: fast (%d, %d), literal (%d, %d)\n",
                    n, depth, computer, fast.Cell, fast.Score, literal.Cell, literal.Score);
                verdict = 0;
                break;
            }
        }
    }
    if (verdict == 0) state.SkipWithError("the fast and the literal search results differ");
    return verdict == 1;
}

// ComputerMove at a skill on a position; the literal move is timed first and must be the same.
void BM_ComputerMove(benchmark::State& state) {
    const int skill = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    if (!SameSearchAtEveryDepth(state, n)) return;
    const auto stones = PositionNumber(n);
    Positions::SetUpEngine(stones);
    Positions::SetUpReference(stones);
    Engine::SearchDepth = Reference::SearchDepth = static_cast<std::uint8_t>(skill);

    std::uint8_t literalCell = 0;
    const double literal =
        MedianMicroseconds(skill >= 4 ? 3 : 9, [&] { literalCell = LiteralMove(); });
    if (FastMove() != literalCell) {
        state.SkipWithError("the fast and the literal engine chose different moves");
        return;
    }
    const auto start = Clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(FastMove());
    const double fast = std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                        static_cast<double>(state.iterations());
    state.counters["stones"] = static_cast<double>(stones.size());
    state.counters["fast_us"] = fast;
    state.counters["literal_us"] = literal;
    state.counters["ratio"] = literal / fast;
}
BENCHMARK(BM_ComputerMove)
    ->ArgNames({"skill", "position"})
    ->ArgsProduct({{1, 2, 3, 4, 5}, benchmark::CreateDenseRange(0, 8, 1)})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.2);

// The target figures: at a skill, the move time fast against literal on each middle game,
// interleaved position by position in one run; the median and the worst of the per-position
// ratios, and the ratio of the median times.
void BM_MiddleGames(benchmark::State& state) {
    const int skill = static_cast<int>(state.range(0));
    for (int n = 1; n < PositionCount(); ++n)
        if (!SameSearchAtEveryDepth(state, n)) return;
    for (auto _ : state) {
        std::vector<double> fast, literal, ratios;
        for (int n = 1; n < PositionCount(); ++n) {
            const auto stones = PositionNumber(n);
            Positions::SetUpEngine(stones);
            Positions::SetUpReference(stones);
            Engine::SearchDepth = Reference::SearchDepth = static_cast<std::uint8_t>(skill);
            std::uint8_t fastCell = 0, literalCell = 0;
            literal.push_back(
                MedianMicroseconds(skill >= 4 ? 3 : 9, [&] { literalCell = LiteralMove(); }));
            fast.push_back(MedianMicroseconds(201, [&] { fastCell = FastMove(); }));
            if (fastCell != literalCell) {
                state.SkipWithError("the fast and the literal engine chose different moves");
                return;
            }
            ratios.push_back(literal.back() / fast.back());
        }
        state.counters["positions"] = static_cast<double>(fast.size());
        state.counters["median_fast_us"] = Median(fast);
        state.counters["median_literal_us"] = Median(literal);
        state.counters["ratio_of_medians"] = Median(literal) / Median(fast);
        state.counters["median_ratio"] = Median(ratios);
        state.counters["min_ratio"] = *std::min_element(ratios.begin(), ratios.end());
    }
}
BENCHMARK(BM_MiddleGames)
    ->ArgName("skill")
    ->DenseRange(1, 5)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// EvaluateCell for both sides on every empty cell of a middle game (items = calls).
void BM_EvaluateCell(benchmark::State& state) {
    const auto stones = PositionNumber(static_cast<int>(state.range(0)));
    Positions::SetUpEngine(stones);
    Positions::SetUpReference(stones);
    std::vector<std::uint16_t> empty;
    for (int cell = 0; cell < 256; ++cell)
        if (Engine::IsEmptyCell(static_cast<std::uint8_t>(cell)))
            empty.push_back(static_cast<std::uint16_t>(cell));
    auto sweep = [&empty](auto evaluate) {
        unsigned sum = 0;
        for (std::uint16_t cell : empty) sum += evaluate(cell, true) + evaluate(cell, false);
        return sum;
    };
    unsigned literalSum = 0;
    const double literal =
        MedianMicroseconds(101, [&] { literalSum = sweep(Reference::EvaluateCell); });
    if (sweep(Engine::EvaluateCell) != literalSum) {
        state.SkipWithError("the fast and the literal values differ");
        return;
    }
    const auto start = Clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(sweep(Engine::EvaluateCell));
    const double fast = std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                        static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(2 * empty.size()));
    state.counters["literal_us"] = literal;
    state.counters["fast_us"] = fast;
    state.counters["ratio"] = literal / fast;
}
BENCHMARK(BM_EvaluateCell)->ArgName("position")->DenseRange(0, 8, 4);

// GameState on a position, and right after a stone that completes a five (the scan case).
void BM_GameState(benchmark::State& state) {
    const bool five = state.range(1) != 0;
    auto stones = PositionNumber(static_cast<int>(state.range(0)));
    if (five)
        for (std::uint8_t cell : {250, 251, 252, 253, 254}) stones.push_back({cell, false});
    Positions::SetUpEngine(stones);
    Positions::SetUpReference(stones);
    Engine::TGameState literalState = Engine::TGameState::gsGoesOn;
    constexpr int kBatch = 100;  // calls per timed sample, well above the clock's resolution
    const double literal = MedianMicroseconds(101,
                                              [&] {
                                                  for (int i = 0; i < kBatch; ++i) {
                                                      literalState = Reference::GameState();
                                                      benchmark::DoNotOptimize(literalState);
                                                  }
                                              }) /
                           kBatch;
    if (Engine::GameState() != literalState) {
        state.SkipWithError("the fast and the literal game states differ");
        return;
    }
    const auto start = Clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(Engine::GameState());
    const double fast = std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                        static_cast<double>(state.iterations());
    state.counters["literal_us"] = literal;
    state.counters["fast_us"] = fast;
    state.counters["ratio"] = literal / fast;
}
BENCHMARK(BM_GameState)->ArgNames({"position", "five"})->ArgsProduct({{0, 4}, {0, 1}});

}  // namespace
