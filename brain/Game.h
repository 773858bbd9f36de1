#pragma once

// The position the brain plays on: one engine position of the board's geometry and rule, owned
// by the game. The brain's stones are the engine's computer stones, the opponent's its human
// stones.

#include <cstdint>
#include <memory>

#include "engine/Position.h"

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

    virtual Engine::TCellCode At(int cell) const = 0;
    // Whether that side may play the cell: it is empty, and under renju it is no forbidden
    // point of black's when that side is black.
    virtual bool Legal(int cell, bool own) const = 0;
    // Precondition: the cell is empty.
    virtual void Place(int cell, bool own) = 0;
    // Precondition: the cell holds a stone of that side.
    virtual void Remove(int cell, bool own) = 0;
    virtual Engine::TGameState State() const = 0;
    // The engine's value of the brain's (own) or the opponent's stone on the empty cell.
    virtual std::uint16_t Value(int cell, bool own) const = 0;

    struct Reply {
        int cell;
        std::int32_t score;
    };
    // The engine's move for the brain at that depth (1-5), placed on the board. Preconditions:
    // State() is gsGoesOn and the brain has a legal cell.
    virtual Reply Search(int depth) = 0;

    bool HasEmptyCell() const;
    bool HasLegalCell(bool own) const;
};

// A new empty game, or nullptr when the engine could not build its line table (an internal
// consistency error); `ownIsBlack` tells under renju whether the brain moved first.
// Precondition: both sides within Engine::kMinBoardSide-kMaxBoardSide.
std::unique_ptr<Game> MakeGame(int width, int height, Engine::TWinRule rule,
                               bool ownIsBlack = false);

}  // namespace Brain
