// The engine under renju against the literal reference: values, game states, legal cells and
// search results for both sides to move, with black either side, on positions crowded with
// black stones so that forbidden points sit among the best cells.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "BoardEngine.h"
#include "Position.h"

namespace {

using Engine::TSide;

// The sanitizer build checks every position after every stone and runs the literal engine
// unoptimised: it compares fewer positions.
#ifdef NDEBUG
constexpr int kScale = 3;
#else
constexpr int kScale = 1;
#endif

template <class TGeometry, typename TCell>
struct Pair {
    Engine::TPosition<TGeometry, Engine::wrRenju> fast;
    Engine::TBoardEngine<TCell> literal;
    Pair(TGeometry geometry, int width, int height, bool computerIsBlack)
        : fast(geometry, Engine::SideOf(computerIsBlack)),
          literal(width, height, Engine::wrRenju, computerIsBlack) {}

    void Place(int cell, bool computer) {
        fast.PlaceStone(static_cast<typename decltype(fast)::TIndex>(cell),
                        Engine::SideOf(computer));
        literal.PlaceStone(static_cast<TCell>(cell), computer);
    }
    void Remove(int cell, bool computer) {
        fast.RemoveStone(static_cast<typename decltype(fast)::TIndex>(cell),
                         Engine::SideOf(computer));
        literal.RemoveStone(static_cast<TCell>(cell), computer);
    }

    // Board, game state, every empty cell's values and legality agree; counts the empty cells
    // forbidden for black.
    ::testing::AssertionResult Same(int& forbidden) const {
        const int cells = literal.CellCount();
        for (int cell = 0; cell < cells; ++cell)
            if (fast.Board()[cell] != literal.Board()[static_cast<std::size_t>(cell)])
                return ::testing::AssertionFailure() << "board differs at " << cell;
        if (fast.GameState() != literal.GameState())
            return ::testing::AssertionFailure()
                   << "GameState " << int(fast.GameState()) << " != " << int(literal.GameState());
        if (!fast.CheckInvariants()) return ::testing::AssertionFailure() << "invariants";
        for (int cell = 0; cell < cells; ++cell) {
            if (!literal.IsEmptyCell(static_cast<TCell>(cell))) continue;
            for (bool computer : {true, false}) {
                const auto c = static_cast<TCell>(cell);
                const std::uint16_t a = fast.EvaluateCell(cell, Engine::SideOf(computer));
                const std::uint16_t b = literal.EvaluateCell(c, computer);
                if (a != b)
                    return ::testing::AssertionFailure() << "EvaluateCell(" << cell << ", "
                                                         << computer << ") " << a << " != " << b;
                const bool legal = literal.IsLegalCell(c, computer);
                if (fast.IsLegalCell(cell, Engine::SideOf(computer)) != legal)
                    return ::testing::AssertionFailure()
                           << "legality of " << cell << " for " << computer;
                forbidden += !legal;
            }
        }
        return ::testing::AssertionSuccess();
    }
};

// Random stones around the centre, black's twice as many as white's in the middle so that its
// threes and fours cross; a stone that would end the game is taken back.
template <class P>
std::vector<std::pair<int, bool>> Crowd(P& pair, std::mt19937& rng, int stones,
                                        bool blackIsComputer) {
    const int w = pair.literal.Width(), h = pair.literal.Height();
    std::vector<std::pair<int, bool>> placed;
    for (int i = 0, tries = 0; i < stones && tries < 20 * stones; ++tries) {
        const int x = w / 2 + static_cast<int>(rng() % 9) - 4;
        const int y = h / 2 + static_cast<int>(rng() % 9) - 4;
        if (x < 0 || x >= w || y < 0 || y >= h) continue;
        const int cell = y * w + x;
        if (pair.literal.Board()[static_cast<std::size_t>(cell)] != Engine::kEmptyCell) continue;
        const bool black = rng() % 3 != 0;
        const bool computer = black == blackIsComputer;
        pair.Place(cell, computer);
        if (pair.literal.GameState() != Engine::kGameGoesOn) {
            pair.Remove(cell, computer);
            continue;
        }
        placed.push_back({cell, computer});
        ++i;
    }
    return placed;
}

template <class TGeometry, typename TCell>
void Compare(TGeometry geometry, int width, int height, std::uint32_t seed, int positions,
             int maxDepth, int& forbiddenSeen) {
    std::mt19937 rng(seed);
    for (int n = 0; n < positions; ++n) {
        const bool computerIsBlack = n % 2 == 0;
        Pair<TGeometry, TCell> pair(geometry, width, height, computerIsBlack);
        const int stones = 8 + static_cast<int>(rng() % 24);
        const auto placed = Crowd(pair, rng, stones, computerIsBlack);
        ASSERT_TRUE(pair.Same(forbiddenSeen)) << width << "x" << height << " position " << n;
        for (int depth = 0; depth <= maxDepth; ++depth) {
            for (bool computer : {true, false}) {
                const auto fast = pair.fast.SearchMove(depth, Engine::SideOf(computer));
                const auto literal =
                    pair.literal.SearchMove(static_cast<std::uint8_t>(depth), computer);
                ASSERT_EQ(fast.Cell, literal.Cell)
                    << width << "x" << height << " position " << n << " depth " << depth
                    << " computer " << computer << " black computer " << computerIsBlack;
                ASSERT_EQ(fast.Score, literal.Score)
                    << width << "x" << height << " position " << n << " depth " << depth
                    << " computer " << computer;
            }
        }
        // Taking the stones back in reverse order keeps both in step down to the empty board.
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
            pair.Remove(it->first, it->second);
            if (it - placed.rbegin() < 3) {
                ASSERT_TRUE(pair.Same(forbiddenSeen));
            }
        }
    }
}

