// The move search and the computer's move: known results, exact rounding, positions left as
// found, few empty cells, and the move played when the search names an occupied cell.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "reference/EngineReference.h"
#include "reference/Positions.h"

namespace {

using namespace Engine;

struct Stones {
    std::vector<int> computer, human;
};

void SetUpBoth(const Stones& s) {
    ResetBoard();
    for (int cell : s.computer) PlaceStone(static_cast<std::uint8_t>(cell), true);
    for (int cell : s.human) PlaceStone(static_cast<std::uint8_t>(cell), false);
    Reference::ResetBoard();
    for (int cell : s.computer) Reference::PlaceStone(static_cast<std::uint8_t>(cell), true);
    for (int cell : s.human) Reference::PlaceStone(static_cast<std::uint8_t>(cell), false);
}

int Cell(int row, int column) {
    return row * 16 + column;
}

// A board whose every run of five holds both sides (rows XXOO, shifted by two per row), except
// that row 0 starts with four computer stones; the cells in `empty` are left out.
Stones NearlyFull(const std::vector<int>& empty) {
    Stones s;
    for (int cell = 0; cell < 256; ++cell) {
        if (std::find(empty.begin(), empty.end(), cell) != empty.end()) continue;
        const int r = cell / 16, c = cell % 16;
        const bool computer = r == 0 && c < 4 ? true : (c + 2 * r) % 4 < 2;
        (computer ? s.computer : s.human).push_back(cell);
    }
    return s;
}

// Two cells where the human completes three fours at once, each four open at that cell only:
// whatever the computer tries, the human's answer is worth about 63000, and no trial scores above
// -25000.
Stones HopelessForTheComputer() {
    return {{Cell(3, 8), Cell(8, 3), Cell(8, 8), Cell(12, 8), Cell(7, 13), Cell(7, 8)},
            {Cell(3, 4),   Cell(3, 5),   Cell(3, 6),   Cell(3, 7),   Cell(4, 3),  Cell(5, 3),
             Cell(6, 3),   Cell(7, 3),   Cell(4, 4),   Cell(5, 5),   Cell(6, 6),  Cell(7, 7),
             Cell(12, 9),  Cell(12, 10), Cell(12, 11), Cell(12, 12), Cell(8, 13), Cell(9, 13),
             Cell(10, 13), Cell(11, 13), Cell(11, 12), Cell(10, 11), Cell(9, 10), Cell(8, 9)}};
}

class SearchTest : public ::testing::Test {
  protected:
    void SetUp() override { SearchDepth = 1; }
    void TearDown() override { SearchDepth = 1; }
};

TEST_F(SearchTest, KnownResults) {
    struct Case {
        const char* name;
        Stones stones;
        int depth;
        TMoveScore result;
    };
    const Stones fourAgainstThree = {{0, 1, 2, 3}, {119, 120, 121}};
    const Case cases[] = {
        // Every trial scores 80 - 63; the first trial (slot 1, cell 71) wins.
        {"empty board", {}, 1, {71, 17}},
        {"empty board", {}, 2, {71, 142}},
        {"empty board", {}, 3, {71, -38}},
        // The fifth trial, cell 4, completes five and is returned at once with its own value.
        {"four against three", fourAgainstThree, 1, {4, 17636}},
        {"four against three", fourAgainstThree, 2, {4, 17636}},
        {"four against three", fourAgainstThree, 3, {4, 17636}},
        // No trial beats the starting score: cell 0 is named, whether or not it is empty.
        {"hopeless", HopelessForTheComputer(), 1, {0, -25000}},
        {"hopeless", HopelessForTheComputer(), 3, {0, -25000}},
    };
    for (const Case& c : cases) {
        SetUpBoth(c.stones);
        EXPECT_EQ(SearchMove(static_cast<std::uint8_t>(c.depth), true), c.result)
            << c.name << ", depth " << c.depth;
    }
}

TEST_F(SearchTest, ReplyIsRoundedWithTheExactFactors) {
    EXPECT_EQ(DiscountReply(50, CompReplyFactor), 39);  // 0.79 * 50 would give 39.5
    EXPECT_EQ(DiscountReply(50, HumanReplyFactor), 36);
    EXPECT_EQ(DiscountReply(-50, CompReplyFactor), -39);
    EXPECT_EQ(DiscountReply(-50, HumanReplyFactor), -36);
    EXPECT_EQ(DiscountReply(80, CompReplyFactor), 63);
    // Nearest integer over the whole range of level scores: |R * 2^40 - Score * N| < 2^39.
    for (std::int64_t factor : {CompReplyFactor, HumanReplyFactor}) {
        for (std::int32_t score = -25000; score <= 85285; ++score) {
            const std::int64_t error =
                (std::int64_t{DiscountReply(score, factor)} << 40) - score * factor;
            ASSERT_TRUE(error > -(std::int64_t{1} << 39) && error < (std::int64_t{1} << 39))
                << score;
        }
    }
}

TEST_F(SearchTest, DiscountIsExactAndInvertedExactlyUpToThe32BitLimits) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // Nearest integer, checked in 128 bits: |R * 2^40 - Score * N| < 2^39.
    auto nearest = [](std::int32_t score, std::int64_t factor) {
        const __int128 error = (static_cast<__int128>(DiscountReply(score, factor)) << 40) -
                               static_cast<__int128>(score) * factor;
        return error > -(__int128{1} << 39) && error < (__int128{1} << 39);
    };
    // The inverse is the largest answer whose discount is at most the limit: its own discount
    // is, the next answer's is not.
    auto inverse = [](std::int64_t limit, std::int64_t factor) {
        const std::int32_t a = LargestAnswerDiscountedAtMost(limit, factor);
        if (a == kMin && DiscountReply(kMin, factor) > limit) return true;
        return DiscountReply(a, factor) <= limit &&
               (a == kMax || DiscountReply(a + 1, factor) > limit);
    };
    for (std::int64_t factor : {CompReplyFactor, HumanReplyFactor}) {
        for (std::int32_t score :
             {kMin, kMin + 1, -(1 << 23) - 1, -(1 << 23), 1 << 23, kMax - 1, kMax})
            EXPECT_TRUE(nearest(score, factor)) << score;
        const std::int64_t lowest = DiscountReply(kMin, factor);
        const std::int64_t highest = DiscountReply(kMax, factor);
        std::vector<std::int64_t> limits = {lowest - 2,  lowest - 1,    lowest,      lowest + 1,
                                            highest - 1, highest,       highest + 1, -(1 << 22) - 1,
                                            -(1 << 22),  (1 << 22) - 1, 1 << 22};
        // Around every score a level can report, where the search uses it.
        for (std::int64_t k = -25000; k <= 85285; k += 7) limits.push_back(k);
        for (std::int64_t limit : limits) EXPECT_TRUE(inverse(limit, factor)) << limit;
    }
}

