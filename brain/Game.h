#pragma once

// The position the brain plays on, over one of two engines: the window's own 16 x 16 engine for
// a 16 x 16 board with five or more (so that the brain plays exactly the game's moves), the
// engine of any size for every other board and for the exact-five and renju rules. The brain's
// stones are the engines' computer stones, the opponent's their human stones.

#include <cstdint>
#include <memory>

#include "BoardEngine.h"

namespace Brain {

class Game {
  public:
    virtual ~Game() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    int CellCount() const { return Width() * Height(); }
    virtual Engine::TWinRule Rule() const = 0;
    // Under renju: whether the brain's stones are black's.
    virtual bool OwnIsBlack() const = 0;

    // Engine::kEmptyCell, kComputerStone (the brain's) or kHumanStone.
    virtual std::uint8_t At(int cell) const = 0;
    // Whether that side may play the cell: it is empty, and under renju it is no forbidden
    // point of black's when that side is black.
    virtual bool Legal(int cell, bool own) const = 0;
    // Precondition: the cell is empty.
    virtual void Place(int cell, bool own) = 0;
    // Precondition: the cell holds a stone of that side.
    virtual void Remove(int cell, bool own) = 0;
    // The engine's game-state code.
    virtual std::uint8_t State() const = 0;
    // The engine's value of the brain's (own) or the opponent's stone on the empty cell.
    virtual std::uint16_t Value(int cell, bool own) const = 0;

    struct Reply {
        int cell;
        std::int32_t score;
    };
    // The engine's move for the brain at that depth (1-5), placed on the board. Preconditions:
    // State() is kGameGoesOn and the brain has a legal cell.
    virtual Reply Search(int depth) = 0;

    bool HasEmptyCell() const;
    bool HasLegalCell(bool own) const;
};

// A new empty game; `ownIsBlack` tells under renju whether the brain moved first. Preconditions:
// both sides within Engine::kMinBoardSide-kMaxBoardSide. Only one game over the window's engine
// may be in use at a time, since that engine is one module; making a new game resets it.
std::unique_ptr<Game> MakeGame(int width, int height, Engine::TWinRule rule,
                               bool ownIsBlack = false);

}  // namespace Brain
