// The board, the line table and the game state.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "support/TempFiles.h"

namespace {

using namespace Engine;

// Line numbers start at 1 and 0 marks a free slot. Dropping the zeros also hides any gap between
// entries, so the numbering test looks for gaps on its own.
std::vector<int> ListOf(int cell) {
    std::vector<int> lines;
    for (std::uint16_t line : CellLines[cell])
        if (line != 0) lines.push_back(line);
    return lines;
}

// Both ends are included: Range(88, 92) holds five numbers.
std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
}

std::vector<int> Concat(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

void Place(std::initializer_list<int> cells, bool computer) {
    for (int cell : cells) PlaceStone(static_cast<std::uint8_t>(cell), computer);
}

// A full board with no five: rows repeat XXOO, each row shifted by two, so every run of five in
// any direction holds stones of both sides.
void FillWithoutFive() {
    // Per step, c + 2 * r changes by 1 along a row or anti-diagonal, by 2 down a column and by 3
    // down a diagonal. Modulo 4, none of these stays with one side for more than two cells.
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            PlaceStone(static_cast<std::uint8_t>(r * 16 + c), (c + 2 * r) % 4 < 2);
}

class BoardTest : public ::testing::Test {
  protected:
    // The board is shared by the whole program, so without this a test would start with the stones
    // of the one before.
    void SetUp() override { ResetBoard(); }
};

TEST_F(BoardTest, CellListsHoldTheLinesThroughEachCell) {
    struct Case {
        int cell;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {0, {1, 193, 385}},
        {15, {12, 373, 529}},
        {240, {181, 204, 672}},
        {255, {192, 384, 528}},
        {17, {13, 14, 205, 206, 385, 398}},
        {119, Concat({Range(88, 92),
                      Range(280, 284),
                      {424, 437, 450, 463, 476},
                      {580, 593, 606, 619, 632}})},
        {68, Concat({Range(49, 53),
                     Range(241, 245),
                     {385, 398, 411, 424, 437},
                     {613, 626, 639, 652, 665}})},
    };
    for (const Case& c : cases) EXPECT_EQ(ListOf(c.cell), c.lines) << "cell " << c.cell;
}

TEST_F(BoardTest, LinesFollowTheNumberingOfTheFourFamilies) {
    // Every line's five cells, by the numbering formulas, list that line; and the lists hold
    // nothing else, ascending and without gaps.
    std::vector<std::vector<int>> expected(256);
    // Adds the number to the lists of the line's five cells; cellOf maps the step k, 0 to 4, to a
    // cell.
    auto line = [&expected](int number, auto cellOf) {
        for (int k = 0; k < 5; ++k) expected[cellOf(k)].push_back(number);
    };
    // A start past column 11 would push the fifth cell off the board, so each row has 12 lines.
    // The 16 rows take numbers 1 to 192, the columns 193 to 384, the diagonals 385 to 528.
    for (int r = 0; r <= 15; ++r)
        for (int c = 0; c <= 11; ++c) line(1 + 12 * r + c, [=](int k) { return r * 16 + c + k; });
    for (int c = 0; c <= 15; ++c)
        for (int r = 0; r <= 11; ++r)
            line(193 + 12 * c + r, [=](int k) { return (r + k) * 16 + c; });
    for (int r = 0; r <= 11; ++r)
        for (int c = 0; c <= 11; ++c)
            line(385 + 12 * r + c, [=](int k) { return (r + k) * 16 + c + k; });
    // These lines run down and to the left, so they start no further left than column 4. Counting
    // from column 15 downwards, the last number is 529 + 12 * 11 + 11 = 672.
    for (int c = 15; c >= 4; --c)
        for (int r = 0; r <= 11; ++r)
            line(529 + 12 * (15 - c) + r, [=](int k) { return (r + k) * 16 + c - k; });

    int total = 0, onTwenty = 0, onThree = 0;
    for (int cell = 0; cell < 256; ++cell) {
        // Only the expected list is sorted. The engine's list is compared as stored, so its
        // ascending order is tested too.
        std::sort(expected[cell].begin(), expected[cell].end());
        EXPECT_EQ(ListOf(cell), expected[cell]) << "cell " << cell;
        bool seenZero = false;
        for (std::uint16_t l : CellLines[cell]) {
            if (l == 0) seenZero = true;
            EXPECT_FALSE(seenZero && l != 0) << "gap in the list of cell " << cell;
        }
        const int n = static_cast<int>(ListOf(cell).size());
        total += n;
        onTwenty += n == 20;
        onThree += n == 3;
    }
    // 672 lines of five cells make 3360 entries. The 64 cells in rows and columns 4 to 11 have
    // five lines in each of four directions, and the four corners have three lines each.
    EXPECT_EQ(total, 3360);
    EXPECT_EQ(onTwenty, 64);
    EXPECT_EQ(onThree, 4);
}

TEST_F(BoardTest, StonesUpdateTheCountersOfTheirLines) {
    PlaceStone(0, true);
    PlaceStone(1, false);
    EXPECT_EQ(LineTable[1], (TLineState{1, 1, 1}));
    EXPECT_EQ(LineTable[193], (TLineState{1, 0, 0}));
    EXPECT_EQ(LineTable[194], (TLineState{0, 0, 0}));
    EXPECT_EQ(Board[0], TCellCode::ccComputer);
    EXPECT_EQ(Board[1], TCellCode::ccHuman);
    EXPECT_FALSE(IsEmptyCell(0));
    EXPECT_TRUE(IsEmptyCell(2));

    RemoveStone(1, false);
    // The third value returns to 0 once only one side is left in the line.
    EXPECT_EQ(LineTable[1], (TLineState{1, 0, 0}));
    EXPECT_EQ(LineTable[193], (TLineState{1, 0, 0}));
    EXPECT_EQ(Board[1], TCellCode::ccEmpty);
}

TEST_F(BoardTest, PlaceThenRemoveRestoresEverything) {
    Place({17, 18, 34, 119}, true);
    Place({20, 50, 120, 136}, false);
    // These are copies, so the trials below cannot change what they are compared with.
    const TBoard board = Board;
    const TLineTable table = LineTable;
    auto values = [] {
        std::vector<int> v;
        for (int cell = 0; cell < 256; ++cell)
            if (IsEmptyCell(static_cast<std::uint8_t>(cell)))
                for (bool computer : {true, false})
                    v.push_back(EvaluateCell(static_cast<std::uint16_t>(cell), computer));
        return v;
    };
    const std::vector<int> before = values();
    for (int cell = 0; cell < 256; ++cell) {
        if (!IsEmptyCell(static_cast<std::uint8_t>(cell))) continue;
        for (bool computer : {true, false}) {
            PlaceStone(static_cast<std::uint8_t>(cell), computer);
            RemoveStone(static_cast<std::uint8_t>(cell), computer);
            ASSERT_EQ(Board, board) << "cell " << cell;
            ASSERT_EQ(LineTable, table) << "cell " << cell;
        }
    }
    // The list holds no cell numbers, but it matches entry by entry because the same cells are
    // empty again.
    EXPECT_EQ(values(), before);
}

TEST_F(BoardTest, GameStateNamesTheLowestNumberedFive) {
    struct Case {
        const char* name;
        std::vector<int> computer, human;
        Engine::TGameState state;
    };
    const Case cases[] = {
        {"empty board", {}, {}, TGameState::gsGoesOn},
        {"computer four", {0, 1, 2, 3}, {}, TGameState::gsGoesOn},
        {"computer row 0-4 (line 1)", {0, 1, 2, 3, 4}, {}, TGameState::gsComputerFive},
        {"human column 0 (line 193)", {}, {0, 16, 32, 48, 64}, TGameState::gsHumanFive},
        {"human diagonal (line 385)", {}, {0, 17, 34, 51, 68}, TGameState::gsHumanFive},
        {"computer anti-diagonal (line 529)", {15, 30, 45, 60, 75}, {}, TGameState::gsComputerFive},
        {"six in a row", {0, 1, 2, 3, 4, 5}, {}, TGameState::gsComputerFive},
        {"human line 1 before computer line 25",
         {32, 33, 34, 35, 36},
         {0, 1, 2, 3, 4},
         TGameState::gsHumanFive},
        {"computer line 1 before human line 25",
         {0, 1, 2, 3, 4},
         {32, 33, 34, 35, 36},
         TGameState::gsComputerFive},
        {"human line 181 before computer line 193",
         {0, 16, 32, 48, 64},
         {240, 241, 242, 243, 244},
         TGameState::gsHumanFive},
    };
    for (const Case& c : cases) {
        ResetBoard();
        // The computer's stones go down first in every case, yet some cases expect the human five,
        // so the order of placing cannot be what decides.
        for (int cell : c.computer) PlaceStone(static_cast<std::uint8_t>(cell), true);
        for (int cell : c.human) PlaceStone(static_cast<std::uint8_t>(cell), false);
        EXPECT_EQ(GameState(), c.state) << c.name;
    }
}

TEST_F(BoardTest, AllLinesDeadIsAnEqualGameEvenWithEmptyCells) {
    FillWithoutFive();
    EXPECT_EQ(GameState(), TGameState::gsAllLinesDead);
    // Every run of five holds at least two stones of each side, so taking back stones that
    // share no line leaves every line dead.
    RemoveStone(0, true);
    // The side passed must be that of the stone being taken back, so it is read from the board.
    // The three cells sit on the main diagonal in rows 0, 8 and 15, too far apart for any line to
    // lose two stones.
    RemoveStone(136, Board[136] == TCellCode::ccComputer);
    RemoveStone(255, Board[255] == TCellCode::ccComputer);
    EXPECT_EQ(GameState(), TGameState::gsAllLinesDead);
}

TEST_F(BoardTest, FullBoardIsNeverAGameGoingOn) {
    // Random full boards: whatever they hold, the game cannot go on.
    std::uint32_t seed = 12345;
    // Unsigned arithmetic wraps modulo 2^32, so each run gets the same boards. The caller uses bit
    // 16 because the lowest bit of this sequence merely alternates.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 200; ++round) {
        ResetBoard();
        for (int cell = 0; cell < 256; ++cell)
            PlaceStone(static_cast<std::uint8_t>(cell), (next() >> 16) & 1);
        // With all cells taken, a line either belongs to one side, which is a five, or holds both
        // sides and is dead.
        EXPECT_NE(GameState(), TGameState::gsGoesOn) << "round " << round;
    }
}