TEST(RenjuSearch, SameAsTheLiteralEngineOnCrowdedPositions) {
    int forbidden = 0;
    Compare<Engine::TSmallBoard, std::uint8_t>(Engine::TSmallBoard(15, 15), 15, 15, 1, 20 * kScale,
                                               3, forbidden);
    Compare<Engine::TSquare16, std::uint8_t>(Engine::TSquare16{}, 16, 16, 2, 10 * kScale, 3,
                                             forbidden);
    Compare<Engine::TAnyBoard, std::uint16_t>(Engine::TAnyBoard(20, 20), 20, 20, 3, 4 * kScale, 2,
                                              forbidden);
    Compare<Engine::TAnyBoard, std::uint8_t>(Engine::TAnyBoard(7, 19), 7, 19, 4, 7 * kScale, 3,
                                             forbidden);
    // The positions do put forbidden points on the board.
    EXPECT_GT(forbidden, 30 * kScale);
}

TEST(RenjuSearch, SameAsTheLiteralEngineAtSkillFive) {
    int forbidden = 0;
    Compare<Engine::TSmallBoard, std::uint8_t>(Engine::TSmallBoard(15, 15), 15, 15, 11, kScale + 1,
                                               5, forbidden);
}

TEST(RenjuSearch, GamesPlayedOutByBothEngines) {
    // Whole games at depth 2 on 15 x 15, each engine choosing for either side as the brain would:
    // every move the same, and black's never forbidden.
    for (bool computerIsBlack : {true, false}) {
        Pair<Engine::TSmallBoard, std::uint8_t> pair(Engine::TSmallBoard(15, 15), 15, 15,
                                                     computerIsBlack);
        bool computer = computerIsBlack;  // black moves first
        int moves = 0;
        int forbidden = 0;
        while (pair.literal.GameState() == Engine::kGameGoesOn && moves < 225) {
            const auto fast = pair.fast.SearchMove(2, Engine::SideOf(computer));
            const auto literal = pair.literal.SearchMove(2, computer);
            ASSERT_EQ(fast.Cell, literal.Cell) << "move " << moves;
            ASSERT_EQ(fast.Score, literal.Score) << "move " << moves;
            int cell = literal.Cell;
            if (fast.Score == Engine::kWorstScore) {
                // No trial beat the floor: the brain's rule, the lowest legal cell.
                cell = 0;
                while (cell < 225 &&
                       !pair.literal.IsLegalCell(static_cast<std::uint8_t>(cell), computer))
                    ++cell;
                if (cell == 225) break;
            }
            pair.Place(cell, computer);
            ASSERT_TRUE(pair.Same(forbidden)) << "move " << moves;
            computer = !computer;
            ++moves;
        }
        EXPECT_GT(moves, 20);
    }
}

}  // namespace
