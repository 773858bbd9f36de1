#pragma once

// Candidate selection (the side's three best cells and the other side's two best), whether a
// trial ends the game, and the shortcut for the answer of a Depth-0 level.

#include <algorithm>
#include <array>

#include "engine/Discount.h"
#include "engine/LineKinds.h"
#include "engine/Position.h"
#include "engine/PositionState.h"
#include "engine/Scans.h"

namespace Engine {

// The five candidate slots of one level; index 0 is unused so that slots keep their numbers.
// A slot that received no cell keeps kWorstScore (every cell value is at least 0).
template <class G, TWinRule R>
struct TPosition<G, R>::Candidates {
    TIndex cell[6];
    std::int32_t score[6];

    int WeakestOfThree() const {
        int w = 3;
        if (score[4] < score[w]) w = 4;
        if (score[5] < score[w]) w = 5;
        return w;
    }
    int WeakestOfTwo() const { return score[2] < score[1] ? 2 : 1; }
};

// The two selection passes. Occupied cells and the cells past the board's end have value 0, so
// once the slots of a pass are full (the weakest score is then at least 0) they can never enter
// and the scan needs no board test.
template <class G, TWinRule R>
void TPosition<G, R>::SelectCandidates(int side, Candidates& c) const {
    const std::uint16_t* own = cellValue_[side];
    const std::uint16_t* other = cellValue_[side ^ 1];
    const int cells = CellCount(), scan = ScanCells();
    for (int slot = 1; slot <= 5; ++slot) c.score[slot] = kWorstScore, c.cell[slot] = 0;
    // Under renju black plays every trial of its own level, and white's level blocks black's
    // best cells: either way a forbidden point is no cell for black. A cell is tested only when
    // it would enter a slot, which is the same as leaving it out of the scan.
    const bool blackMoves = kRenju && side == static_cast<int>(black_);

    // A pass: the free slots down to `lastFree` + 1 take the first cells it may use, then a later
    // cell replaces the pass's weakest slot when strictly better. Left to itself the compiler
    // calls it, which costs a tenth of the search.
    int freeSlot = 5;
    auto pass = [&](const std::uint16_t* value, int lastFree, auto excluded, auto weakest)
        __attribute__((always_inline)) {
        int cell = 0;
        for (; cell < cells && freeSlot > lastFree; ++cell) {
            if (board_[cell] != TCellCode::ccEmpty || excluded(cell)) continue;
            c.cell[freeSlot] = static_cast<TIndex>(cell);
            c.score[freeSlot] = value[cell];
            --freeSlot;
        }
        if (freeSlot != lastFree) return;
        int weak = weakest();
        std::int32_t bar = c.score[weak];
        detail::ForEachAbove(value, cell, scan, bar, [&](int better) {
            if (excluded(better)) return;
            c.cell[weak] = static_cast<TIndex>(better);
            c.score[weak] = value[better];
            weak = weakest();
            bar = c.score[weak];
        });
    };
    // First pass: the side's best cells go to slots 5, 4, 3.
    pass(
        own, 2, [&](int cell) { return blackMoves && Forbidden(cell); },
        [&c] { return c.WeakestOfThree(); });
    // Second pass: the other side's best cells outside slots 3-5 go to slots 2 and 1. With fewer
    // than three empty cells all of them are in slots 3-5 and nothing is stored.
    auto taken = [&c](int at) {
        return (c.score[3] != kWorstScore && c.cell[3] == at) ||
               (c.score[4] != kWorstScore && c.cell[4] == at) ||
               (c.score[5] != kWorstScore && c.cell[5] == at);
    };
    pass(
        other, 0, [&](int cell) { return taken(cell) || (kRenju && Forbidden(cell)); },
        [&c] { return c.WeakestOfTwo(); });
}

// Whether GameState would be non-zero after the side puts a stone on the empty cell: a five
// already stands, the stone completes one, or it ends the last live lines.
template <class G, TWinRule R>
inline bool TPosition<G, R>::StoneEndsGame(int cell, int side) {
    if (FiveCount() != 0) {
        if constexpr (kExact) {
            // A stone just past a standing five makes it a longer row that wins nothing: only
            // the position itself tells (never met in play, where a five ends the game).
            TrialUndo undo;
            PlaceTrial(cell, side, undo);
            const bool ends = GameState() != TGameState::gsGoesOn;
            TakeBackTrial(undo);
            return ends;
        }
        return true;
    }
    const std::uint8_t* kinds = cellKindCount_[cell];
    return kinds[detail::FourKind(side)] != 0 ||
           LiveCount() == detail::LinesKilled<kExact>(kinds, side);
}

// Whether no empty cell can end the game for the side: no five, no line with four of the
// side's stones that a fifth would win, and more live lines than one stone can end.
template <class G, TWinRule R>
inline bool TPosition<G, R>::NoStoneEndsGame(int side) const {
    return FiveCount() == 0 && kindCount_[detail::FourKind(side)] == 0 &&
           LiveCount() > detail::kMaxLinesPerCell;
}

// The other side's best answer at Depth 0 after the side played the empty `cell`, which must
// not end the game. This is most of the search (four in five trials sit right above a Depth-0
// level). When no stone can end the game after it, that answer is the other side's highest
// cell value (slots 3-5 hold a cell of the highest value and every trial scores its own value),
// so only the values of the empty cells the stone reaches are worked out, in local rows. Under
// renju black's answer is the highest value of its legal cells instead.
template <class G, TWinRule R>
std::int32_t TPosition<G, R>::LeafAnswerAfter(int cell, int side) {
    const int other = side ^ 1;
    const std::uint8_t* kinds = cellKindCount_[cell];
    // The game could end at the answer: a four of the other side survives the stone, or few
    // live lines are left. The literal level then decides.
    const int otherFour = detail::FourKind(other);
    if (kindCount_[otherFour] != kinds[otherFour] ||
        LiveCount() - detail::LinesKilled<kExact>(kinds, side) <= detail::kMaxLinesPerCell) {
        TrialUndo undo;
        PlaceTrial(cell, side, undo);
        std::int32_t answer;
        if (!NoStoneEndsGame(other))
            answer = Level<false>(0, other, detail::kOpenLow, detail::kOpenHigh).Score;
        else if (kRenju && other == static_cast<int>(black_))
            answer = BestLegalBlackValue(cellValue_[other], -1,
                                         [this](int q) { return cellKindCount_[q]; });
        else
            answer = detail::MaxValue(cellValue_[other], ScanCells());
        TakeBackTrial(undo);
        return answer;
    }

    alignas(32) std::uint16_t value[kScanCells];
    const int scan = ScanCells();
    std::copy_n(cellValue_[other], scan, value);
    value[cell] = 0;
    std::uint8_t rows[kMaxReach][kKindCount];
    std::uint8_t rowOf[kMaxCells];  // written, and read, only for the cells in reach
    for (int i = 1, n = reachCount_[cell]; i < n; ++i) {
        const int q = reach_[cell][i];
        rowOf[q] = static_cast<std::uint8_t>(i);
        std::copy_n(cellKindCount_[q], kKindCount, rows[i]);
    }
    std::array<bool, kRenju ? kMaxCells : 1> inReach{};
    if constexpr (kRenju)
        for (int i = 1, n = reachCount_[cell]; i < n; ++i) inReach[reach_[cell][i]] = true;
    const std::uint16_t(*term)[detail::kMaxLinesPerCell + 1] = detail::kTables.term[other];
    auto update = [&](int line, int newKind) {
        const int oldKind = lineKind_[line];
        if (oldKind == newKind) return;
        for (TIndex q : lineCells_[line]) {
            if (q == cell || board_[q] != TCellCode::ccEmpty) continue;
            std::uint8_t* row = rows[rowOf[q]];
            value[q] = static_cast<std::uint16_t>(value[q] - term[oldKind][--row[oldKind]] +
                                                  term[newKind][row[newKind]++]);
        }
    };
    const std::uint16_t* lines = cellLines_[cell].data();
    for (int i = 0, n = cellLineCount_[cell]; i < n; ++i) {
        const int line = lines[i];
        const TLineState& s = lineTable_[line];
        int beyond = 0;
        if constexpr (kExact) beyond = lineBeyond_[line];
        update(line, side == detail::kComp
                         ? detail::kTables.kind[beyond][s.CompCount + 1][s.HumanCount]
                         : detail::kTables.kind[beyond][s.CompCount][s.HumanCount + 1]);
    }
    if constexpr (kExact) {
        const int stone = static_cast<int>(StoneOf(detail::SideAt(side)));
        for (int i = 0, n = borderCount_[cell]; i < n; ++i) {
            const int line = borderLines_[cell][i];
            const TLineState& s = lineTable_[line];
            const int beyond = (lineBeyond_[line] | stone) & OverlineSides();
            update(line, detail::kTables.kind[beyond][s.CompCount][s.HumanCount]);
        }
    }
    if constexpr (kRenju) {
        if (other == static_cast<int>(black_)) {
            // The white stone stands for the detector while black's cells are tested.
            renju_.Set(cell, Renju::TRenjuBoard::kWhite);
            const std::int32_t answer = BestLegalBlackValue(value, cell, [&](int q) {
                return inReach[q] ? static_cast<const std::uint8_t*>(rows[rowOf[q]])
                                  : cellKindCount_[q];
            });
            renju_.Set(cell, Renju::TRenjuBoard::kEmpty);
            return answer;
        }
    }
    return detail::MaxValue(value, scan);
}

}  // namespace Engine
