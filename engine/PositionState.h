/*
 * Carries each stone from the board to everything derived from it. Placing or removing a stone
 * changes the counters of its lines, and Reclassify passes a change of kind on to the kind totals
 * and to the empty cells of the line; under the exact rule the lines the cell borders follow. A
 * trial goes forward the same way but comes back from a snapshot, so trials must be undone last
 * in, first out. ResetBoard builds the index tables that the rest reads, and the constructor runs
 * it.
 */
#pragma once

// The position's state: building the line table, each stone's incremental update of line kinds,
// kind totals and empty cells' values, the game state, the cell evaluation, and the trial stone
// of the search, taken back by copying what it changed.

#include <algorithm>
#include <cassert>

#include "engine/LineKinds.h"
#include "engine/Position.h"

namespace Engine {

// What a trial stone changes, saved before it is placed so that taking it back is a copy: the
// counters and kinds of its lines (and of the lines it borders), the kind totals, and the kind
// rows and values of the cell and of every cell it reaches.
template <class G, TWinRule R>
struct TPosition<G, R>::TrialUndo {
    int cell;
    TLineState lines[detail::kMaxLinesPerCell];
    std::uint8_t kinds[detail::kMaxLinesPerCell];
    // One entry more than needed, because kMaxBorderLines is 0 under wrFiveOrMore and an array
    // needs at least one element.
    std::uint8_t borderKinds[kMaxBorderLines + 1];
    std::uint8_t borderBeyond[kMaxBorderLines + 1];
    int kindTotals[kKindCount];
    std::uint8_t rows[kMaxReach][kKindCount];
    std::uint16_t values[2][kMaxReach];
};

template <class G, TWinRule R>
TPosition<G, R>::TPosition(G geometry, TSide black)
    : geometry_(geometry),
      black_(black),
      blackCode_(static_cast<int>(StoneOf(black))),
      renju_(Renju::TSize{.width = kRenju ? geometry.Width() : Renju::kMinSide,
                          .height = kRenju ? geometry.Height() : Renju::kMinSide}) {
    ResetBoard();
}

// Only meaningful when kExact, as lineEnds_ has a single row otherwise. Under wrRenju the mask
// keeps black's bit alone: with the computer black, ends holding codes 1 and 2 give 3, masked to
// 1, so white's lines are not blocked by their own stones.
template <class G, TWinRule R>
int TPosition<G, R>::Beyond(int line) const {
    int beyond = 0;
    for (std::int16_t end : lineEnds_[line])
        if (end >= 0) beyond |= static_cast<int>(board_[end]);
    return beyond & OverlineSides();
}

template <class G, TWinRule R>
inline int TPosition<G, R>::KindOfLine(int line) const {
    const TLineState& s = lineTable_[line];
    int beyond = 0;
    if constexpr (kExact) beyond = lineBeyond_[line];
    // The table has entries for counts 0 to 5 only; larger counters go to KindOf, which calls them
    // dead, instead of indexing past it.
    if (s.CompCount <= 5 && s.HumanCount <= 5)
        return detail::kTables.kind[beyond][s.CompCount][s.HumanCount];
    return detail::KindOf(s.CompCount, s.HumanCount, beyond);
}

template <class G, TWinRule R>
inline void TPosition<G, R>::CellAddKind(int cell, int kind) {
    // n is the count before this line, which selects the growing weight: a third own three takes
    // term 2, four times the first. The 16-bit sums may wrap.
    const int n = cellKindCount_[cell][kind]++;
    cellValue_[detail::kComp][cell] += detail::kTables.term[detail::kComp][kind][n];
    cellValue_[detail::kHuman][cell] += detail::kTables.term[detail::kHuman][kind][n];
}

template <class G, TWinRule R>
inline void TPosition<G, R>::CellRemoveKind(int cell, int kind) {
    // Decrementing first gives the same n that the latest addition of this kind used, so exactly
    // that term comes off again, modulo 65536, even when a different line of the kind was added
    // last.
    const int n = --cellKindCount_[cell][kind];
    cellValue_[detail::kComp][cell] -= detail::kTables.term[detail::kComp][kind][n];
    cellValue_[detail::kHuman][cell] -= detail::kTables.term[detail::kHuman][kind][n];
}

// Reads lineKind_, so the kinds of the lines through the cell must be current before this is
// called.
template <class G, TWinRule R>
void TPosition<G, R>::RebuildCell(int cell) {
    std::fill(std::begin(cellKindCount_[cell]), std::end(cellKindCount_[cell]), 0);
    cellValue_[detail::kComp][cell] = 0;
    cellValue_[detail::kHuman][cell] = 0;
    for (int i = 0; i < cellLineCount_[cell]; ++i)
        CellAddKind(cell, lineKind_[cellLines_[cell][i]]);
}

// A line's counters (or what lies past its ends) changed: move it to its new kind and tell the
// empty cells on it.
template <class G, TWinRule R>
inline void TPosition<G, R>::Reclassify(int line) {
    const int oldKind = lineKind_[line];
    const int newKind = KindOfLine(line);
    // Common for dead lines: a stone added to a line with two computer stones and one human stone
    // leaves kind 11 as it was, and no cell needs touching.
    if (oldKind == newKind) return;
    lineKind_[line] = static_cast<std::uint8_t>(newKind);
    --kindCount_[oldKind];
    ++kindCount_[newKind];
    for (TIndex cell : lineCells_[line]) {
        // An occupied cell must keep its value of 0. Its row is stale, so taking the old kind out
        // of it could even drop a count below zero.
        if (board_[cell] != TCellCode::ccEmpty) continue;
        CellRemoveKind(cell, oldKind);
        CellAddKind(cell, newKind);
    }
}

template <class G, TWinRule R>
inline int TPosition<G, R>::FiveCount() const {
    return kindCount_[detail::kHumanFiveKind] + kindCount_[detail::kCompFiveKind];
}

template <class G, TWinRule R>
inline int TPosition<G, R>::LiveCount() const {
    // Blocked kinds 12 to 15 still count as live here, so gsAllLinesDead is reached only when they
    // have died too.
    return LineCount() - kindCount_[detail::kDeadKind];
}

template <class G, TWinRule R>
bool TPosition<G, R>::AddCellLine(int cell, int line) {
    // Slot value 0 means free, which works because line numbers start at 1. Adding lines in
    // ascending order is what keeps the list ascending.
    for (std::uint16_t& slot : cellLines_[cell]) {
        if (slot == 0) {
            slot = static_cast<std::uint16_t>(line);
            return true;
        }
    }
    consistent_ = false;
    return false;
}

template <class G, TWinRule R>
bool TPosition<G, R>::ResetBoard() {
    const int w = Width(), h = Height(), cells = CellCount();
    consistent_ = true;
    board_.fill(TCellCode::ccEmpty);
    if constexpr (kRenju) {
        // The detector's tables now rather than in the first search, which the brain times.
        Renju::TRenjuBoard::Prepare();
        renju_.Clear();
        renju_.KeepVerdicts();
    }
    for (auto& list : cellLines_) list.fill(0);
    lineTable_.fill({0, 0, 0});

    int line = 1;
    // A line from (row, column) in direction (dr, dc), its cells taken for k = 0-4.
    auto addLine = [&](int row, int column, int dr, int dc) {
        for (int k = 0; k < 5; ++k) {
            // On a board 16 wide, a line from row 2, column 5 going down to the left has for k = 3
            // the cell (2 + 3) * 16 + 5 - 3 = 82.
            const int cell = (row + k * dr) * w + column + k * dc;
            AddCellLine(cell, line);
            lineCells_[line][k] = static_cast<TIndex>(cell);
        }
        if constexpr (kExact) {
            for (int end = 0; end < 2; ++end) {
                // The cells one step before and one step after the five. Row and column are
                // checked separately, because column -1 of row 1 would otherwise turn into cell
                // 15, the end of the row above.
                const int k = end == 0 ? -1 : 5;
                const int r = row + k * dr, c = column + k * dc;
                lineEnds_[line][end] =
                    static_cast<std::int16_t>(r >= 0 && r < h && c >= 0 && c < w ? r * w + c : -1);
            }
            lineBeyond_[line] = 0;
        }
        ++line;
    };
    for (int r = 0; r < h; ++r)
        for (int c = 0; c <= w - 5; ++c) addLine(r, c, 0, 1);
    for (int c = 0; c < w; ++c)
        for (int r = 0; r <= h - 5; ++r) addLine(r, c, 1, 0);
    for (int r = 0; r <= h - 5; ++r)
        for (int c = 0; c <= w - 5; ++c) addLine(r, c, 1, 1);
    // These lines run to the left, so they start no further left than column 4.
    for (int c = w - 1; c >= 4; --c)
        for (int r = 0; r <= h - 5; ++r) addLine(r, c, 1, -1);
    assert(line == LineCount() + 1);
    if (!consistent_) return false;

    std::fill(std::begin(lineKind_), std::end(lineKind_),
              static_cast<std::uint8_t>(detail::kEmptyKind));
    std::fill(std::begin(kindCount_), std::end(kindCount_), 0);
    kindCount_[detail::kEmptyKind] = LineCount();
    for (auto& values : cellValue_) std::fill(std::begin(values), std::end(values), 0);
    for (int cell = 0; cell < cells; ++cell) {
        cellLineCount_[cell] = static_cast<std::uint8_t>(
            std::count_if(cellLines_[cell].begin(), cellLines_[cell].end(),
                          [](std::uint16_t l) { return l != 0; }));
        // Needs lineKind_ and cellLineCount_ set above. Values do not start at 0, since each empty
        // line through a cell adds WeightEmpty to it.
        RebuildCell(cell);
    }
    if constexpr (kExact) {
        std::fill(std::begin(borderCount_), std::end(borderCount_), 0);
        for (int l = 1; l <= LineCount(); ++l)
            for (std::int16_t end : lineEnds_[l])
                if (end >= 0)
                    borderLines_[end][borderCount_[end]++] = static_cast<std::uint16_t>(l);
    }
    // The cells each cell reaches through its lines.
    std::array<int, kMaxCells> seenBy;
    // Holds the last cell whose pass met q, so nothing has to be cleared between passes; -1
    // because 0 is a real cell.
    seenBy.fill(-1);
    for (int cell = 0; cell < cells; ++cell) {
        int n = 0;
        auto see = [&](int q) {
            if (seenBy[q] == cell) return;
            seenBy[q] = cell;
            reach_[cell][n++] = static_cast<TIndex>(q);
        };
        // The cell itself comes first, so a trial's snapshot also saves the values that Place sets
        // to 0.
        see(cell);
        for (int i = 0; i < cellLineCount_[cell]; ++i)
            for (TIndex q : lineCells_[cellLines_[cell][i]]) see(q);
        if constexpr (kExact)
            for (int i = 0; i < borderCount_[cell]; ++i)
                for (TIndex q : lineCells_[borderLines_[cell][i]]) see(q);
        reachCount_[cell] = static_cast<std::uint8_t>(n);
    }
    return true;
}

template <class G, TWinRule R>
void TPosition<G, R>::Place(int cell, TSide side) {
    const bool computer = side == TSide::sdComputer;
    // Comes before the loops: Reclassify must already see the cell as occupied, and Beyond reads
    // the new stone from the board.
    board_[cell] = StoneOf(side);
    if constexpr (kRenju)
        renju_.Set(cell, side == black_ ? Renju::TRenjuBoard::kBlack : Renju::TRenjuBoard::kWhite);
    cellValue_[detail::kComp][cell] = 0;
    cellValue_[detail::kHuman][cell] = 0;
    const std::uint16_t* lines = cellLines_[cell].data();
    for (int i = 0, n = cellLineCount_[cell]; i < n; ++i) {
        TLineState& s = lineTable_[lines[i]];
        if (computer)
            ++s.CompCount;
        else
            ++s.HumanCount;
        if (s.CompCount != 0 && s.HumanCount != 0) s.Dead = 1;
        Reclassify(lines[i]);
    }
    if constexpr (kExact) {
        // The cell is not on these lines, so their counters stay. A line of four computer stones,
        // kind 9, becomes kind 14 when a computer stone lands just past its end under the exact
        // rule, and its empty cell loses the four's weight.
        for (int i = 0, n = borderCount_[cell]; i < n; ++i) {
            const int line = borderLines_[cell][i];
            lineBeyond_[line] = static_cast<std::uint8_t>(Beyond(line));
            Reclassify(line);
        }
    }
}

template <class G, TWinRule R>
void TPosition<G, R>::Remove(int cell, TSide side) {
    const bool computer = side == TSide::sdComputer;
    const std::uint16_t* lines = cellLines_[cell].data();
    // The cell still counts as occupied here, so only the other empty cells are updated; its
    // own entries are rebuilt afterwards.
    for (int i = 0, n = cellLineCount_[cell]; i < n; ++i) {
        TLineState& s = lineTable_[lines[i]];
        if (computer)
            --s.CompCount;
        else
            --s.HumanCount;
        if (s.CompCount == 0 || s.HumanCount == 0) s.Dead = 0;
        Reclassify(lines[i]);
    }
    // After the lines through the cell, whose update must skip it, but before the bordered lines,
    // because Beyond would still find the stone.
    board_[cell] = TCellCode::ccEmpty;
    if constexpr (kRenju) renju_.Set(cell, Renju::TRenjuBoard::kEmpty);
    if constexpr (kExact) {
        for (int i = 0, n = borderCount_[cell]; i < n; ++i) {
            const int line = borderLines_[cell][i];
            lineBeyond_[line] = static_cast<std::uint8_t>(Beyond(line));
            Reclassify(line);
        }
    }
    RebuildCell(cell);
}

template <class G, TWinRule R>
void TPosition<G, R>::PlaceStone(TIndex cell, TSide side) {
    assert(cell < CellCount() && board_[cell] == TCellCode::ccEmpty);
    Place(cell, side);
    AssertInvariants();
}

template <class G, TWinRule R>
void TPosition<G, R>::RemoveStone(TIndex cell, TSide side) {
    Remove(cell, side);
    AssertInvariants();
}

template <class G, TWinRule R>
TGameState TPosition<G, R>::GameState() const {
    // The count spares the walk over the lines while nobody has a five. Under wrExactlyFive a row
    // of six gives none: both of its full lines meet the sixth stone past an end and are dead.
    if (FiveCount() != 0) {
        // The lowest-numbered five decides.
        for (int line = 1, n = LineCount(); line <= n; ++line) {
            if (lineKind_[line] == detail::kCompFiveKind) return TGameState::gsComputerFive;
            if (lineKind_[line] == detail::kHumanFiveKind) return TGameState::gsHumanFive;
        }
    }
    return LiveCount() == 0 ? TGameState::gsAllLinesDead : TGameState::gsGoesOn;
}

// EvaluateCell straight from the line table, for occupied cells.
template <class G, TWinRule R>
std::uint16_t TPosition<G, R>::LiteralEvaluate(int cell, TSide side) const {
    std::uint32_t own3 = WeightOwn3, own2 = WeightOwn2, opp3 = WeightOpp3, total = 0;
    for (std::uint16_t line : cellLines_[cell]) {
        if (line == 0) break;
        const TLineState& s = lineTable_[line];
        if (s.Dead != 0) continue;
        // Seen from the side asked about: three human stones alone give -3 for the computer and 3
        // for the person.
        const int d =
            side == TSide::sdComputer ? s.CompCount - s.HumanCount : s.HumanCount - s.CompCount;
        // A line that is not dead and has d other than 0 holds one side's stones, so CompCount
        // tells whose bit to test. lineBeyond_ is already masked to the sides whose overlines win
        // nothing.
        if constexpr (kExact)
            if (d != 0 && (lineBeyond_[line] & (s.CompCount != 0 ? 1 : 2)) != 0) continue;
        total += LineTerm(d, own3, own2, opp3);
    }
    return static_cast<std::uint16_t>(total);
}

template <class G, TWinRule R>
std::uint16_t TPosition<G, R>::EvaluateCell(int cell, TSide side) const {
    // The kept values are those of empty cells; an occupied cell (outside the contract) is
    // scored from the table as it stands.
    if (board_[cell] != TCellCode::ccEmpty) return LiteralEvaluate(cell, side);
    return cellValue_[static_cast<int>(side)][cell];
}

template <class G, TWinRule R>
void TPosition<G, R>::PlaceTrial(int cell, int side, TrialUndo& u) {
    u.cell = cell;
    const std::uint16_t* lines = cellLines_[cell].data();
    for (int i = 0, n = cellLineCount_[cell]; i < n; ++i) {
        u.lines[i] = lineTable_[lines[i]];
        u.kinds[i] = lineKind_[lines[i]];
    }
    if constexpr (kExact) {
        for (int i = 0, n = borderCount_[cell]; i < n; ++i) {
            u.borderKinds[i] = lineKind_[borderLines_[cell][i]];
            u.borderBeyond[i] = lineBeyond_[borderLines_[cell][i]];
        }
    }
    std::copy_n(kindCount_, kKindCount, u.kindTotals);
    // reach_ covers every cell whose row or value Place can change, so the saved copies are enough
    // to restore them.
    for (int i = 0, n = reachCount_[cell]; i < n; ++i) {
        const int q = reach_[cell][i];
        std::copy_n(cellKindCount_[q], kKindCount, u.rows[i]);
        u.values[detail::kComp][i] = cellValue_[detail::kComp][q];
        u.values[detail::kHuman][i] = cellValue_[detail::kHuman][q];
    }
    Place(cell, detail::SideAt(side));
}

template <class G, TWinRule R>
void TPosition<G, R>::TakeBackTrial(const TrialUndo& u) {
    const int cell = u.cell;
    // Unlike Remove, nothing is recomputed from here on, so the order of the copies does not
    // matter. The snapshot is right only if later stones are already off the board.
    board_[cell] = TCellCode::ccEmpty;
    if constexpr (kRenju) renju_.Set(cell, Renju::TRenjuBoard::kEmpty);
    const std::uint16_t* lines = cellLines_[cell].data();
    for (int i = 0, n = cellLineCount_[cell]; i < n; ++i) {
        lineTable_[lines[i]] = u.lines[i];
        lineKind_[lines[i]] = u.kinds[i];
    }
    if constexpr (kExact) {
        for (int i = 0, n = borderCount_[cell]; i < n; ++i) {
            lineKind_[borderLines_[cell][i]] = u.borderKinds[i];
            lineBeyond_[borderLines_[cell][i]] = u.borderBeyond[i];
        }
    }
    std::copy_n(u.kindTotals, kKindCount, kindCount_);
    for (int i = 0, n = reachCount_[cell]; i < n; ++i) {
        const int q = reach_[cell][i];
        std::copy_n(u.rows[i], kKindCount, cellKindCount_[q]);
        cellValue_[detail::kComp][q] = u.values[detail::kComp][i];
        cellValue_[detail::kHuman][q] = u.values[detail::kHuman][i];
    }
}

}  // namespace Engine