TEST_F(BoardTest, ResetInTheMiddleOfAGameGivesTheEmptyTable) {
    ResetBoard();
    const TCellLines lists = CellLines;
    const TLineTable emptyTable = LineTable;
    Place({0, 1, 2, 119}, true);
    Place({3, 120}, false);
    ResetBoard();
    EXPECT_EQ(CellLines, lists);
    EXPECT_EQ(LineTable, emptyTable);
    EXPECT_EQ(Board, TBoard{});
    // Cells 119 and 120 held stones before the reset, so a leftover counter in their lines could
    // show up in this value.
    EXPECT_EQ(EvaluateCell(119, true), 80);
    EXPECT_EQ(GameState(), TGameState::gsGoesOn);
}

TEST(AddCellLineTest, AppendsToTheFirstFreeSlot) {
    ResetBoard();
    AddCellLine(0, 600);
    EXPECT_EQ(ListOf(0), (std::vector<int>{1, 193, 385, 600}));
    ResetBoard();
    EXPECT_EQ(ListOf(0), (std::vector<int>{1, 193, 385}));
}

TEST(AddCellLineDeathTest, FullListWritesTheErrorLineAndEndsWithCodeZero) {
    // A fixed name, not a fresh folder: a death test's child may run the body afresh.
    const std::string path = ::testing::TempDir() + "pentix_addcellline_stdout";
    // Removes a file left by an earlier run, so the bytes read below can only come from this one.
    std::remove(path.c_str());
    // The statement runs in a child process, so only the child's stdout goes to the file. If the
    // file cannot be opened, the child aborts and the exit check fails. Binary mode keeps the
    // newline as one byte on Windows.
    EXPECT_EXIT(
        {
            if (std::freopen(path.c_str(), "wb", stdout) == nullptr) std::abort();
            ResetBoard();
            AddCellLine(119, 1);  // cell 119 already lies on 20 lines
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(testfiles::ReadBytes(path), "\x8E\xE8\xA8\xA1\xAA\xA0\x2E\n");
    std::remove(path.c_str());
}

}  // namespace
