// Renju beside exactly five, whose reading of black's rows it shares, on the standard 15 x 15:
// one computer move at skill 5 on positions of renju games (black never on a forbidden point)
// and on the middle games, with the computer black and white. The forbidden points cost the
// difference.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Position.h"
#include "Positions.h"

namespace {

using Engine::TAnyBoard;
using Engine::TSide;

struct Stone {
    int cell;
    TSide side;
};

constexpr int kSide = 15;

// Positions of 16 to 48 stones from games the engine plays against itself at skill 2 under
// renju, black the computer, from a few different first moves.
const std::vector<std::vector<Stone>>& RenjuGames() {
    static const std::vector<std::vector<Stone>> games = [] {
        std::vector<std::vector<Stone>> positions;
        for (int first : {7 * kSide + 7, 6 * kSide + 7, 7 * kSide + 8, 6 * kSide + 6}) {
            Engine::TPosition<TAnyBoard, Engine::wrRenju> p(TAnyBoard(kSide, kSide),
                                                            TSide::sdComputer);
            std::vector<Stone> moves = {{first, TSide::sdComputer}};
            p.PlaceStone(static_cast<std::uint16_t>(first), TSide::sdComputer);
            TSide side = TSide::sdHuman;
            while (moves.size() < 48 && p.GameState() == Engine::kGameGoesOn) {
                const auto move = p.SearchMove(2, side);
                if (!p.IsLegalCell(move.Cell, side)) break;
                p.PlaceStone(move.Cell, side);
                moves.push_back({move.Cell, side});
                if (p.GameState() != Engine::kGameGoesOn) {
                    moves.pop_back();
                    break;
                }
                if (moves.size() % 16 == 0) positions.push_back(moves);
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

// Arguments: the rule (1 or 4), whether the computer is black, the positions (0 renju games, 1
// middle games). Under exactly five the second argument changes nothing.
template <Engine::TWinRule kRule>
void Move(benchmark::State& state) {
    const TSide black = state.range(0) != 0 ? TSide::sdComputer : TSide::sdHuman;
    const auto& positions = state.range(1) == 0 ? RenjuGames() : MiddleGames();
    using TPosition = Engine::TPosition<TAnyBoard, kRule>;
    std::size_t next = 0;
    for (auto _ : state) {
        // A new position each time, so that nothing learnt on an earlier move helps.
        state.PauseTiming();
        auto p = std::make_unique<TPosition>(TAnyBoard(kSide, kSide), black);
        for (const Stone& s : positions[next]) {
            // Under renju the human as black means the game's colours swap.
            const TSide side = state.range(0) != 0 ? s.side : Engine::OtherSide(s.side);
            p->PlaceStone(static_cast<std::uint16_t>(s.cell), side);
        }
        next = (next + 1) % positions.size();
        state.ResumeTiming();
        if (p->GameState() == Engine::kGameGoesOn) benchmark::DoNotOptimize(p->ComputerMove(5));
    }
}

void BM_ExactlyFiveMove(benchmark::State& state) {
    Move<Engine::wrExactlyFive>(state);
}
void BM_RenjuMove(benchmark::State& state) {
    Move<Engine::wrRenju>(state);
}
BENCHMARK(BM_ExactlyFiveMove)
    ->ArgNames({"black", "games"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenjuMove)
    ->ArgNames({"black", "games"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
