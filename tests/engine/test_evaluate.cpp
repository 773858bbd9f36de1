// Cell values: one weight per live line, growing weights, wrap modulo 65536.

#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"

namespace {

using namespace Engine;

struct Case {
    const char* name;
    std::vector<int> computer, human;
    int cell;
    int forComputer, forHuman;  // -1: not checked
};

const Case kCases[] = {
    {"empty board, corner", {}, {}, 0, 12, 12},
    {"empty board, edge", {}, {}, 1, 16, 16},
    {"empty board, cell 17", {}, {}, 17, 24, 24},
    {"empty board, cell 68", {}, {}, 68, 80, 80},
    {"empty board, centre", {}, {}, 119, 80, 80},
    // 15000 + 2500 + 80 + 40 + 4 x 4 for the computer; 3000 + 400 + 100 + 4 + 4 x 4 for the
    // human.
    {"computer four in row 0", {0, 1, 2, 3}, {}, 4, 17636, 3520},
    // Lines 13 and 14 add 400 and then 1200 (tripled), line 15 100, line 16 4, seven empty 4.
    {"human three in row 1", {}, {17, 18, 19}, 20, 1732, -1},
    // Line 1 is dead and adds nothing, not even the empty weight.
    {"dead line adds nothing", {0}, {4}, 2, 16, -1},
    // 68740 wraps to 3204 for the computer; 22440 for the human.
    {"wrap around", {117, 118, 120, 121, 87, 103, 135, 151}, {}, 119, 3204, 22440},
};

TEST(EvaluateCellTest, KnownValues) {
    for (const Case& c : kCases) {
        ResetBoard();
        for (int cell : c.computer) PlaceStone(static_cast<std::uint8_t>(cell), true);
        for (int cell : c.human) PlaceStone(static_cast<std::uint8_t>(cell), false);
        const auto cell = static_cast<std::uint16_t>(c.cell);
        EXPECT_EQ(EvaluateCell(cell, true), c.forComputer) << c.name;
        if (c.forHuman >= 0) {
            EXPECT_EQ(EvaluateCell(cell, false), c.forHuman) << c.name;
        }
        // The growing weights restart at every call.
        EXPECT_EQ(EvaluateCell(cell, true), c.forComputer) << c.name << ", second call";
    }
}

TEST(EvaluateCellTest, HumanValuesMirrorComputerValues) {
    // Swapping the sides of every stone swaps the two values of every empty cell.
    const std::vector<int> a = {17, 18, 19, 50, 66, 119, 135}, b = {20, 34, 120, 121, 200};
    std::vector<int> forComputer, forHuman;
    ResetBoard();
    for (int cell : a) PlaceStone(static_cast<std::uint8_t>(cell), true);
    for (int cell : b) PlaceStone(static_cast<std::uint8_t>(cell), false);
    for (int cell = 0; cell < 256; ++cell)
        if (IsEmptyCell(static_cast<std::uint8_t>(cell)))
            forComputer.push_back(EvaluateCell(static_cast<std::uint16_t>(cell), true)),
                forHuman.push_back(EvaluateCell(static_cast<std::uint16_t>(cell), false));
    ResetBoard();
    for (int cell : a) PlaceStone(static_cast<std::uint8_t>(cell), false);
    for (int cell : b) PlaceStone(static_cast<std::uint8_t>(cell), true);
    std::vector<int> swappedComputer, swappedHuman;
    for (int cell = 0; cell < 256; ++cell)
        if (IsEmptyCell(static_cast<std::uint8_t>(cell)))
            swappedComputer.push_back(EvaluateCell(static_cast<std::uint16_t>(cell), true)),
                swappedHuman.push_back(EvaluateCell(static_cast<std::uint16_t>(cell), false));
    EXPECT_EQ(swappedComputer, forHuman);
    EXPECT_EQ(swappedHuman, forComputer);
}

}  // namespace
