// The engine's positions against the literal engine on every board shape the brain meets and
// under both win rules: the same board, counters, values, game states and search results
// (cell and score at depths 0-5, both sides) after any sequence of placements, moves and
// take-backs. Then what each rule wins, and the lines of every shape.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "reference/Twin.h"

namespace {

using Engine::TAnyBoard;
using Engine::TSquare16;
using Twin::Shape;
using Twin::Stone;

// The sanitizer build checks every position after every stone and runs the literal engine
// unoptimised: it gets fewer of the expensive comparisons.
#ifdef NDEBUG
constexpr int kScale = 5;
#else
constexpr int kScale = 1;
#endif

class PositionsTest : public ::testing::TestWithParam<Shape> {};

TEST_P(PositionsTest, EqualTheLiteralEngine) {
    Twin::Differential(GetParam(), kScale);
}

INSTANTIATE_TEST_SUITE_P(EveryShape, PositionsTest, ::testing::ValuesIn(Twin::Shapes()),
                         [](const auto& shape) { return Twin::Name(shape.param); });

}  // namespace

namespace {

// Runs f(twin) on a fresh pair of that board under each rule.
template <class F>
void ForEachRule(int width, int height, F f) {
    {
        Twin::TTwin<TAnyBoard, Engine::wrFiveOrMore> twin(width, height);
        f(twin);
    }
    {
        Twin::TTwin<TAnyBoard, Engine::wrExactlyFive> twin(width, height);
        f(twin);
    }
}

TEST(PositionsRules, LinesOnEveryShape) {
    struct Case {
        int width, height, lines;
    };
    const Case cases[] = {{5, 5, 12},     {15, 15, 572}, {16, 16, 672}, {20, 20, 1152},
                          {22, 22, 1440}, {7, 19, 252},  {19, 7, 252},  {5, 22, 148},
                          {22, 5, 148},   {12, 17, 500}};
    for (const Case& c : cases) {
        Engine::TPosition<TAnyBoard, Engine::wrFiveOrMore> e(TAnyBoard(c.width, c.height));
        EXPECT_EQ(e.LineCount(), c.lines) << c.width << "x" << c.height;
        // Every line is five cells in a row on the board, each cell's list ascends without gaps
        // and names exactly the lines through it.
        std::vector<std::vector<int>> cellsOf(static_cast<std::size_t>(e.LineCount() + 1));
        for (int cell = 0; cell < e.CellCount(); ++cell) {
            int previous = 0;
            bool ended = false;
            for (std::uint16_t line : e.CellLines()[cell]) {
                if (line == 0) {
                    ended = true;
                    continue;
                }
                ASSERT_FALSE(ended) << "gap in the list of cell " << cell;
                ASSERT_GT(line, previous);
                ASSERT_LE(line, e.LineCount());
                previous = line;
                cellsOf[line].push_back(cell);
            }
        }
        std::vector<std::vector<int>> distinct(cellsOf.begin() + 1, cellsOf.end());
        std::sort(distinct.begin(), distinct.end());
        EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
        for (int line = 1; line <= e.LineCount(); ++line) {
            const auto& cells = cellsOf[static_cast<std::size_t>(line)];
            ASSERT_EQ(cells.size(), 5u) << "line " << line;
            const int dr = cells[1] / c.width - cells[0] / c.width;
            const int dc = cells[1] % c.width - cells[0] % c.width;
            ASSERT_TRUE((dr == 0 && dc == 1) || (dr == 1 && dc >= -1 && dc <= 1)) << line;
            for (int k = 0; k < 5; ++k) {
                ASSERT_EQ(cells[static_cast<std::size_t>(k)] / c.width,
                          cells[0] / c.width + k * dr);
                ASSERT_EQ(cells[static_cast<std::size_t>(k)] % c.width,
                          cells[0] % c.width + k * dc);
            }
        }
    }
    // The families keep the 16 x 16 order: on 7 x 19 the corners lie on these lines.
    Engine::TPosition<TAnyBoard, Engine::wrFiveOrMore> rect(TAnyBoard(7, 19));
    auto listOf = [&rect](int cell) {
        std::vector<int> lines;
        for (std::uint16_t l : rect.CellLines()[cell])
            if (l != 0) lines.push_back(l);
        return lines;
    };
    EXPECT_EQ(listOf(0), (std::vector<int>{1, 58, 163}));
    EXPECT_EQ(listOf(6), (std::vector<int>{3, 148, 208}));
    EXPECT_EQ(listOf(18 * 7), (std::vector<int>{55, 72, 252}));
    EXPECT_EQ(listOf(18 * 7 + 6), (std::vector<int>{57, 162, 207}));
}

struct Row {
    int x, y, dx, dy, length;
};

// Stones of one side along a row on a 15 x 15 board.
template <class TTwinType>
void PlaceRow(TTwinType& twin, const Row& r, bool computer) {
    for (int k = 0; k < r.length; ++k) twin.Place((r.y + k * r.dy) * 15 + r.x + k * r.dx, computer);
}

TEST(PositionsRules, WhatWinsUnderEachRule) {
    struct Case {
        const char* name;
        std::vector<Row> rows;   // the side's stones
        std::vector<Row> other;  // the other side's
        Engine::TGameState fiveOrMore, exactlyFive;
    };
    const Engine::TGameState on = Engine::TGameState::gsGoesOn,
                             five = Engine::TGameState::gsComputerFive;
    const Case cases[] = {
        {"five", {{3, 3, 1, 0, 5}}, {}, five, five},
        {"five at the edge", {{0, 0, 1, 0, 5}}, {}, five, five},
        {"five against the far edge", {{10, 14, 1, 0, 5}}, {}, five, five},
        {"five beside an opposing stone", {{3, 3, 1, 0, 5}}, {{8, 3, 1, 0, 1}}, five, five},
        {"five, a gap, then a sixth stone", {{0, 7, 1, 0, 5}, {6, 7, 1, 0, 1}}, {}, five, five},
        {"six in a row", {{2, 2, 1, 0, 6}}, {}, five, on},
        {"six in a column", {{4, 1, 0, 1, 6}}, {}, five, on},
        {"seven on a diagonal", {{1, 1, 1, 1, 7}}, {}, five, on},
        {"six on the other diagonal", {{12, 0, -1, 1, 6}}, {}, five, on},
        {"nine across the board", {{3, 9, 1, 0, 9}}, {}, five, on},
        {"six and a five elsewhere", {{0, 0, 1, 0, 6}, {0, 5, 0, 1, 5}}, {}, five, five},
    };
    for (const Case& c : cases) {
        for (bool computer : {true, false}) {
            ForEachRule(15, 15, [&](auto& twin) {
                for (const Row& r : c.rows) PlaceRow(twin, r, computer);
                for (const Row& r : c.other) PlaceRow(twin, r, !computer);
                const Engine::TWinRule rule = twin.Fast().Rule();
                Engine::TGameState expected =
                    rule == Engine::wrFiveOrMore ? c.fiveOrMore : c.exactlyFive;
                if (expected == five && !computer) expected = Engine::TGameState::gsHumanFive;
                EXPECT_EQ(twin.Fast().GameState(), expected) << c.name << ", rule " << int{rule};
                EXPECT_TRUE(twin.Same()) << c.name << ", rule " << int{rule};
            });
        }
    }
}

// Stones of the side at columns 0-3 and 5 of row 7 (the gap makes six) and a four in column 10,
// rows 2-5, closed above (row 6 makes five), on 15 x 15.
template <class TTwinType>
void OverlineOrFive(TTwinType& twin, bool computer) {
    PlaceRow(twin, {0, 7, 1, 0, 4}, computer);
    PlaceRow(twin, {5, 7, 1, 0, 1}, computer);
    PlaceRow(twin, {10, 2, 0, 1, 4}, computer);
    PlaceRow(twin, {10, 1, 0, 1, 1}, !computer);
    PlaceRow(twin, {1, 12, 1, 0, 2}, !computer);
    PlaceRow(twin, {8, 11, 1, 0, 2}, !computer);
    PlaceRow(twin, {12, 12, 1, 0, 2}, !computer);
}

TEST(PositionsRules, TheSearchTakesNoOverlineForAWin) {
    for (int depth = 1; depth <= 3; ++depth) {
        // The computer's own chances: with five or more either move wins, with exactly five
        // only the real five does. The opponent's: with exactly five the computer blocks the
        // real four, not the gap that looks twice as strong to the weights.
        ForEachRule(15, 15, [&](auto& twin) {
            const bool exact = twin.Fast().Rule() == Engine::wrExactlyFive;
            OverlineOrFive(twin, true);
            const auto [move, literal] = twin.ComputerMove(depth);
            EXPECT_EQ(move, literal);
            EXPECT_EQ(twin.Fast().GameState(), Engine::TGameState::gsComputerFive);
            if (exact) {
                EXPECT_EQ(move, 6 * 15 + 10) << depth;
            }

            twin.Reset();
            OverlineOrFive(twin, false);
            const auto [block, literalBlock] = twin.ComputerMove(depth);
            EXPECT_EQ(block, literalBlock);
            if (exact) {
                EXPECT_EQ(block, 6 * 15 + 10) << depth;
            }
        });
    }
}

TEST(PositionsRules, AStoneThatTurnsTheLastFoursIntoLongerRowsEndsTheGame) {
    // 6 x 5, exactly five: every line is dead but the two of row 2, "h h h h . h", each four
    // stones of the person's and a person's stone just past an end. Whoever fills the gap ends
    // the last live lines (the person by making a six, the computer by blocking), so a search
    // for either side returns that cell's own value at once.
    const char* rows[] = {"cchchh", "hhcchc", "hhhh.h", "chcccc", "hchcch"};
    Twin::TTwin<TAnyBoard, Engine::wrExactlyFive> twin(6, 5);
    std::vector<Stone> stones;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c)
            if (rows[r][c] != '.') stones.push_back({r * 6 + c, rows[r][c] == 'c'});
    for (bool computer : {true, false}) {
        twin.SetUp(stones);
        ASSERT_EQ(twin.State(), Engine::TGameState::gsGoesOn);
        for (int depth = 0; depth <= 3; ++depth) {
            const auto result = twin.Fast().SearchMove(depth, Engine::SideOf(computer));
            EXPECT_EQ(result.Cell, 2 * 6 + 4);
            EXPECT_EQ(result.Score, twin.Fast().EvaluateCell(2 * 6 + 4, Engine::SideOf(computer)));
            EXPECT_TRUE(twin.SameSearch(depth, computer));
        }
        twin.Place(2 * 6 + 4, computer);
        EXPECT_EQ(twin.State(), Engine::TGameState::gsAllLinesDead);
        EXPECT_TRUE(twin.Same());
    }
}

// Taking back a stone as the wrong side breaks the counters of its lines; the position's recount
// names that invariant, and builds with asserts stop at the stone itself with its name.
TEST(PositionsInvariants, ARecountNamesTheBrokenInvariant) {
    Engine::TPosition<TAnyBoard, Engine::wrExactlyFive> position(TAnyBoard(9, 9));
    position.PlaceStone(40, Engine::TSide::sdComputer);
    const char* broken = nullptr;
    ASSERT_TRUE(position.CheckInvariants(&broken));
    EXPECT_EQ(broken, nullptr);
#ifdef NDEBUG
    position.RemoveStone(40, Engine::TSide::sdHuman);
    EXPECT_FALSE(position.CheckInvariants(&broken));
    EXPECT_STREQ(broken, "line counters");
#else
    EXPECT_DEATH(position.RemoveStone(40, Engine::TSide::sdHuman),
                 "invariant broken: line counters");
#endif
}

}  // namespace
