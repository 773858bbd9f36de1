// Renju beside exactly five, whose reading of black's rows it shares, on the standard 15 x 15:
// one computer move at skill 5 on positions of renju games (black never on a forbidden point)
// and on the middle games, with the computer black and white. The forbidden points cost the
// difference.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/Position.h"
#include "reference/Positions.h"

namespace {

using TBoard = Engine::TSmallBoard;  // as the brain plays 15 x 15
using Engine::TSide;

struct Stone {
    int cell;
    TSide side;
};

constexpr int kSide = 15;

// Positions of 16 to 48 stones, every fourth move, from games the engine plays against itself
// at skill 2 under renju, black the computer, from a few different first moves.
const std::vector<std::vector<Stone>>& RenjuGames() {
    static const std::vector<std::vector<Stone>> games = [] {
        std::vector<std::vector<Stone>> positions;
        for (int first : {7 * kSide + 7, 6 * kSide + 7, 7 * kSide + 8, 6 * kSide + 6}) {
            Engine::TPosition<TBoard, Engine::wrRenju> p(TBoard(kSide, kSide), TSide::sdComputer);
            std::vector<Stone> moves = {{first, TSide::sdComputer}};
            p.PlaceStone(static_cast<std::uint8_t>(first), TSide::sdComputer);
            TSide side = TSide::sdHuman;
            while (moves.size() < 48 && p.GameState() == Engine::TGameState::gsGoesOn) {
                const auto move = p.SearchMove(2, side);
                if (!p.IsLegalCell(move.Cell, side)) break;
                p.PlaceStone(move.Cell, side);
                moves.push_back({move.Cell, side});
                if (p.GameState() != Engine::TGameState::gsGoesOn) {
                    moves.pop_back();
                    break;
                }
                if (moves.size() >= 16 && moves.size() % 4 == 0) positions.push_back(moves);
                side = Engine::OtherSide(side);
            }
        }
        return positions;
    }();
    return games;
}

// The middle games (16 x 16) on 15 x 15, dropping the last column and row.
const std::vector<std::vector<Stone>>& MiddleGames() {
    static const std::vector<std::vector<Stone>> games = [] {
        std::vector<std::vector<Stone>> positions;
        for (std::string_view game : Positions::MiddleGames()) {
            std::vector<Stone> stones;
            for (const auto& s : Positions::Parse(game))
                if (s.cell % 16 < kSide && s.cell / 16 < kSide)
                    stones.push_back(
                        {s.cell / 16 * kSide + s.cell % 16, Engine::SideOf(s.computer)});
            positions.push_back(stones);
        }
        return positions;
    }();
    return games;
}

// Whether a legal computer stone wins at once: the search then takes it without looking ahead.
template <class TPosition>
bool ComputerWinsAtOnce(TPosition& p) {
    for (int cell = 0; cell < kSide * kSide; ++cell) {
        const auto at = static_cast<std::uint8_t>(cell);
        if (!p.IsLegalCell(at, TSide::sdComputer)) continue;
        p.PlaceStone(at, TSide::sdComputer);
        const bool wins = p.GameState() == Engine::TGameState::gsComputerFive;
        p.RemoveStone(at, TSide::sdComputer);
        if (wins) return true;
    }
    return false;
}

// One skill-5 move from a freshly made position, so that nothing learnt on an earlier move
// helps; microseconds, or 0 for a position that is over or won at once.
template <Engine::TWinRule kRule>
double TimeMove(const std::vector<Stone>& stones, TSide black) {
    using TPosition = Engine::TPosition<TBoard, kRule>;
    auto make = [&] {
        auto p = std::make_unique<TPosition>(TBoard(kSide, kSide), black);
        // Under renju the person as black means the game's colours swap.
        for (const Stone& s : stones)
            p->PlaceStone(static_cast<std::uint8_t>(s.cell),
                          black == TSide::sdComputer ? s.side : Engine::OtherSide(s.side));
        return p;
    };
    auto p = make();
    if (p->GameState() != Engine::TGameState::gsGoesOn || ComputerWinsAtOnce(*p)) return 0;
    p = make();  // the test above taught it verdicts
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(p->ComputerMove(5));
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

// Arguments: whether the computer is black, the positions (0 renju games, 1 middle games). Each
// position is timed under both rules in turn, many times, so that the load of a shared machine
// falls on both alike; the counters are the medians over the positions of each rule's median
// move and of their ratio.
void BM_RenjuBesideExactlyFive(benchmark::State& state) {
    const TSide black = state.range(0) != 0 ? TSide::sdComputer : TSide::sdHuman;
    const auto& positions = state.range(1) == 0 ? RenjuGames() : MiddleGames();
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    std::vector<double> exact, renju, ratio;
    for (auto _ : state) {
        exact.clear(), renju.clear(), ratio.clear();
        for (const auto& stones : positions) {
            std::vector<double> e, r;
            for (int run = 0; run < 9; ++run) {
                e.push_back(TimeMove<Engine::wrExactlyFive>(stones, black));
                r.push_back(TimeMove<Engine::wrRenju>(stones, black));
            }
            if (median(e) <= 0 || median(r) <= 0) continue;
            exact.push_back(median(e));
            renju.push_back(median(r));
            ratio.push_back(median(r) / median(e));
        }
    }
    state.counters["exactly_five_us"] = median(exact);
    state.counters["renju_us"] = median(renju);
    state.counters["renju_per_exactly_five"] = median(ratio);
    state.counters["worst_ratio"] = *std::max_element(ratio.begin(), ratio.end());
}
BENCHMARK(BM_RenjuBesideExactlyFive)
    ->ArgNames({"black", "games"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
