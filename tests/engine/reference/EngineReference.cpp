/*
 * Offers the literal engine as free functions on a single 16 x 16 board where five or more in a
 * row win. All calls work on the same position, so stones stay until they are removed or
 * ResetBoard runs.
 */
#include "reference/EngineReference.h"

#include <algorithm>

namespace Reference {

namespace {

// Built at the first call and kept until the program ends; its 256 cells just fit the 8-bit index.
Engine::TBoardEngine<std::uint8_t>& Literal() {
    static Engine::TBoardEngine<std::uint8_t> engine(16, 16, Engine::wrFiveOrMore);
    return engine;
}

}  // namespace

// Copied into the engine when SearchMove or ComputerMove starts, so a new value takes effect
// there.
std::uint8_t SearchDepth = 1;

// Returns a copy, which later moves do not change.
TBoard Board() {
    TBoard board{};
    std::copy(Literal().Board().begin(), Literal().Board().end(), board.begin());
    return board;
}

TLineTable LineTable() {
    TLineTable table{};
    std::copy(Literal().LineTable().begin(), Literal().LineTable().end(), table.begin());
    return table;
}

TCellLines CellLines() {
    TCellLines lists{};
    std::copy(Literal().CellLines().begin(), Literal().CellLines().end(), lists.begin());
    return lists;
}

void ResetBoard() {
    Literal().ResetBoard();
}

void PlaceStone(std::uint8_t Cell, bool Computer) {
    Literal().PlaceStone(Cell, Computer);
}

void RemoveStone(std::uint8_t Cell, bool Computer) {
    Literal().RemoveStone(Cell, Computer);
}

bool IsEmptyCell(std::uint8_t Cell) {
    return Literal().IsEmptyCell(Cell);
}

Engine::TGameState GameState() {
    return Literal().GameState();
}

std::uint16_t EvaluateCell(std::uint16_t Cell, bool Computer) {
    return Literal().EvaluateCell(static_cast<std::uint8_t>(Cell), Computer);
}

TMoveScore SearchMove(std::uint8_t Depth, bool Computer) {
    Literal().SearchDepth = SearchDepth;
    return Literal().SearchMove(Depth, Computer);
}

std::uint8_t ComputerMove() {
    Literal().SearchDepth = SearchDepth;
    return Literal().ComputerMove();
}

}  // namespace Reference
