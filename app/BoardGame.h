#pragma once
// The game as the board's keyboard and accessibility see it: the board's size, the cells' names
// and what they may ask of the game's controller (the main window).
#include <cstdint>
#include <string>
#include <vector>

// The board has kBoardSide × kBoardSide cells, numbered row by row from 0 (A1, top left).
inline constexpr int kBoardSide = 16;

// A cell in the move list's notation: column letter A-P, then row number 1-16 ("H9").
std::string CellName(std::uint8_t cell);

class TBoardGame {
  public:
    virtual ~TBoardGame() = default;
    // The person plays `cell`, with every rule a press on it obeys: nothing happens while no
    // game is under way or when the cell is taken.
    virtual void PlayCell(std::uint8_t cell) = 0;
    // A game is under way: it has started and no end has been announced.
    virtual bool GameUnderWay() const = 0;
    // The last stone placed, either side's; false on an empty board.
    virtual bool LastStone(std::uint8_t& cell) const = 0;
    // Both sides' stones in the order placed.
    virtual std::vector<std::uint8_t> History() const = 0;
    // A move pair can be taken back now.
    virtual bool CanTakeBack() const = 0;
};
