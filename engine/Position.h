#pragma once

// One game's position with everything the search reads kept up to date: the board, the table of
// every run of five cells ("line") with its stone counters, each line's kind, and every empty
// cell's value for both sides. A template over the board's geometry and the win rule, so that
// the fixed 16 x 16 board of the window keeps its sizes known to the compiler while the brain
// plays on any board from 5 x 5 to 22 x 22. A position allocates nothing after it is made.
//
// Cells are numbered row * width + column, row 0 at the top. Lines are numbered from 1: rows
// first, then columns, then the diagonals down to the right, then those down to the left.

#include <array>
#include <cstdint>

#include "engine/EngineTypes.h"
#include "engine/Renju.h"

namespace Engine {

// The window's board: 16 x 16, cells fit in a byte.
struct TSquare16 {
    using TIndex = std::uint8_t;
    static constexpr int kMaxCells = 256;
    static constexpr int kMaxLines = LineCountOf(16, 16);
    static constexpr int Width() { return 16; }
    static constexpr int Height() { return 16; }
};

// The most lines of any board of at most `cells` cells.
constexpr int MostLinesWithin(int cells) {
    int most = 0;
    for (int w = kMinBoardSide; w <= kMaxBoardSide; ++w)
        for (int h = kMinBoardSide; h <= kMaxBoardSide; ++h)
            if (w * h <= cells && LineCountOf(w, h) > most) most = LineCountOf(w, h);
    return most;
}

// A board of kMinBoardSide to kMaxBoardSide cells a side and at most kCells cells, chosen when
// the position is made; cells are numbered in TCell.
template <typename TCell, int kCells>
class TBoardOf {
  public:
    using TIndex = TCell;
    static constexpr int kMaxCells = kCells;
    static constexpr int kMaxLines = MostLinesWithin(kCells);
    // Precondition: both sides in kMinBoardSide-kMaxBoardSide, at most kCells cells.
    TBoardOf(int width, int height) : width_(width), height_(height) {}
    int Width() const { return width_; }
    int Height() const { return height_; }

  private:
    int width_, height_;
};

// Boards whose cells fit in a byte (15 x 15, 7 x 19 ...), and every other board.
using TSmallBoard = TBoardOf<std::uint8_t, 256>;
using TAnyBoard = TBoardOf<std::uint16_t, kMaxBoardSide * kMaxBoardSide>;

// Under wrExactlyFive a line whose stones meet a stone of the same side just past one of its
// ends can only ever be part of a longer row: it adds nothing to a cell's value and, full, wins
// nothing (a six is no win). The rule enters only through the kinds of lines (which side's
// overlines count as nothing) and through the lines a cell borders at an end. Under wrRenju the
// same holds for black's stones only, and black may not play its forbidden points: they are no
// candidates when black moves, and none of black's best cells when white moves.
template <class TGeometry, TWinRule kRule>
class TPosition {
  public:
    using TIndex = typename TGeometry::TIndex;
    using TMove = TCellScore<TIndex>;
    static constexpr int kMaxCells = TGeometry::kMaxCells;
    static constexpr int kMaxLines = TGeometry::kMaxLines;
    using TBoardCells = std::array<TCellCode, kMaxCells>;
    // Indexed by line number; entry 0 is no line and stays all zero.
    using TLines = std::array<TLineState, kMaxLines + 1>;
    // Per cell the lines through it, ascending from the first slot, the remaining slots 0.
    using TCellLists = std::array<std::array<std::uint16_t, kCellLineSlots>, kMaxCells>;

    // An empty board. Check Consistent() before use. Under wrRenju `black` is the side that
    // moved first; other rules ignore it.
    explicit TPosition(TGeometry geometry = {}, TSide black = TSide::sdComputer);

    int Width() const { return geometry_.Width(); }
    int Height() const { return geometry_.Height(); }
    int CellCount() const { return Width() * Height(); }
    int LineCount() const { return LineCountOf(Width(), Height()); }
    static constexpr TWinRule Rule() { return kRule; }
    TSide Black() const { return black_; }

    // The first CellCount() cells, lines and lists are the board's.
    constexpr const TBoardCells& Board() const { return board_; }
    constexpr const TLines& LineTable() const { return lineTable_; }
    constexpr const TCellLists& CellLines() const { return cellLines_; }

