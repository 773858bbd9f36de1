/*
 * Recomputes the kept state from the stones on the board and stops at the first difference,
 * writing nothing to the position. The checks run from cause to effect: counters and dead flags
 * from the board, each line's kind from its recounted stones, the totals from the kinds, then the
 * cells' rows and values from the kinds just confirmed. The name reported is therefore the
 * earliest link found broken, not a later consequence. Which cells make up a line is taken as
 * given.
 */
#pragma once

// The position's recount of everything it keeps, for asserts and the tests.

#include <cstdio>
#include <cstdlib>

#include "engine/LineKinds.h"
#include "engine/Position.h"

namespace Engine {

template <class G, TWinRule R>
bool TPosition<G, R>::CheckInvariants(const char** broken) const {
    auto fails = [broken](const char* name) {
        if (broken != nullptr) *broken = name;
        return false;
    };
    // Plain pointers: this runs after every stone in unoptimised builds.
    if (!consistent_) return fails("line table built");
    const int cells = CellCount(), lines = LineCount();
    const TCellCode* board = board_.data();
    const TLineState* table = lineTable_.data();
    if (table[0] != TLineState{0, 0, 0}) return fails("no line 0");
    if constexpr (kRenju) {
        for (int cell = 0; cell < cells; ++cell) {
            const auto want = board[cell] == TCellCode::ccEmpty ? Renju::TRenjuBoard::kEmpty
                              : static_cast<int>(board[cell]) == blackCode_
                                  ? Renju::TRenjuBoard::kBlack
                                  : Renju::TRenjuBoard::kWhite;
            if (renju_.At(cell) != want) return fails("renju board");
        }
    }
    int totals[kKindCount] = {};
    for (int line = 1; line <= lines; ++line) {
        int comp = 0, human = 0;
        for (int k = 0; k < 5; ++k) {
            const TCellCode code = board[lineCells_[line][k]];
            comp += code == TCellCode::ccComputer;
            human += code == TCellCode::ccHuman;
        }
        const TLineState& s = table[line];
        if (s.CompCount != comp || s.HumanCount != human) return fails("line counters");
        if (s.Dead != (comp != 0 && human != 0 ? 1 : 0)) return fails("dead flags");
        int beyond = 0;
        if constexpr (kExact) {
            beyond = Beyond(line);
            if (lineBeyond_[line] != beyond) return fails("stones past line ends");
        }
        const int kind = lineKind_[line];
        // KindOf is called directly here, while KindOfLine reads counts up to 5 from kTables.kind,
        // so a table entry that disagrees shows up too.
        if (kind != detail::KindOf(comp, human, beyond)) return fails("line kinds");
        ++totals[kind];
    }
    for (int kind = 0; kind < kKindCount; ++kind)
        if (totals[kind] != kindCount_[kind]) return fails("kind totals");
    // Runs past the board into the padding, because scans read whole blocks: 484 cells are padded
    // to 496. Testing cell >= cells first keeps the read of board inside its array.
    for (int cell = 0; cell < kScanCells; ++cell) {
        const std::uint16_t comp = cellValue_[detail::kComp][cell];
        const std::uint16_t human = cellValue_[detail::kHuman][cell];
        if (cell >= cells || board[cell] != TCellCode::ccEmpty) {
            if (comp != 0 || human != 0) return fails("no value off the empty cells");
            continue;
        }
        std::uint8_t row[kKindCount] = {};
        std::uint32_t value[2] = {0, 0};
        const std::uint16_t* list = cellLines_[cell].data();
        for (int i = 0, n = cellLineCount_[cell]; i < n; ++i) {
            const int kind = lineKind_[list[i]];
            // m is the number of lines of this kind met before this one, so the third takes term
            // 2. The term depends only on kind and count, so the sum matches the kept value
            // whatever order the updates came in.
            const int m = row[kind]++;
            value[detail::kComp] += detail::kTables.term[detail::kComp][kind][m];
            value[detail::kHuman] += detail::kTables.term[detail::kHuman][kind][m];
        }
        for (int kind = 0; kind < kKindCount; ++kind)
            if (row[kind] != cellKindCount_[cell][kind]) return fails("cell kind rows");
        if (comp != static_cast<std::uint16_t>(value[detail::kComp]) ||
            human != static_cast<std::uint16_t>(value[detail::kHuman]))
            return fails("cell values");
    }
    return true;
}

// Like assert, but with the name of what broke: builds with asserts check every position after
// every stone.
template <class G, TWinRule R>
void TPosition<G, R>::AssertInvariants() const {
#ifndef NDEBUG
    const char* broken = nullptr;
    if (!CheckInvariants(&broken)) {
        std::fprintf(stderr, "TPosition: invariant broken: %s\n", broken);
        std::abort();
    }
#endif
}

}  // namespace Engine
