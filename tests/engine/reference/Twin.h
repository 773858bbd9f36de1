#pragma once

// An engine position beside the literal engine on the same board and rule, for the tests and
// the long differential run: every operation on both, and comparisons of everything the two
// expose (board, line table, cell lists, game state, the values of every empty cell, search
// results).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Position.h"
#include "reference/BoardEngine.h"
#include "reference/Positions.h"

namespace Twin {

struct Stone {
    int cell;
    bool computer;
};

struct Shape {
    int width, height;
    Engine::TWinRule rule;
    bool computerIsBlack = true;  // under renju
};

inline std::string Name(const Shape& s) {
    std::string name = std::to_string(s.width) + "x" + std::to_string(s.height) + "_rule" +
                       std::to_string(int{s.rule});
    if (s.rule == Engine::wrRenju) name += s.computerIsBlack ? "_computer_black" : "_human_black";
    return name;
}

// Test names and failure messages show the shape, not its bytes.
inline void PrintTo(const Shape& s, std::ostream* os) {
    *os << Name(s);
}

template <class TGeometry>
TGeometry MakeGeometry(int width, int height) {
    if constexpr (std::is_same_v<TGeometry, Engine::TSquare16>) {
        (void)width, (void)height;
        return {};
    } else {
        return TGeometry(width, height);
    }
}

// Calls f(geometry, rule) with a default geometry value of the type the brain uses for the
// shape (its size is not in it) and the rule as a std::integral_constant.
template <class F>
void ForGeometryOf(const Shape& s, F f) {
    auto withRule = [&](auto geometry) {
        if (s.rule == Engine::wrFiveOrMore)
            f(geometry, std::integral_constant<Engine::TWinRule, Engine::wrFiveOrMore>{});
        else if (s.rule == Engine::wrExactlyFive)
            f(geometry, std::integral_constant<Engine::TWinRule, Engine::wrExactlyFive>{});
        else
            f(geometry, std::integral_constant<Engine::TWinRule, Engine::wrRenju>{});
    };
    if (s.width == 16 && s.height == 16)
        withRule(Engine::TSquare16{});
    else if (s.width * s.height <= Engine::TSmallBoard::kMaxCells)
        withRule(Engine::TSmallBoard(s.width, s.height));
    else
        withRule(Engine::TAnyBoard(s.width, s.height));
}

template <class TGeometry, Engine::TWinRule kRule>
class TTwin {
  public:
    using TPosition = Engine::TPosition<TGeometry, kRule>;

    TTwin(int width, int height, bool computerIsBlack = true)
        : fast_(MakeGeometry<TGeometry>(width, height), Engine::SideOf(computerIsBlack)),
          literal_(width, height, kRule, computerIsBlack) {}

    int Width() const { return literal_.Width(); }
    int Height() const { return literal_.Height(); }
    int Cells() const { return literal_.CellCount(); }
    TPosition& Fast() { return fast_; }
    Engine::TBoardEngine<std::uint16_t>& Literal() { return literal_; }

    void Reset() {
        fast_.ResetBoard();
        literal_.ResetBoard();
    }
    void Place(int cell, bool computer) {
        fast_.PlaceStone(static_cast<typename TPosition::TIndex>(cell), Engine::SideOf(computer));
        literal_.PlaceStone(static_cast<std::uint16_t>(cell), computer);
    }
    void Remove(int cell, bool computer) {
        fast_.RemoveStone(static_cast<typename TPosition::TIndex>(cell), Engine::SideOf(computer));
        literal_.RemoveStone(static_cast<std::uint16_t>(cell), computer);
    }
    void SetUp(const std::vector<Stone>& stones) {
        Reset();
        for (const Stone& s : stones) Place(s.cell, s.computer);
    }
    bool Empty(int cell) const { return literal_.IsEmptyCell(static_cast<std::uint16_t>(cell)); }
    Engine::TGameState State() const { return literal_.GameState(); }