    // False after the line table could not be built (a cell's list overflowed): an internal
    // consistency error, after which the position must not be used.
    bool Consistent() const { return consistent_; }

    // Empties the board and rebuilds the line table through AddCellLine; returns Consistent().
    bool ResetBoard();
    // Appends `line` to the list of `cell`; false, and the position inconsistent, when the list
    // is full.
    bool AddCellLine(int cell, int line);

    // Precondition: the cell is empty.
    void PlaceStone(TIndex cell, TSide side);
    // Precondition: the cell holds a stone of exactly that side.
    void RemoveStone(TIndex cell, TSide side);
    bool IsEmptyCell(TIndex cell) const { return board_[cell] == TCellCode::ccEmpty; }
    // Whether the side may put a stone on the cell: it is empty and, for black under wrRenju, no
    // forbidden point.
    bool IsLegalCell(int cell, TSide side) const;

    // A side's winning row (the lowest-numbered line decides), else gsAllLinesDead when no line
    // can be won any more, even with empty cells left, else gsGoesOn.
    TGameState GameState() const;

    // Value, modulo 65536, of a stone of the side on the cell: one weight per live line through
    // it, the growing weights restarting at every call.
    std::uint16_t EvaluateCell(int cell, TSide side) const;

    // One level of the look-ahead for the side to move (Depth >= 0 further levels): the side's
    // three best cells and the other side's two best, each scored by its value minus the
    // discounted best answer; a trial that ends the game is taken at once with its own value.
    // Leaves the position as it found it.
    TMove SearchMove(int depth, TSide side);

    // Searches at `depth` (>= 1) for the computer, places its stone and returns the cell played
    // and the search's score. Should the search name a cell the computer may not play (cell 0
    // when no trial beats kWorstScore), the first trial's cell in slot order is played.
    // Preconditions: GameState() is gsGoesOn and the computer has a legal cell.
    TMove ComputerMove(int depth);

    // Recomputes line counters, kinds, kind totals and every cell's kinds and values from the
    // board and compares them with what is kept. On the first that differs, false, with its name
    // (such as "line counters") in *broken when `broken` is given.
    bool CheckInvariants(const char** broken = nullptr) const;
    // Without NDEBUG: ends the process with the broken invariant's name on standard error.
    void AssertInvariants() const;

  private:
    // The sides whose longer rows win nothing and whose lines past a stone of their own add
    // nothing (bit 0 the computer, bit 1 the person): both under the exact rule. Everything the
    // rule changes follows from these bits; kExact keeps the work for them out of the other rule.
    // Under wrRenju only black's, known when the position is made: OverlineSides().
    static constexpr int kOverlineSides = kRule == wrExactlyFive ? 3 : 0;
    static constexpr bool kExact = kRule != wrFiveOrMore;
    static constexpr bool kRenju = kRule == wrRenju;
    // Cells on the lines through a cell, and for the exact rule on the lines it borders.
    static constexpr int kMaxReach = 1 + (kExact ? 5 : 4) * 8;
    static constexpr int kMaxBorderLines = kExact ? 8 : 0;
    static constexpr int kKindCount = 16;
    static constexpr int kBlock = 16;  // values compared at once by the scans
    static constexpr int kScanCells = (kMaxCells + kBlock - 1) / kBlock * kBlock;

    struct Candidates;
    struct TrialUndo;

