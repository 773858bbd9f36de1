// The engine under renju against the literal reference: values, game states, legal cells and
// search results for both sides to move, with black either side, on positions crowded with
// black stones so that forbidden points sit among the best cells.

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "reference/Twin.h"

namespace {

// The sanitizer build checks every position after every stone and runs the literal engine
// unoptimised: it compares fewer positions.
#ifdef NDEBUG
constexpr int kScale = 3;
#else
constexpr int kScale = 1;
#endif

template <class TGeometry>
using TRenjuTwin = Twin::TTwin<TGeometry, Engine::wrRenju>;

// The empty cells forbidden to black, counted once for each side that is asked.
template <class TTwinType>
int Forbidden(TTwinType& twin) {
    int forbidden = 0;
    for (int cell = 0; cell < twin.Cells(); ++cell)
        for (bool computer : {true, false})
            forbidden += twin.Empty(cell) &&
                         !twin.Literal().IsLegalCell(static_cast<std::uint16_t>(cell), computer);
    return forbidden;
}

// Random stones around the centre, black's twice as many as white's in the middle so that its
// threes and fours cross; a stone that would end the game is taken back.
template <class TTwinType>
std::vector<std::pair<int, bool>> Crowd(TTwinType& twin, std::mt19937& rng, int stones,
                                        bool blackIsComputer) {
    const int w = twin.Width(), h = twin.Height();
    std::vector<std::pair<int, bool>> placed;
    for (int i = 0, tries = 0; i < stones && tries < 20 * stones; ++tries) {
        const int x = w / 2 + static_cast<int>(rng() % 9) - 4;
        const int y = h / 2 + static_cast<int>(rng() % 9) - 4;
        if (x < 0 || x >= w || y < 0 || y >= h) continue;
        const int cell = y * w + x;
        if (!twin.Empty(cell)) continue;
        const bool black = rng() % 3 != 0;
        const bool computer = black == blackIsComputer;
        twin.Place(cell, computer);
        if (twin.State() != Engine::TGameState::gsGoesOn) {
            twin.Remove(cell, computer);
            continue;
        }
        placed.push_back({cell, computer});
        ++i;
    }
    return placed;
}

template <class TGeometry>
void Compare(int width, int height, std::uint32_t seed, int positions, int maxDepth,
             int& forbiddenSeen) {
    std::mt19937 rng(seed);
    for (int n = 0; n < positions; ++n) {
        const bool computerIsBlack = n % 2 == 0;
        TRenjuTwin<TGeometry> twin(width, height, computerIsBlack);
        const int stones = 8 + static_cast<int>(rng() % 24);
        const auto placed = Crowd(twin, rng, stones, computerIsBlack);
        ASSERT_TRUE(twin.Same()) << width << "x" << height << " position " << n;
        forbiddenSeen += Forbidden(twin);
        for (int depth = 0; depth <= maxDepth; ++depth)
            for (bool computer : {true, false})
                ASSERT_TRUE(twin.SameSearch(depth, computer))
                    << width << "x" << height << " position " << n << " black computer "
                    << computerIsBlack;
        // Taking the stones back in reverse order keeps both in step down to the empty board.
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
            twin.Remove(it->first, it->second);
            if (it - placed.rbegin() < 3) {
                ASSERT_TRUE(twin.Same());
            }
        }
    }
}

TEST(RenjuSearch, SameAsTheLiteralEngineOnCrowdedPositions) {
    int forbidden = 0;
    Compare<Engine::TSmallBoard>(15, 15, 1, 20 * kScale, 3, forbidden);
    Compare<Engine::TSquare16>(16, 16, 2, 10 * kScale, 3, forbidden);
    Compare<Engine::TAnyBoard>(20, 20, 3, 4 * kScale, 2, forbidden);
    Compare<Engine::TAnyBoard>(7, 19, 4, 7 * kScale, 3, forbidden);
    // The positions do put forbidden points on the board.
    EXPECT_GT(forbidden, 30 * kScale);
}

TEST(RenjuSearch, SameAsTheLiteralEngineAtSkillFive) {
    int forbidden = 0;
    Compare<Engine::TSmallBoard>(15, 15, 11, kScale + 1, 5, forbidden);
}

TEST(RenjuSearch, GamesPlayedOutByBothEngines) {
    // Whole games at depth 2 on 15 x 15, each engine choosing for either side as the brain would:
    // every move the same, and black's never forbidden.
    for (bool computerIsBlack : {true, false}) {
        TRenjuTwin<Engine::TSmallBoard> twin(15, 15, computerIsBlack);
        bool computer = computerIsBlack;  // black moves first
        int moves = 0;
        while (twin.State() == Engine::TGameState::gsGoesOn && moves < 225) {
            const auto fast = twin.Fast().SearchMove(2, Engine::SideOf(computer));
            ASSERT_TRUE(twin.SameSearch(2, computer)) << "move " << moves;
            int cell = fast.Cell;
            if (fast.Score == Engine::kWorstScore) {
                // No trial beat the floor: the brain's rule, the lowest legal cell.
                cell = 0;
                while (cell < 225 &&
                       !twin.Literal().IsLegalCell(static_cast<std::uint16_t>(cell), computer))
                    ++cell;
                if (cell == 225) break;
            }
            ASSERT_TRUE(twin.Literal().IsLegalCell(static_cast<std::uint16_t>(cell), computer))
                << "move " << moves;
            twin.Place(cell, computer);
            ASSERT_TRUE(twin.Same()) << "move " << moves;
            computer = !computer;
            ++moves;
        }
        EXPECT_GT(moves, 20);
    }
}

}  // namespace
