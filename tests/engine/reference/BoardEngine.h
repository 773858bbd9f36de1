#pragma once

// The literal engine: board, line table, cell evaluation and move search step by step as the
// algorithms read, on a board of any width and height from 5 to 22 and under both win rules.
// The oracle that the engine's positions are compared with (tests) and measured against
// (benchmarks); it shares nothing with engine/Position.cpp but the weights and types.
//
// Cells are numbered row * width + column, row 0 at the top. TCell is the cell index type:
// std::uint8_t for boards of at most 256 cells, std::uint16_t for larger ones. Each object holds
// one position; the arrays are sized when it is made and no operation allocates afterwards.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/Renju.h"

namespace Engine {

template <typename TCell>
class TBoardEngine {
  public:
    using TMove = TCellScore<TCell>;
    using TCellList = std::array<std::uint16_t, kCellLineSlots>;

    // Precondition: both sides lie in kMinBoardSide-kMaxBoardSide and width * height cells fit
    // in TCell. The board starts empty (ResetBoard has run). Under wrRenju `computerIsBlack`
    // tells which side moved first; other rules ignore it.
    TBoardEngine(int width, int height, TWinRule rule, bool computerIsBlack = false);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int CellCount() const { return width_ * height_; }
    int LineCount() const { return lineCount_; }
    TWinRule Rule() const { return rule_; }
    bool ComputerIsBlack() const { return computerIsBlack_; }

    // Cell codes TCellCode::ccEmpty, TCellCode::ccComputer, TCellCode::ccHuman.
    const std::vector<TCellCode>& Board() const { return board_; }
    // Indexed by line number 1-LineCount(); entry 0 is no line and stays all zero.
    const std::vector<TLineState>& LineTable() const { return lineTable_; }
    // Per cell the lines through it, ascending from the first slot, the remaining slots 0.
    const std::vector<TCellList>& CellLines() const { return cellLines_; }

    // Depth of the top search level, at least 1 when ComputerMove runs.
    std::uint8_t SearchDepth = 1;

    // Empties the board and rebuilds the line table.
    void ResetBoard();
    // Precondition: the cell is empty.
    void PlaceStone(TCell Cell, bool Computer);
    // Precondition: the cell holds a stone of exactly that side.
    void RemoveStone(TCell Cell, bool Computer);
    bool IsEmptyCell(TCell Cell) const { return board_[Cell] == TCellCode::ccEmpty; }
    // Whether the side may put a stone on the empty cell: anywhere but on black's forbidden
    // points for black under wrRenju.
    bool IsLegalCell(TCell Cell, bool Computer) const;

    // TGameState::gsComputerFive or TGameState::gsHumanFive for a winning row under the rule (the
    // lowest-numbered line decides), else TGameState::gsAllLinesDead when no line can be won any
    // more, else TGameState::gsGoesOn. Under wrExactlyFive (and for black under wrRenju) a full
    // line that is part of a longer row is neither a win nor live.
    TGameState GameState() const;

    // Value, modulo 65536, of a stone of the side on the empty cell. Under wrExactlyFive a line
    // whose stones can only become part of a longer row (a stone of the same side lies just
    // beyond it) adds nothing; under wrRenju so does such a line of black stones.
    std::uint16_t EvaluateCell(TCell Cell, bool Computer) const;

    // One level of the look-ahead, as the window's engine: the side's three best cells and the
    // other side's two best, each scored by its value minus the discounted best answer; a trial
    // that ends the game (GameState non-zero) is taken at once with its own value. Leaves the
    // position as it found it. Under wrRenju black's forbidden points are no candidates when
    // black moves (in either pass) and none of black's best cells when white moves.
    TMove SearchMove(std::uint8_t Depth, bool Computer);

    // Searches at SearchDepth, places the computer's stone and returns its cell; when the search
    // names a cell the computer may not play, the first trial's cell in slot order.
    // Preconditions: GameState() is TGameState::gsGoesOn, SearchDepth >= 1 and the computer has a
    // legal cell.
    TCell ComputerMove();

  private:
    struct Candidates {
        TMove slot[6];  // slots 1-5; a slot that received no cell keeps kWorstScore
    };
    void SelectCandidates(bool computer, Candidates& c) const;
    void AddCellLine(int cell, int line);
    bool ContinuesWith(int line, TCellCode code) const;
    // Whether full or partial rows of this side's stones must not run on into a longer row.
    bool ExactFor(TCellCode code) const {
        return rule_ == wrExactlyFive || (rule_ == wrRenju && code == blackCode_);
    }

    int width_, height_;
    TWinRule rule_;
    bool computerIsBlack_;
    TCellCode blackCode_;  // under wrRenju; TCellCode::ccEmpty otherwise
    // Under wrRenju, black's and white's stones for the forbidden-point test.
    mutable std::optional<Renju::TRenjuBoard> renju_;  // restored by every test
    int lineCount_;
    std::vector<TCellCode> board_;
    std::vector<TLineState> lineTable_;
    std::vector<TCellList> cellLines_;
    // Per line its five cells and the cells just before and after it in its direction (-1 off
    // the board), for telling a five from a longer row.
    std::vector<std::array<int, 7>> lineCells_;
};

extern template class TBoardEngine<std::uint8_t>;
extern template class TBoardEngine<std::uint16_t>;

}  // namespace Engine
