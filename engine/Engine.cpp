/*
 * Forwards the window's calls to one position object, turning the bool side into a TSide on the
 * way. Board, LineTable and CellLines are references into that object, so they show its changes
 * without copying.
 */
#include "engine/Engine.h"

#include <cstdio>
#include <cstdlib>

#include "engine/PositionImpl.h"

namespace Engine {

template class TPosition<TSquare16, wrFiveOrMore>;

std::uint8_t SearchDepth = 1;

namespace {

TWindowPosition position;

[[noreturn]] void ConsistencyError() {
    // The size less one leaves out the array's closing zero byte.
    std::fwrite(kConsistencyError, 1, sizeof kConsistencyError - 1, stdout);
    std::fflush(stdout);
    std::exit(0);
}

}  // namespace

const TBoard& Board = position.Board();
const TLineTable& LineTable = position.LineTable();
const TCellLines& CellLines = position.CellLines();

void AddCellLine(std::uint16_t Cell, std::uint16_t Line) {
    if (!position.AddCellLine(Cell, Line)) ConsistencyError();
}

void ResetBoard() {
    if (!position.ResetBoard()) ConsistencyError();
}

void PlaceStone(std::uint8_t Cell, bool Computer) {
    position.PlaceStone(Cell, SideOf(Computer));
}

void RemoveStone(std::uint8_t Cell, bool Computer) {
    position.RemoveStone(Cell, SideOf(Computer));
}

bool IsEmptyCell(std::uint8_t Cell) {
    return position.IsEmptyCell(Cell);
}

TGameState GameState() {
    return position.GameState();
}

std::uint16_t EvaluateCell(std::uint16_t Cell, bool Computer) {
    return position.EvaluateCell(Cell, SideOf(Computer));
}

TMoveScore SearchMove(std::uint8_t Depth, bool Computer) {
    // Tests SearchDepth, not Depth: while it is 0, even a call with Depth 3 returns cell 0 and
    // -25000 unsearched.
    if (SearchDepth == 0) return {0, kWorstScore};
    return position.SearchMove(Depth, SideOf(Computer));
}

std::uint8_t ComputerMove() {
    // SearchDepth is read at each call, so a new value counts from the next move.
    return position.ComputerMove(SearchDepth).Cell;
}

}  // namespace Engine
