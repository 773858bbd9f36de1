#pragma once

// A plain, step-by-step rendering of the engine's algorithms, kept as the oracle that the fast
// engine is compared with (tests) and measured against (benchmarks). Its own module state, the
// same names and types as the engine; nothing here is shared with engine/Engine.cpp.

#include <cstdint>

#include "Engine.h"

namespace Reference {

using Engine::TBoard;
using Engine::TCellLines;
using Engine::TLineState;
using Engine::TLineTable;
using Engine::TMoveScore;

extern TBoard Board;
extern TLineTable LineTable;
extern TCellLines CellLines;
extern std::uint8_t SearchDepth;

void ResetBoard();
void AddCellLine(std::uint16_t Cell, std::uint16_t Line);
void PlaceStone(std::uint8_t Cell, bool Computer);
void RemoveStone(std::uint8_t Cell, bool Computer);
bool IsEmptyCell(std::uint8_t Cell);
std::uint8_t GameState();
std::uint16_t EvaluateCell(std::uint16_t Cell, bool Computer);
TMoveScore SearchMove(std::uint8_t Depth, bool Computer);
std::uint8_t ComputerMove();

}  // namespace Reference