    int ScanCells() const { return (CellCount() + kBlock - 1) / kBlock * kBlock; }
    int KindOfLine(int line) const;
    int Beyond(int line) const;
    int OverlineSides() const { return kRenju ? blackCode_ : kOverlineSides; }
    void CellAddKind(int cell, int kind);
    void CellRemoveKind(int cell, int kind);
    void RebuildCell(int cell);
    void Reclassify(int line);
    int FiveCount() const;
    int LiveCount() const;
    void Place(int cell, TSide side);
    void Remove(int cell, TSide side);
    std::uint16_t LiteralEvaluate(int cell, TSide side) const;
    // Under wrRenju: whether a black stone on the empty cell would be forbidden; `kinds` is the
    // cell's row of line kinds, which rules most cells out before the detector is asked.
    bool Forbidden(int cell, const std::uint8_t* kinds) const;
    bool Forbidden(int cell) const { return Forbidden(cell, cellKindCount_[cell]); }
    // Whether the kinds of a cell's lines alone show that black may play it.
    bool SurelyLegalForBlack(const std::uint8_t* kinds) const;
    // Whether black has a legal cell whatever single cell white takes.
    bool BlackKeepsALegalCell() const;
    // The highest value of black's legal cells in `value` (the empty cells but `skip`, whose
    // rows of line kinds kindsOf(cell) gives), or kWorstScore when black has none: black's best
    // answer at Depth 0.
    template <typename KindsOf>
    std::int32_t BestLegalBlackValue(const std::uint16_t* value, int skip, KindsOf kindsOf) const;
    void SelectCandidates(int side, Candidates& c) const;
    void PlaceTrial(int cell, int side, TrialUndo& u);
    void TakeBackTrial(const TrialUndo& u);
    bool StoneEndsGame(int cell, int side);
    bool NoStoneEndsGame(int side) const;
    std::int32_t LeafAnswerAfter(int cell, int side);
    // One level of the look-ahead for `side` (an index of TSide) with the window (low, high].
    // With F the score the literal level gives (the value of the first candidate in slot order
    // whose trial ends the game, else the best of -25000 and every trial's score), it returns an
    // r with
    //   r = F if low < F <= high,   r <= low if F <= low,   r > high if F > high,
    // so that the caller learns F exactly inside the window and otherwise only on which side of
    // it F lies. The cell is defined only at the top (kTop, an open window), where it is the
    // literal one too. The proof, in numbered claims, is beside the definition in Search.h.
    template <bool kTop>
    TMove Level(int depth, int side, std::int32_t low, std::int32_t high);

    TGeometry geometry_;
    TSide black_;
    int blackCode_;  // black's stone code
    bool consistent_ = true;
    // Under wrRenju the stones as the forbidden-point detector reads them, kept with the board;
    // its tests leave it as they found it.
    mutable Renju::TRenjuBoard renju_;
    TBoardCells board_{};
    TLines lineTable_{};
    TCellLists cellLines_{};
    TIndex lineCells_[kMaxLines + 1][5];
    std::uint8_t cellLineCount_[kMaxCells];
    // Per cell: the cell itself, then every other cell on its lines (and on the lines it
    // borders), each once.
    TIndex reach_[kMaxCells][kMaxReach];
    std::uint8_t reachCount_[kMaxCells];
    // Kinds: 0-10 a live line whose computer-minus-human difference is kind - 5, then dead
    // lines (and the full lines that win nothing), then the exact rule's blocked lines.
    std::uint8_t lineKind_[kMaxLines + 1];
    int kindCount_[kKindCount];  // lines of each kind on the board
    // For empty cells only (an occupied cell's entries are stale and its values 0, rebuilt when
    // it is emptied): lines through the cell by kind, and the cell's value for each side. The
    // value rows run on to whole scan blocks with zeros, cells that are never empty.
    alignas(16) std::uint8_t cellKindCount_[kMaxCells][kKindCount];
    alignas(64) std::uint16_t cellValue_[2][kScanCells];
    // The exact rule: per line the cells just past its ends (-1 off the board) and the codes of
    // the stones on them or'ed together; per cell the lines it lies just past.
    std::int16_t lineEnds_[kExact ? kMaxLines + 1 : 1][2];
    std::uint8_t lineBeyond_[kExact ? kMaxLines + 1 : 1];
    std::uint16_t borderLines_[kExact ? kMaxCells : 1][kExact ? kMaxBorderLines : 1];
    std::uint8_t borderCount_[kExact ? kMaxCells : 1];
};

extern template class TPosition<TSquare16, wrFiveOrMore>;
extern template class TPosition<TSquare16, wrExactlyFive>;
extern template class TPosition<TSmallBoard, wrFiveOrMore>;
extern template class TPosition<TSmallBoard, wrExactlyFive>;
extern template class TPosition<TSmallBoard, wrRenju>;
extern template class TPosition<TAnyBoard, wrFiveOrMore>;
extern template class TPosition<TAnyBoard, wrExactlyFive>;
extern template class TPosition<TAnyBoard, wrRenju>;
extern template class TPosition<TSquare16, wrRenju>;

}  // namespace Engine