    // Board, counters, lists, game state and every empty cell's two values agree, and the
    // position's own recount finds nothing amiss.
    ::testing::AssertionResult Same() const {
        const int cells = Cells(), lines = literal_.LineCount();
        if (fast_.LineCount() != lines) return ::testing::AssertionFailure() << "line count";
        for (int c = 0; c < cells; ++c)
            if (fast_.Board()[c] != literal_.Board()[static_cast<std::size_t>(c)])
                return ::testing::AssertionFailure() << "Board differs at " << c;
        for (int l = 0; l <= lines; ++l)
            if (fast_.LineTable()[l] != literal_.LineTable()[static_cast<std::size_t>(l)])
                return ::testing::AssertionFailure() << "LineTable differs at line " << l;
        for (int c = 0; c < cells; ++c)
            if (fast_.CellLines()[c] != literal_.CellLines()[static_cast<std::size_t>(c)])
                return ::testing::AssertionFailure() << "CellLines differ at " << c;
        if (fast_.GameState() != literal_.GameState())
            return ::testing::AssertionFailure()
                   << "GameState " << int(fast_.GameState()) << " != " << int(literal_.GameState());
        for (int c = 0; c < cells; ++c) {
            if (!Empty(c)) continue;
            for (bool computer : {true, false}) {
                const int fast = fast_.EvaluateCell(c, Engine::SideOf(computer));
                const int literal = literal_.EvaluateCell(static_cast<std::uint16_t>(c), computer);
                if (fast != literal)
                    return ::testing::AssertionFailure() << "EvaluateCell(" << c << ", " << computer
                                                         << ") " << fast << " != " << literal;
                if (fast_.IsLegalCell(c, Engine::SideOf(computer)) !=
                    literal_.IsLegalCell(static_cast<std::uint16_t>(c), computer))
                    return ::testing::AssertionFailure()
                           << "IsLegalCell(" << c << ", " << computer << ") differs";
            }
        }
        const char* broken = nullptr;
        if (!fast_.CheckInvariants(&broken))
            return ::testing::AssertionFailure() << "invariant broken: " << broken;
        return ::testing::AssertionSuccess();
    }

    // The full result of both searches, and the positions after them.
    ::testing::AssertionResult SameSearch(int depth, bool computer) {
        const auto fast = fast_.SearchMove(depth, Engine::SideOf(computer));
        const auto literal = literal_.SearchMove(static_cast<std::uint8_t>(depth), computer);
        if (fast.Cell != literal.Cell || fast.Score != literal.Score)
            return ::testing::AssertionFailure()
                   << "depth " << depth << ", computer " << computer << ": (" << int{fast.Cell}
                   << ", " << fast.Score << ") != (" << literal.Cell << ", " << literal.Score
                   << ")";
        return Same();
    }

    // Both play the computer's move at that depth; the cells played.
    std::pair<int, int> ComputerMove(int depth) {
        literal_.SearchDepth = static_cast<std::uint8_t>(depth);
        const int literal = literal_.ComputerMove();
        return {fast_.ComputerMove(depth).Cell, literal};
    }