TEST_F(SearchTest, LeavesThePositionAsItFoundIt) {
    std::vector<Stones> positions = {{}, {{0, 1, 2, 3}, {119, 120, 121}}, HopelessForTheComputer()};
    for (std::string_view game : Positions::MiddleGames()) {
        Stones s;
        for (const Positions::Stone& stone : Positions::Parse(game))
            (stone.computer ? s.computer : s.human).push_back(stone.cell);
        positions.push_back(s);
    }
    for (const Stones& p : positions) {
        SetUpBoth(p);
        const TBoard board = Board;
        const TLineTable table = LineTable;
        for (bool computer : {true, false}) {
            for (int depth = 0; depth <= 3; ++depth) {
                const TMoveScore first = SearchMove(static_cast<std::uint8_t>(depth), computer);
                ASSERT_EQ(Board, board);
                ASSERT_EQ(LineTable, table);
                EXPECT_EQ(SearchMove(static_cast<std::uint8_t>(depth), computer), first);
                EXPECT_TRUE(IsEmptyCell(first.Cell) || first.Score == kWorstScore);
            }
        }
    }
}

TEST_F(SearchTest, FewEmptyCells) {
    // One empty cell, which completes the computer's five in row 0: it is the only trial, for
    // either side to move.
    SetUpBoth(NearlyFull({4}));
    ASSERT_EQ(GameState(), TGameState::gsGoesOn);
    for (int depth = 0; depth <= 3; ++depth) {
        EXPECT_EQ(SearchMove(static_cast<std::uint8_t>(depth), true),
                  (TMoveScore{4, EvaluateCell(4, true)}));
        EXPECT_EQ(SearchMove(static_cast<std::uint8_t>(depth), false),
                  (TMoveScore{4, EvaluateCell(4, false)}));
    }
    // Two to six empty cells: only the slots that receive a cell are tried.
    const std::vector<std::vector<int>> holes = {{4, 255},
                                                 {4, 100, 255},
                                                 {4, 100, 200, 255},
                                                 {4, 9, 100, 200, 255},
                                                 {4, 9, 77, 100, 200, 255}};
    for (const auto& empty : holes) {
        SetUpBoth(NearlyFull(empty));
        for (bool computer : {true, false}) {
            for (int depth = 0; depth <= 4; ++depth) {
                const TMoveScore fast = SearchMove(static_cast<std::uint8_t>(depth), computer);
                EXPECT_EQ(fast, Reference::SearchMove(static_cast<std::uint8_t>(depth), computer))
                    << empty.size() << " empty, depth " << depth << ", computer " << computer;
                EXPECT_NE(std::find(empty.begin(), empty.end(), fast.Cell), empty.end());
            }
        }
    }
}

