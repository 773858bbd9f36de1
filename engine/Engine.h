#pragma once

// The game engine of the window: the position of the one game in progress, the table of every
// run of five cells ("line") with its stone counters, the scoring of empty cells and the
// computer's move search. Module state and free functions, used from one thread; no operation
// allocates. They are a thin layer over one 16 x 16 position of five or more (Position.h).
//
// Cells are numbered 0-255, cell = row * 16 + column, row 0 at the top, column 0 at the left.
// `Computer` arguments are true for the computer's side and false for the person's.

#include <array>
#include <cstdint>

#include "engine/EngineTypes.h"
#include "engine/Position.h"

namespace Engine {

inline constexpr int kCellCount = 256;
inline constexpr int kLineCount = 672;  // lines are numbered 1-672

using TWindowPosition = TPosition<TSquare16, wrFiveOrMore>;
using TBoard = TWindowPosition::TBoardCells;
using TLineTable = TWindowPosition::TLines;
// Per cell the numbers of the lines through it, ascending from the first slot without gaps,
// the remaining slots 0. Slot n (1-20) is element n - 1.
using TCellLines = TWindowPosition::TCellLists;
using TMoveScore = TCellScore<std::uint8_t>;

// Read-only views of the module's arrays; only the operations below change them.
extern const TBoard& Board;
extern const TLineTable& LineTable;
extern const TCellLines& CellLines;

// Depth of the top search level, 1 (weakest) to 5. Callers keep it in that range.
extern std::uint8_t SearchDepth;

// Empties the board and rebuilds the line table. Must run before any other operation.
void ResetBoard();

// Appends `Line` to the list of `Cell`. Used by ResetBoard. A full list is an internal
// consistency error: it writes one line to standard output and ends the process with
// exit code 0.
void AddCellLine(std::uint16_t Cell, std::uint16_t Line);

// Puts a stone of the side on `Cell` and updates every line through it. Precondition: the
// cell is empty.
void PlaceStone(std::uint8_t Cell, bool Computer);

// Takes the stone of the side off `Cell` and updates every line through it. Precondition: the
// cell holds a stone of exactly that side.
void RemoveStone(std::uint8_t Cell, bool Computer);

bool IsEmptyCell(std::uint8_t Cell);

// TGameState::gsGoesOn, TGameState::gsComputerFive, TGameState::gsHumanFive (the lowest-numbered
// five decides) or TGameState::gsAllLinesDead when no line can be completed any more, even with
// empty cells left.
TGameState GameState();

// Heuristic value, modulo 65536, of a stone of the side on the empty `Cell`: one weight per live
// line through the cell, with the growth of WeightOwn3, WeightOwn2 and WeightOpp3 restarting
// at every call.
std::uint16_t EvaluateCell(std::uint16_t Cell, bool Computer);

// One level of the look-ahead for the side to move: tries the side's three best cells and the
// other side's two best, each scored by its value minus the discounted best answer `Depth`
// levels deeper; a trial that ends the game is taken at once with its own value. Leaves
// `Board` and `LineTable` as it found them. Returns (0, -25000) when SearchDepth is 0.
TMoveScore SearchMove(std::uint8_t Depth, bool Computer);

// Searches at SearchDepth, places the computer's stone and returns its cell. Should the search
// name an occupied cell (cell 0 when no trial beats -25000), the first trial's cell in slot
// order is played instead. Preconditions: GameState() is TGameState::gsGoesOn and SearchDepth >= 1.
std::uint8_t ComputerMove();

// The message of the internal consistency error, "Ошибка." in code page 866 with a line end.
inline constexpr char kConsistencyError[] = "\x8E\xE8\xA8\xA1\xAA\xA0\x2E\n";

}  // namespace Engine
