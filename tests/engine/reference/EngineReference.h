#pragma once

// The literal engine (BoardEngine.h) on the window's 16 x 16 board of five or more, behind the
// names of the window's engine module, for the tests and benchmarks that compare the two there.

#include <cstdint>

#include "engine/Engine.h"
#include "reference/BoardEngine.h"

namespace Reference {

using Engine::TBoard;
using Engine::TCellLines;
using Engine::TLineState;
using Engine::TLineTable;
using Engine::TMoveScore;

// Copies of the literal engine's arrays as they stand.
TBoard Board();
TLineTable LineTable();
TCellLines CellLines();
extern std::uint8_t SearchDepth;

void ResetBoard();
void PlaceStone(std::uint8_t Cell, bool Computer);
void RemoveStone(std::uint8_t Cell, bool Computer);
bool IsEmptyCell(std::uint8_t Cell);
Engine::TGameState GameState();
std::uint16_t EvaluateCell(std::uint16_t Cell, bool Computer);
TMoveScore SearchMove(std::uint8_t Depth, bool Computer);
std::uint8_t ComputerMove();

}  // namespace Reference
