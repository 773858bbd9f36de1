// The engine on boards of any size: at 16 x 16 with five or more it must be the window's engine
// to the last score; elsewhere its lines, its exact-five rule and its search keep the position.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "BoardEngine.h"
#include "Engine.h"
#include "Positions.h"

namespace {

using Engine::TBoardEngine;
using Small = TBoardEngine<std::uint8_t>;
using Large = TBoardEngine<std::uint16_t>;

// Positions for the comparison: the empty board, the middle games, and dense boards of dead
// lines with holes where trials kill the last live lines.
std::vector<std::vector<Positions::Stone>> ComparisonPositions() {
    std::vector<std::vector<Positions::Stone>> positions = {{}};
    for (std::string_view game : Positions::MiddleGames())
        positions.push_back(Positions::Parse(game));
    std::mt19937 rng(7);
    for (int i = 0; i < 6; ++i) {
        std::vector<Positions::Stone> stones;
        const int holes = std::array{3, 5, 10, 20, 40, 40}[static_cast<std::size_t>(i)];
        std::vector<bool> hole(256, false);
        for (int h = 0; h < holes; ++h) hole[rng() % 256] = true;
        for (int cell = 0; cell < 256; ++cell) {
            if (hole[cell]) continue;
            const bool computer =
                ((cell % 16 + 2 * (cell / 16)) % 4 < 2) != (i >= 2 && rng() % 9 == 0);
            stones.push_back({static_cast<std::uint8_t>(cell), computer});
        }
        positions.push_back(stones);
    }
    return positions;
}

template <typename TCell>
void Place(TBoardEngine<TCell>& e, const std::vector<Positions::Stone>& stones) {
    e.ResetBoard();
    for (const auto& s : stones) e.PlaceStone(s.cell, s.computer);
}

::testing::AssertionResult SameAsWindowEngine(const Small& e) {
    if (!std::equal(e.Board().begin(), e.Board().end(), Engine::Board.begin()))
        return ::testing::AssertionFailure() << "Board differs";
    if (!std::equal(e.LineTable().begin(), e.LineTable().end(), Engine::LineTable.begin()))
        return ::testing::AssertionFailure() << "LineTable differs";
    if (!std::equal(e.CellLines().begin(), e.CellLines().end(), Engine::CellLines.begin()))
        return ::testing::AssertionFailure() << "CellLines differs";
    if (e.GameState() != Engine::GameState())
        return ::testing::AssertionFailure() << "GameState " << int{e.GameState()};
    for (int cell = 0; cell < 256; ++cell) {
        if (!Engine::IsEmptyCell(static_cast<std::uint8_t>(cell))) continue;
        for (bool computer : {true, false})
            if (e.EvaluateCell(static_cast<std::uint8_t>(cell), computer) !=
                Engine::EvaluateCell(static_cast<std::uint16_t>(cell), computer))
                return ::testing::AssertionFailure() << "EvaluateCell " << cell;
    }
    return ::testing::AssertionSuccess();
}

TEST(BoardEngineTest, IsTheWindowEngineAtSixteen) {
    Small e(16, 16, Engine::wrFiveOrMore);
    ASSERT_EQ(e.LineCount(), Engine::kLineCount);
    int dead = 0;
    for (const auto& stones : ComparisonPositions()) {
        Positions::SetUpEngine(stones);
        Place(e, stones);
        ASSERT_TRUE(SameAsWindowEngine(e)) << stones.size() << " stones";
        dead += e.GameState() == Engine::kAllLinesDead;
        for (bool computer : {true, false}) {
            for (int depth = 1; depth <= 5; ++depth) {
                const auto d = static_cast<std::uint8_t>(depth);
                const Engine::TMoveScore fast = Engine::SearchMove(d, computer);
                const auto generic = e.SearchMove(d, computer);
                ASSERT_EQ(generic.Cell, fast.Cell) << depth << " " << stones.size() << " stones";
                ASSERT_EQ(generic.Score, fast.Score) << depth << " " << stones.size() << " stones";
            }
            ASSERT_TRUE(SameAsWindowEngine(e)) << "after the search";
        }
        if (e.GameState() == Engine::kGameGoesOn) {
            Engine::SearchDepth = e.SearchDepth = 3;
            EXPECT_EQ(e.ComputerMove(), Engine::ComputerMove());
            EXPECT_TRUE(SameAsWindowEngine(e)) << "after the move";
            Engine::SearchDepth = 1;
        }
    }
    EXPECT_GT(dead, 0);  // the dense boards include dead ones
}

TEST(BoardEngineTest, IsTheWindowEngineThroughRandomPlay) {
    // Stones placed and taken back at random, the game state compared at every step, fives and
    // dead boards included.
    std::mt19937 rng(11);
    Small e(16, 16, Engine::wrFiveOrMore);
    for (int game = 0; game < 20; ++game) {
        Engine::ResetBoard();
        e.ResetBoard();
        std::vector<Positions::Stone> played;
        for (int step = 0; step < 400; ++step) {
            if (!played.empty() && rng() % 4 == 0) {
                const auto s = played.back();
                played.pop_back();
                Engine::RemoveStone(s.cell, s.computer);
                e.RemoveStone(s.cell, s.computer);
            } else {
                const auto cell = static_cast<std::uint8_t>(rng() % 256);
                if (!e.IsEmptyCell(cell)) continue;
                const bool computer = rng() % 2 == 0;
                Engine::PlaceStone(cell, computer);
                e.PlaceStone(cell, computer);
                played.push_back({cell, computer});
            }
            ASSERT_EQ(e.GameState(), Engine::GameState()) << "game " << game << " step " << step;
            ASSERT_TRUE(
                std::equal(e.LineTable().begin(), e.LineTable().end(), Engine::LineTable.begin()));
        }
    }
}

TEST(BoardEngineTest, LinesOnEveryShape) {
    struct Case {
        int width, height, lines;
    };
    const Case cases[] = {{5, 5, 12},     {15, 15, 572}, {16, 16, 672}, {20, 20, 1152},
                          {22, 22, 1440}, {7, 19, 252},  {19, 7, 252},  {5, 22, 148},
                          {22, 5, 148},   {12, 17, 500}};
    for (const Case& c : cases) {
        Large e(c.width, c.height, Engine::wrFiveOrMore);
        EXPECT_EQ(e.LineCount(), c.lines) << c.width << "x" << c.height;
        // Every line is five cells in a row on the board, each cell's list ascends without gaps
        // and names exactly the lines through it.
        std::vector<std::vector<int>> cellsOf(static_cast<std::size_t>(e.LineCount() + 1));
        for (int cell = 0; cell < e.CellCount(); ++cell) {
            const auto& list = e.CellLines()[static_cast<std::size_t>(cell)];
            int previous = 0;
            bool ended = false;
            for (std::uint16_t line : list) {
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
    Large rect(7, 19, Engine::wrFiveOrMore);
    auto listOf = [&rect](int cell) {
        std::vector<int> lines;
        for (std::uint16_t l : rect.CellLines()[static_cast<std::size_t>(cell)])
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
void PlaceRow(Large& e, const Row& r, bool computer) {
    for (int k = 0; k < r.length; ++k)
        e.PlaceStone(static_cast<std::uint16_t>((r.y + k * r.dy) * 15 + r.x + k * r.dx), computer);
}

TEST(BoardEngineTest, WhatWinsUnderEachRule) {
    struct Case {
        const char* name;
        std::vector<Row> rows;   // the side's stones
        std::vector<Row> other;  // the other side's
        std::uint8_t fiveOrMore, exactlyFive;
    };
    const std::uint8_t on = Engine::kGameGoesOn, five = Engine::kComputerFive;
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
            for (Engine::TWinRule rule : {Engine::wrFiveOrMore, Engine::wrExactlyFive}) {
                Large e(15, 15, rule);
                for (const Row& r : c.rows) PlaceRow(e, r, computer);
                for (const Row& r : c.other) PlaceRow(e, r, !computer);
                std::uint8_t expected = rule == Engine::wrFiveOrMore ? c.fiveOrMore : c.exactlyFive;
                if (expected == five && !computer) expected = Engine::kHumanFive;
                EXPECT_EQ(e.GameState(), expected) << c.name << ", rule " << int{rule};
            }
        }
    }
}

// Stones of the side at columns 0-3 and 5 of row 7 (the gap makes six) and a four in column 10,
// rows 2-5, closed above (row 6 makes five), on 15 x 15.
void OverlineOrFive(Large& e, bool computer) {
    PlaceRow(e, {0, 7, 1, 0, 4}, computer);
    PlaceRow(e, {5, 7, 1, 0, 1}, computer);
    PlaceRow(e, {10, 2, 0, 1, 4}, computer);
    PlaceRow(e, {10, 1, 0, 1, 1}, !computer);
    PlaceRow(e, {1, 12, 1, 0, 2}, !computer);
    PlaceRow(e, {8, 11, 1, 0, 2}, !computer);
    PlaceRow(e, {12, 12, 1, 0, 2}, !computer);
}

TEST(BoardEngineTest, TheSearchTakesNoOverlineForAWin) {
    for (int depth = 1; depth <= 3; ++depth) {
        // The brain's own chances: with five or more either move wins, with exactly five only
        // the real five does.
        Large free(15, 15, Engine::wrFiveOrMore), exact(15, 15, Engine::wrExactlyFive);
        for (Large* e : {&free, &exact}) {
            OverlineOrFive(*e, true);
            e->SearchDepth = static_cast<std::uint8_t>(depth);
        }
        free.ComputerMove();
        EXPECT_EQ(free.GameState(), Engine::kComputerFive);
        const std::uint16_t move = exact.ComputerMove();
        EXPECT_EQ(move, 6 * 15 + 10) << depth;
        EXPECT_EQ(exact.GameState(), Engine::kComputerFive);

        // The opponent's: with exactly five the brain blocks the real four, not the gap that
        // looks twice as strong to the weights.
        Large threat(15, 15, Engine::wrExactlyFive);
        OverlineOrFive(threat, false);
        threat.SearchDepth = static_cast<std::uint8_t>(depth);
        EXPECT_EQ(threat.ComputerMove(), 6 * 15 + 10) << depth;
    }
}

TEST(BoardEngineTest, SearchLeavesThePositionOnEveryShape) {
    // Self-play on boards of several shapes under both rules: the search restores the position
    // exactly, every move lands on an empty cell of the board, and games end only in a win or a
    // dead board.
    struct Shape {
        int width, height;
    };
    std::mt19937 rng(5);
    for (Shape s : {Shape{15, 15}, Shape{20, 20}, Shape{7, 19}, Shape{22, 5}, Shape{5, 5}}) {
        for (Engine::TWinRule rule : {Engine::wrFiveOrMore, Engine::wrExactlyFive}) {
            Large e(s.width, s.height, rule);
            e.SearchDepth = 2;
            bool computer = true;
            int moves = 0;
            while (e.GameState() == Engine::kGameGoesOn && moves < e.CellCount()) {
                const auto board = e.Board();
                const auto table = e.LineTable();
                const auto depth = static_cast<std::uint8_t>(1 + rng() % 3);
                const auto result = e.SearchMove(depth, computer);
                ASSERT_EQ(e.Board(), board);
                ASSERT_TRUE(std::equal(table.begin(), table.end(), e.LineTable().begin()));
                ASSERT_LT(result.Cell, e.CellCount());
                // Each side plays the search's cell, or the first empty cell when it names an
                // occupied one; the computer through ComputerMove.
                std::uint16_t cell = result.Cell;
                if (computer) {
                    cell = e.ComputerMove();
                    ASSERT_EQ(board[cell], Engine::kEmptyCell);
                } else {
                    while (!e.IsEmptyCell(cell))
                        cell = static_cast<std::uint16_t>((cell + 1) % e.CellCount());
                    e.PlaceStone(cell, false);
                }
                ASSERT_LT(cell, e.CellCount());
                computer = !computer;
                ++moves;
            }
            EXPECT_NE(e.GameState(), Engine::kGameGoesOn)
                << s.width << "x" << s.height << " rule " << int{rule};
        }
    }
}

}  // namespace
