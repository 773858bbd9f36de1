#pragma once

// Renju legality inside the position: which cells black may play, with the line kinds ruling
// most cells in before the forbidden-point detector is asked, and black's best legal value.

#include "engine/LineKinds.h"
#include "engine/Position.h"
#include "engine/Scans.h"

namespace Engine {

template <class G, TWinRule R>
bool TPosition<G, R>::Forbidden(int cell, const std::uint8_t* kinds) const {
    if constexpr (!kRenju) {
        return false;
    } else {
        return !SurelyLegalForBlack(kinds) && renju_.IsForbidden(cell);
    }
}

template <class G, TWinRule R>
template <typename KindsOf>
std::int32_t TPosition<G, R>::BestLegalBlackValue(const std::uint16_t* value, int skip,
                                                  KindsOf kindsOf) const {
    // Usually a cell of the highest value is legal; else every empty cell is looked at.
    const int scan = ScanCells(), cells = CellCount();
    const std::uint16_t top = detail::MaxValue(value, scan);
    if (top > 0) {
        bool legal = false;
        detail::ForEachAbove(value, 0, scan, top - 1, [&](int q) {
            if (!legal && !Forbidden(q, kindsOf(q))) legal = true;
        });
        if (legal) return top;
    }
    std::int32_t best = kWorstScore;
    for (int q = 0; q < cells; ++q) {
        if (q == skip || board_[q] != TCellCode::ccEmpty || value[q] <= best || value[q] == top)
            continue;
        if (!Forbidden(q, kindsOf(q))) best = value[q];
    }
    if (top == 0 && best == kWorstScore) {
        for (int q = 0; q < cells && best == kWorstScore; ++q)
            if (q != skip && board_[q] == TCellCode::ccEmpty && !Forbidden(q, kindsOf(q))) best = 0;
    }
    return best;
}

// A line of four black stones that the cell completes with no black stone past it is a five,
// which is never forbidden. Every forbidden shape needs two lines through the cell with black
// stones and no white one (the windows of two threes or fours, of two fours in one line, of an
// overline through the cell), or one line of four that meets black past its end (an overline
// from the cell's side).
template <class G, TWinRule R>
bool TPosition<G, R>::SurelyLegalForBlack(const std::uint8_t* kinds) const {
    const bool comp = black_ == TSide::sdComputer;
    if (kinds[comp ? detail::kCompFourKind : detail::kHumanFourKind] != 0) return true;
    const int blockedFour = comp ? detail::kCompBlockedFourKind : detail::kHumanBlockedFourKind;
    const int blocked = comp ? detail::kCompBlockedKind : detail::kHumanBlockedKind;
    const int two = comp ? detail::kEmptyKind + 2 : detail::kEmptyKind - 2;
    const int three = comp ? detail::kEmptyKind + 3 : detail::kEmptyKind - 3;
    return kinds[two] + kinds[three] + kinds[blocked] + kinds[blockedFour] < 2 &&
           kinds[blockedFour] == 0;
}

template <class G, TWinRule R>
bool TPosition<G, R>::BlackKeepsALegalCell() const {
    // A white stone only ends black's lines, so a cell that no black shape reaches stays legal;
    // with two of them one is left whatever cell white takes.
    int found = 0;
    for (int q = 0, cells = CellCount(); q < cells && found < 2; ++q)
        found += board_[q] == TCellCode::ccEmpty && SurelyLegalForBlack(cellKindCount_[q]);
    return found == 2;
}

template <class G, TWinRule R>
bool TPosition<G, R>::IsLegalCell(int cell, TSide side) const {
    if (board_[cell] != TCellCode::ccEmpty) return false;
    return !(kRenju && side == black_ && Forbidden(cell));
}

}  // namespace Engine
