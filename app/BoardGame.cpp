/*
 * Turns a row-by-row index into a cell's spoken name: 119 gives H8.
 */
#include "app/BoardGame.h"

std::string CellName(std::uint8_t cell) {
    return std::string(1, char('A' + cell % kBoardSide)) + std::to_string(cell / kBoardSide + 1);
}