TEST_F(SearchTest, NoSearchWhenSearchDepthIsZero) {
    SetUpBoth({{119}, {120}});
    const TLineTable table = LineTable;
    SearchDepth = 0;
    EXPECT_EQ(SearchMove(3, true), (TMoveScore{0, kWorstScore}));
    EXPECT_EQ(LineTable, table);
}

TEST_F(SearchTest, ComputerMovePlaysTheSearchResult) {
    for (int depth = 1; depth <= 3; ++depth) {
        SetUpBoth({});
        SearchDepth = static_cast<std::uint8_t>(depth);
        EXPECT_EQ(ComputerMove(), 71);
        EXPECT_EQ(Board[71], TCellCode::ccComputer);
        EXPECT_EQ(LineTable[56].CompCount, 1);  // row 4, columns 7-11
        int stones = 0;
        for (Engine::TCellCode code : Board) stones += code != TCellCode::ccEmpty;
        EXPECT_EQ(stones, 1);
    }
    SetUpBoth({{0, 1, 2, 3}, {119, 120, 121}});
    EXPECT_EQ(ComputerMove(), 4);
    EXPECT_EQ(GameState(), TGameState::gsComputerFive);
}

TEST_F(SearchTest, NamedCellOccupiedPlaysTheFirstTrial) {
    // The search names cell 0. Empty, it is played although it was no candidate; occupied, the
    // first trial in slot order (cell 84, in slot 1) is played.
    for (int depth = 1; depth <= 3; ++depth) {
        SearchDepth = Reference::SearchDepth = static_cast<std::uint8_t>(depth);
        SetUpBoth(HopelessForTheComputer());
        EXPECT_EQ(ComputerMove(), 0);
        for (bool computer : {true, false}) {
            Stones s = HopelessForTheComputer();
            (computer ? s.computer : s.human).push_back(0);
            SetUpBoth(s);
            const TBoard before = Board;
            const std::uint8_t cell = ComputerMove();
            EXPECT_EQ(cell, 84) << "depth " << depth;
            EXPECT_EQ(before[cell], TCellCode::ccEmpty);
            EXPECT_EQ(Board[cell], TCellCode::ccComputer);
            EXPECT_EQ(Reference::ComputerMove(), cell);
        }
    }
    Reference::SearchDepth = 1;
}

}  // namespace