  private:
    TPosition fast_;
    Engine::TBoardEngine<std::uint16_t> literal_;
};

// The fixed middle games (16 x 16) moved to the centre of the board; stones that fall off it
// are left out.
inline std::vector<std::vector<Stone>> MiddleGames(int width, int height) {
    std::vector<std::vector<Stone>> games;
    const int dx = (width - 16) / 2, dy = (height - 16) / 2;
    for (std::string_view game : Positions::MiddleGames()) {
        std::vector<Stone> stones;
        for (const Positions::Stone& s : Positions::Parse(game)) {
            const int x = s.cell % 16 + dx, y = s.cell / 16 + dy;
            if (x >= 0 && x < width && y >= 0 && y < height)
                stones.push_back({y * width + x, s.computer});
        }
        games.push_back(stones);
    }
    return games;
}

// Random positions of four kinds, in turn: sparse play near the centre, stones next to earlier
// ones, dense boards with many fours, dead lines and (exact rule) longer rows, and endgames of
// a pattern that kills most lines, with holes and some stones changed. With `goesOn` only
// positions where the literal engine's game goes on are kept. The same arguments give the same
// positions.
template <class TTwinType>
std::vector<std::vector<Stone>> RandomPositions(TTwinType& twin, int count, std::uint32_t seed,
                                                bool goesOn = true, bool endgamesOnly = false) {
    std::mt19937 rng(seed);
    const int w = twin.Width(), h = twin.Height(), cells = twin.Cells();
    auto& literal = twin.Literal();
    std::vector<std::vector<Stone>> positions;
    int tries = 0;
    while (static_cast<int>(positions.size()) < count && tries++ < 50 * count) {
        const int kind = endgamesOnly ? 3 : static_cast<int>(positions.size()) % 4;
        std::vector<Stone> p;
        literal.ResetBoard();
        if (kind == 3) {
            const int holes =
                std::uniform_int_distribution<int>(1, rng() % 2 ? cells / 20 + 1 : cells / 6)(rng);
            const int changed = std::uniform_int_distribution<int>(0, 6)(rng);
            std::vector<bool> hole(static_cast<std::size_t>(cells)), flip(hole);
            for (int i = 0; i < holes; ++i) hole[rng() % static_cast<unsigned>(cells)] = true;
            for (int i = 0; i < changed; ++i) flip[rng() % static_cast<unsigned>(cells)] = true;
            for (int cell = 0; cell < cells; ++cell) {
                if (hole[static_cast<std::size_t>(cell)]) continue;
                const bool computer =
                    ((cell % w + 2 * (cell / w)) % 4 < 2) != flip[static_cast<std::size_t>(cell)];
                literal.PlaceStone(static_cast<std::uint16_t>(cell), computer);
                p.push_back({cell, computer});
            }
            if (!goesOn || literal.GameState() == Engine::TGameState::gsGoesOn)
                positions.push_back(p);
            continue;
        }
        const int stones = kind == 0   ? std::uniform_int_distribution<int>(1, 30)(rng)
                           : kind == 1 ? std::uniform_int_distribution<int>(std::min(10, cells / 3),
                                                                            cells / 3)(rng)
                                       : std::uniform_int_distribution<int>(cells / 2, cells)(rng);
        bool computer = rng() & 1;
        int attempts = 0;
        while (static_cast<int>(p.size()) < stones && attempts++ < 20 * cells) {
            int r, c;
            if (kind == 0) {
                r = h / 2 + static_cast<int>(rng() % 7) - 3;
                c = w / 2 + static_cast<int>(rng() % 7) - 3;
            } else if (kind == 1 && !p.empty()) {
                const int from = p[rng() % p.size()].cell;
                r = from / w + static_cast<int>(rng() % 3) - 1;
                c = from % w + static_cast<int>(rng() % 3) - 1;
            } else {
                r = static_cast<int>(rng() % static_cast<unsigned>(h));
                c = static_cast<int>(rng() % static_cast<unsigned>(w));
            }
            if (r < 0 || r >= h || c < 0 || c >= w) continue;
            const int cell = r * w + c;
            if (!literal.IsEmptyCell(static_cast<std::uint16_t>(cell))) continue;
            literal.PlaceStone(static_cast<std::uint16_t>(cell), computer);
            if (goesOn && literal.GameState() != Engine::TGameState::gsGoesOn) {
                literal.RemoveStone(static_cast<std::uint16_t>(cell), computer);
                continue;
            }
            p.push_back({cell, computer});
            // Dense boards: runs of one side's stones, for fours and longer rows.
            if (kind != 2 || rng() % 4 != 0) computer = !computer;
        }
        positions.push_back(p);
    }
    return positions;
}

template <class TTwinType>
void CompareSearches(TTwinType& twin, const std::vector<Stone>& stones, int fromDepth, int toDepth,
                     const std::string& what) {
    twin.SetUp(stones);
    ASSERT_TRUE(twin.Same()) << what << ", " << stones.size() << " stones";
    for (bool computer : {true, false})
        for (int depth = fromDepth; depth <= toDepth; ++depth)
            ASSERT_TRUE(twin.SameSearch(depth, computer))
                << what << ", " << stones.size() << " stones";
}

template <class TGeometry, Engine::TWinRule kRule>
void Differential(int width, int height, int kScale, bool computerIsBlack = true) {
    Twin::TTwin<TGeometry, kRule> twin(width, height, computerIsBlack);
    ASSERT_TRUE(twin.Fast().Consistent());
    ASSERT_TRUE(twin.Same()) << "empty board";

    // Fixtures: the empty board and the middle games, at every depth.
    const auto games = Twin::MiddleGames(width, height);
    CompareSearches(twin, {}, 1, kScale > 1 ? 5 : 4, "empty board");
    for (std::size_t i = 0; i < games.size(); ++i) {
        twin.SetUp(games[i]);
        if (twin.State() != Engine::TGameState::gsGoesOn) continue;
        const int deepest = i < static_cast<std::size_t>(kScale > 1 ? kScale / 2 + 1 : 1) ? 5 : 4;
        CompareSearches(twin, games[i], 1, deepest, "middle game " + std::to_string(i + 1));
    }

    // Seeded random positions, more of them at the cheap depths.
    const std::uint32_t seed = static_cast<std::uint32_t>(width * 100 + height * 7 + kRule);
    const int counts[] = {8 * kScale, 8 * kScale, 6 * kScale, 3 * kScale, kScale};
    for (int depth = 0; depth <= 4; ++depth)
        for (const auto& p : Twin::RandomPositions(twin, counts[depth], seed + depth))
            CompareSearches(twin, p, depth, depth, "random, depth " + std::to_string(depth));
    // Endgames: trials that end the last live lines, levels with fewer than five candidates.
    for (const auto& p : Twin::RandomPositions(twin, 4 * kScale, seed + 10, true, true))
        CompareSearches(twin, p, 1, 3, "endgame");
    // Finished positions: outside the search's use, but the literal result is defined.
    for (const auto& p : Twin::RandomPositions(twin, 2 * kScale, seed + 11, false))
        CompareSearches(twin, p, 0, 2, "finished or not");

    // Whole games: random stones for both sides, computer moves at depths 1 and 2, take-backs
    // in any order; after every step both engines agree.
    std::mt19937 rng(seed + 12);
    for (int game = 0; game < 2 * kScale; ++game) {
        twin.Reset();
        std::vector<Stone> played;
        for (int step = 0; step < twin.Cells() && twin.State() == Engine::TGameState::gsGoesOn;
             ++step) {
            const unsigned action = rng() % 10;
            if (action < 2 && !played.empty()) {
                const std::size_t i = rng() % played.size();
                twin.Remove(played[i].cell, played[i].computer);
                played.erase(played.begin() + static_cast<std::ptrdiff_t>(i));
            } else if (action < 5) {
                const auto [fast, literal] = twin.ComputerMove(1 + game % 2);
                ASSERT_EQ(fast, literal) << "game " << game << " step " << step;
                played.push_back({fast, true});
            } else {
                int cell;
                do cell = static_cast<int>(rng() % static_cast<unsigned>(twin.Cells()));
                while (!twin.Empty(cell));
                const bool computer = action < 7;
                twin.Place(cell, computer);
                played.push_back({cell, computer});
            }
            ASSERT_TRUE(twin.Same()) << "game " << game << " step " << step;
        }
    }
}

// The comparison on one shape; `kScale` (1 and up) multiplies the number of positions and games,
// and from 2 on searches at depth 5 on more positions.
inline void Differential(const Shape& s, int kScale) {
    ForGeometryOf(s, [&](auto geometry, auto rule) {
        Differential<decltype(geometry), decltype(rule)::value>(s.width, s.height, kScale,
                                                                s.computerIsBlack);
    });
}

// The shapes the brain meets most and the extremes.
inline std::vector<Shape> Shapes() {
    std::vector<Shape> shapes;
    for (Engine::TWinRule rule : {Engine::wrFiveOrMore, Engine::wrExactlyFive})
        for (auto [w, h] :
             {std::pair{15, 15}, {16, 16}, {20, 20}, {22, 22}, {7, 19}, {19, 7}, {5, 5}})
            shapes.push_back({w, h, rule});
    // Renju with either side black, on the standard board and a few others.
    for (Shape s : {Shape{15, 15, Engine::wrRenju, true}, Shape{15, 15, Engine::wrRenju, false},
                    Shape{16, 16, Engine::wrRenju, false}, Shape{7, 19, Engine::wrRenju, true},
                    Shape{5, 5, Engine::wrRenju, false}})
        shapes.push_back(s);
    return shapes;
}

}  // namespace Twin
