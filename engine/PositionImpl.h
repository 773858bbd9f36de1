#pragma once

// The definitions of TPosition, included where positions are instantiated: Position.cpp for the
// brain's, Engine.cpp for the window's, so that its module calls inline.

#include <algorithm>
#include <bit>
#include <cassert>
#include <limits>

#include "LineTerm.h"
#include "Position.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Besides the board and the line table a position keeps, up to date with every stone, what the
// search reads all the time: each line's kind (dead, or the difference of its counts), how many
// lines of each kind there are, and for every empty cell how many of its lines are of each kind
// and its value for both sides. A stone changes only the lines through it (and, under the exact
// rule, those it lies just past), so only the empty cells on those lines are touched. Every
// result stays exactly what the plain algorithm computes from the board and the line table; the
// search skips only work whose outcome cannot change a result (see Level).

namespace Engine {

namespace {

constexpr int kHumanFiveKind = 0;
constexpr int kHumanFourKind = 1;
constexpr int kHumanOneKind = 4;
constexpr int kEmptyKind = 5;
constexpr int kCompOneKind = 6;
constexpr int kCompFourKind = 9;
constexpr int kCompFiveKind = 10;
// Neither side can win the line: stones of both, or (exact rule) a full line that is part of a
// longer row. Counters that valid play never produces count here too.
constexpr int kDeadKind = 11;
// Exact rule: live lines of one side's stones that meet a stone of that side past an end. They
// add nothing to values; a four of them dies with its fifth stone.
constexpr int kCompBlockedKind = 12;
constexpr int kHumanBlockedKind = 13;
constexpr int kCompBlockedFourKind = 14;
constexpr int kHumanBlockedFourKind = 15;
constexpr int kKinds = 16;
constexpr int kMaxLinesPerCell = kCellLineSlots;

constexpr int kComp = static_cast<int>(TSide::sdComputer);
constexpr int kHuman = static_cast<int>(TSide::sdHuman);

constexpr TSide SideAt(int side) {
    return static_cast<TSide>(side);
}

// `beyond`: the codes of the stones just past the line's ends, or'ed (bit 0 a computer stone,
// bit 1 a person's stone), for the sides whose longer rows win nothing.
constexpr int KindOf(int comp, int human, int beyond) {
    if (comp != 0 && human != 0) return kDeadKind;
    if (comp > 5 || human > 5) return kDeadKind;
    if (comp != 0 && (beyond & 1) != 0)
        return comp == 5 ? kDeadKind : comp == 4 ? kCompBlockedFourKind : kCompBlockedKind;
    if (human != 0 && (beyond & 2) != 0)
        return human == 5 ? kDeadKind : human == 4 ? kHumanBlockedFourKind : kHumanBlockedKind;
    return comp - human + kEmptyKind;
}

struct KindTables {
    std::uint8_t kind[4][6][6];  // [beyond][comp][human]
    // term[side][kind][n]: what the (n+1)-th line of that kind through a cell adds to the
    // cell's value for the side, modulo 65536 (the growing weights make it depend on n).
    std::uint16_t term[2][kKinds][kMaxLinesPerCell + 1];
};

constexpr KindTables BuildKindTables() {
    KindTables t{};
    for (int b = 0; b < 4; ++b)
        for (int c = 0; c <= 5; ++c)
            for (int h = 0; h <= 5; ++h)
                t.kind[b][c][h] = static_cast<std::uint8_t>(KindOf(c, h, b));
    for (int side = 0; side < 2; ++side) {
        for (int kind = 0; kind < kKinds; ++kind) {
            const int d = side == kComp ? kind - kEmptyKind : kEmptyKind - kind;
            std::uint32_t own3 = WeightOwn3, own2 = WeightOwn2, opp3 = WeightOpp3;
            for (int n = 0; n <= kMaxLinesPerCell; ++n) {
                const std::uint32_t term = kind < kDeadKind ? LineTerm(d, own3, own2, opp3) : 0;
                t.term[side][kind][n] = static_cast<std::uint16_t>(term);
            }
        }
    }
    return t;
}

constexpr KindTables kTables = BuildKindTables();

inline int FourKind(int side) {
    return side == kComp ? kCompFourKind : kHumanFourKind;
}

// How many of the empty cell's lines the side's stone would end as live lines: those that hold
// only the other side's stones, and (exact rule) the side's own blocked fours.
template <bool kExact>
inline int LinesKilled(const std::uint8_t* kinds, int side) {
    int n = side == kComp ? kinds[1] + kinds[2] + kinds[3] + kinds[4]
                          : kinds[6] + kinds[7] + kinds[8] + kinds[9];
    if constexpr (kExact)
        n += side == kComp ? kinds[kHumanBlockedKind] + kinds[kHumanBlockedFourKind] +
                                 kinds[kCompBlockedFourKind]
                           : kinds[kCompBlockedKind] + kinds[kCompBlockedFourKind] +
                                 kinds[kHumanBlockedFourKind];
    return n;
}

// Bit i set when v[i] > bar, for 16 values starting at a 32-byte boundary.
inline unsigned AboveMask(const std::uint16_t* v, std::uint16_t bar) {
#if defined(__SSE2__)
    const __m128i b = _mm_set1_epi16(static_cast<short>(bar));
    const __m128i zero = _mm_setzero_si128();
    // The saturated difference is 0 exactly where v <= bar (SSE2 has no unsigned compare).
    const __m128i low = _mm_subs_epu16(_mm_load_si128(reinterpret_cast<const __m128i*>(v)), b);
    const __m128i high = _mm_subs_epu16(_mm_load_si128(reinterpret_cast<const __m128i*>(v + 8)), b);
    const __m128i atMost = _mm_packs_epi16(_mm_cmpeq_epi16(low, zero), _mm_cmpeq_epi16(high, zero));
    return ~static_cast<unsigned>(_mm_movemask_epi8(atMost)) & 0xFFFFu;
#else
    unsigned mask = 0;
    for (int i = 0; i < 16; ++i) mask |= static_cast<unsigned>(v[i] > bar) << i;
    return mask;
#endif
}

// The highest of `count` (a multiple of 16) values of a 32-byte aligned array.
inline std::uint16_t MaxValue(const std::uint16_t* v, int count) {
#if defined(__SSE2__)
    // Signed maxima of values shifted by 0x8000 order them as unsigned.
    const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
    __m128i m0 = bias, m1 = bias;
    for (int cell = 0; cell < count; cell += 16) {
        const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(v + cell));
        const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(v + cell + 8));
        m0 = _mm_max_epi16(m0, _mm_xor_si128(a, bias));
        m1 = _mm_max_epi16(m1, _mm_xor_si128(b, bias));
    }
    __m128i m = _mm_max_epi16(m0, m1);
    m = _mm_max_epi16(m, _mm_srli_si128(m, 8));
    m = _mm_max_epi16(m, _mm_srli_si128(m, 4));
    m = _mm_max_epi16(m, _mm_srli_si128(m, 2));
    return static_cast<std::uint16_t>(_mm_cvtsi128_si32(m) ^ 0x8000);
#else
    std::uint16_t best = 0;
    for (int cell = 0; cell < count; ++cell) best = std::max(best, v[cell]);
    return best;
#endif
}

// Calls hit(cell) in ascending order for every cell from `from` below `count` (a multiple of
// 16) whose value is above `bar`, which hit may raise (so the compare mask of a block is only a
// superset, checked again).
template <typename Hit>
inline void ForEachAbove(const std::uint16_t* value, int from, int count, const std::int32_t& bar,
                         Hit hit) {
    constexpr int kBlock = 16;
    // The block holding `from` is scanned whole, its cells before `from` masked off.
    unsigned before = ~0u << (from % kBlock);
    for (int cell = from - from % kBlock; cell < count; cell += kBlock, before = ~0u) {
        for (unsigned mask = AboveMask(value + cell, static_cast<std::uint16_t>(bar)) & before;
             mask != 0; mask &= mask - 1) {
            const int i = std::countr_zero(mask);
            if (value[cell + i] > bar) hit(cell + i);
        }
    }
}

// Window limits below and above every score (see Level).
constexpr std::int32_t kOpenLow = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kOpenHigh = std::numeric_limits<std::int32_t>::max();

// The largest 32-bit answer A whose discount R(A) is at most k:
//   R(A) <= k  <=>  A * N + 2^39 < (k + 1) * 2^40  <=>  A * N <= (k + 1) * 2^40 - 2^39 - 1,
// so A = floor(((k + 1) * 2^40 - 2^39 - 1) / N), as R grows with A (N > 0). The search's limits
// stay well inside 2^22, where 64 bits suffice and a constant N becomes a multiplication.
[[gnu::always_inline]] inline std::int32_t AnswerBound(std::int64_t k, std::int64_t factor) {
    constexpr std::int64_t kNear = std::int64_t{1} << 22;
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    if (k > -kNear && k < kNear) {
        const std::int64_t bound = (k + 1) * (std::int64_t{1} << 40) - (std::int64_t{1} << 39) - 1;
        const std::int64_t a = bound / factor;
        return static_cast<std::int32_t>(bound % factor != 0 && bound < 0 ? a - 1 : a);
    }
    const __int128 bound =
        (static_cast<__int128>(k) + 1) * (__int128{1} << 40) - (__int128{1} << 39) - 1;
    __int128 a = bound / factor;
    if (bound % factor != 0 && bound < 0) --a;  // division rounds towards zero
    return a < kMin ? kMin : a > kMax ? kMax : static_cast<std::int32_t>(a);
}

inline std::int32_t AnswerBoundFor(std::int64_t k, int side) {
    return side == kComp ? AnswerBound(k, CompReplyFactor) : AnswerBound(k, HumanReplyFactor);
}

}  // namespace

namespace {

// Level scores need 57 bits for the product, any 32-bit score 72; >> on a negative value
// rounds towards minus infinity.
inline std::int32_t DiscountExactly(std::int32_t score, std::int64_t factor) {
    return static_cast<std::int32_t>(
        (static_cast<__int128>(score) * factor + (__int128{1} << 39)) >> 40);
}

inline std::int32_t Discount(std::int32_t answer, int side) {
    return DiscountExactly(answer, side == kComp ? CompReplyFactor : HumanReplyFactor);
}

}  // namespace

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

// What a trial stone changes, saved before it is placed so that taking it back is a copy: the
// counters and kinds of its lines (and of the lines it borders), the kind totals, and the kind
// rows and values of the cell and of every cell it reaches.
template <class G, TWinRule R>
struct TPosition<G, R>::TrialUndo {
    int cell;
    TLineState lines[kMaxLinesPerCell];
    std::uint8_t kinds[kMaxLinesPerCell];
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
    if (s.CompCount <= 5 && s.HumanCount <= 5)
        return kTables.kind[beyond][s.CompCount][s.HumanCount];
    return KindOf(s.CompCount, s.HumanCount, beyond);
}

template <class G, TWinRule R>
inline void TPosition<G, R>::CellAddKind(int cell, int kind) {
    const int n = cellKindCount_[cell][kind]++;
    cellValue_[kComp][cell] += kTables.term[kComp][kind][n];
    cellValue_[kHuman][cell] += kTables.term[kHuman][kind][n];
}

template <class G, TWinRule R>
inline void TPosition<G, R>::CellRemoveKind(int cell, int kind) {
    const int n = --cellKindCount_[cell][kind];
    cellValue_[kComp][cell] -= kTables.term[kComp][kind][n];
    cellValue_[kHuman][cell] -= kTables.term[kHuman][kind][n];
}

template <class G, TWinRule R>
void TPosition<G, R>::RebuildCell(int cell) {
    std::fill(std::begin(cellKindCount_[cell]), std::end(cellKindCount_[cell]), 0);
    cellValue_[kComp][cell] = 0;
    cellValue_[kHuman][cell] = 0;
    for (int i = 0; i < cellLineCount_[cell]; ++i)
        CellAddKind(cell, lineKind_[cellLines_[cell][i]]);
}

// A line's counters (or what lies past its ends) changed: move it to its new kind and tell the
// empty cells on it.
template <class G, TWinRule R>
inline void TPosition<G, R>::Reclassify(int line) {
    const int oldKind = lineKind_[line];
    const int newKind = KindOfLine(line);
    if (oldKind == newKind) return;
    lineKind_[line] = static_cast<std::uint8_t>(newKind);
    --kindCount_[oldKind];
    ++kindCount_[newKind];
    for (TIndex cell : lineCells_[line]) {
        if (board_[cell] != kEmptyCell) continue;
        CellRemoveKind(cell, oldKind);
        CellAddKind(cell, newKind);
    }
}

template <class G, TWinRule R>
inline int TPosition<G, R>::FiveCount() const {
    return kindCount_[kHumanFiveKind] + kindCount_[kCompFiveKind];
}

template <class G, TWinRule R>
inline int TPosition<G, R>::LiveCount() const {
    return LineCount() - kindCount_[kDeadKind];
}

template <class G, TWinRule R>
bool TPosition<G, R>::AddCellLine(int cell, int line) {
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
    board_.fill(kEmptyCell);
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
            const int cell = (row + k * dr) * w + column + k * dc;
            AddCellLine(cell, line);
            lineCells_[line][k] = static_cast<TIndex>(cell);
        }
        if constexpr (kExact) {
            for (int end = 0; end < 2; ++end) {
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
    for (int c = w - 1; c >= 4; --c)
        for (int r = 0; r <= h - 5; ++r) addLine(r, c, 1, -1);
    assert(line == LineCount() + 1);
    if (!consistent_) return false;

    std::fill(std::begin(lineKind_), std::end(lineKind_), static_cast<std::uint8_t>(kEmptyKind));
    std::fill(std::begin(kindCount_), std::end(kindCount_), 0);
    kindCount_[kEmptyKind] = LineCount();
    for (auto& values : cellValue_) std::fill(std::begin(values), std::end(values), 0);
    for (int cell = 0; cell < cells; ++cell) {
        cellLineCount_[cell] = static_cast<std::uint8_t>(
            std::count_if(cellLines_[cell].begin(), cellLines_[cell].end(),
                          [](std::uint16_t l) { return l != 0; }));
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
    seenBy.fill(-1);
    for (int cell = 0; cell < cells; ++cell) {
        int n = 0;
        auto see = [&](int q) {
            if (seenBy[q] == cell) return;
            seenBy[q] = cell;
            reach_[cell][n++] = static_cast<TIndex>(q);
        };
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
    board_[cell] = StoneOf(side);
    if constexpr (kRenju)
        renju_.Set(cell, side == black_ ? Renju::TRenjuBoard::kBlack : Renju::TRenjuBoard::kWhite);
    cellValue_[kComp][cell] = 0;
    cellValue_[kHuman][cell] = 0;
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
    board_[cell] = kEmptyCell;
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
    assert(cell < CellCount() && board_[cell] == kEmptyCell);
    Place(cell, side);
    assert(CheckInvariants());
}

template <class G, TWinRule R>
void TPosition<G, R>::RemoveStone(TIndex cell, TSide side) {
    Remove(cell, side);
    assert(CheckInvariants());
}

template <class G, TWinRule R>
TGameState TPosition<G, R>::GameState() const {
    if (FiveCount() != 0) {
        // The lowest-numbered five decides.
        for (int line = 1, n = LineCount(); line <= n; ++line) {
            if (lineKind_[line] == kCompFiveKind) return kComputerFive;
            if (lineKind_[line] == kHumanFiveKind) return kHumanFive;
        }
    }
    return LiveCount() == 0 ? kAllLinesDead : kGameGoesOn;
}

// EvaluateCell straight from the line table, for occupied cells.
template <class G, TWinRule R>
std::uint16_t TPosition<G, R>::LiteralEvaluate(int cell, TSide side) const {
    std::uint32_t own3 = WeightOwn3, own2 = WeightOwn2, opp3 = WeightOpp3, total = 0;
    for (std::uint16_t line : cellLines_[cell]) {
        if (line == 0) break;
        const TLineState& s = lineTable_[line];
        if (s.Dead != 0) continue;
        const int d =
            side == TSide::sdComputer ? s.CompCount - s.HumanCount : s.HumanCount - s.CompCount;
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
    if (board_[cell] != kEmptyCell) return LiteralEvaluate(cell, side);
    return cellValue_[static_cast<int>(side)][cell];
}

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
            if (board_[cell] != kEmptyCell || excluded(cell)) continue;
            c.cell[freeSlot] = static_cast<TIndex>(cell);
            c.score[freeSlot] = value[cell];
            --freeSlot;
        }
        if (freeSlot != lastFree) return;
        int weak = weakest();
        std::int32_t bar = c.score[weak];
        ForEachAbove(value, cell, scan, bar, [&](int better) {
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
    for (int i = 0, n = reachCount_[cell]; i < n; ++i) {
        const int q = reach_[cell][i];
        std::copy_n(cellKindCount_[q], kKindCount, u.rows[i]);
        u.values[kComp][i] = cellValue_[kComp][q];
        u.values[kHuman][i] = cellValue_[kHuman][q];
    }
    Place(cell, SideAt(side));
}

template <class G, TWinRule R>
void TPosition<G, R>::TakeBackTrial(const TrialUndo& u) {
    const int cell = u.cell;
    board_[cell] = kEmptyCell;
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
        cellValue_[kComp][q] = u.values[kComp][i];
        cellValue_[kHuman][q] = u.values[kHuman][i];
    }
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
            const bool ends = GameState() != kGameGoesOn;
            TakeBackTrial(undo);
            return ends;
        }
        return true;
    }
    const std::uint8_t* kinds = cellKindCount_[cell];
    return kinds[FourKind(side)] != 0 || LiveCount() == LinesKilled<kExact>(kinds, side);
}

// Whether no empty cell can end the game for the side: no five, no line with four of the
// side's stones that a fifth would win, and more live lines than one stone can end.
template <class G, TWinRule R>
inline bool TPosition<G, R>::NoStoneEndsGame(int side) const {
    return FiveCount() == 0 && kindCount_[FourKind(side)] == 0 && LiveCount() > kMaxLinesPerCell;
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
    const int otherFour = FourKind(other);
    if (kindCount_[otherFour] != kinds[otherFour] ||
        LiveCount() - LinesKilled<kExact>(kinds, side) <= kMaxLinesPerCell) {
        TrialUndo undo;
        PlaceTrial(cell, side, undo);
        std::int32_t answer;
        if (!NoStoneEndsGame(other))
            answer = Level<false>(0, other, kOpenLow, kOpenHigh).Score;
        else if (kRenju && other == static_cast<int>(black_))
            answer = BestLegalBlackValue(cellValue_[other], -1,
                                         [this](int q) { return cellKindCount_[q]; });
        else
            answer = MaxValue(cellValue_[other], ScanCells());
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
    const std::uint16_t(*term)[kMaxLinesPerCell + 1] = kTables.term[other];
    auto update = [&](int line, int newKind) {
        const int oldKind = lineKind_[line];
        if (oldKind == newKind) return;
        for (TIndex q : lineCells_[line]) {
            if (q == cell || board_[q] != kEmptyCell) continue;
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
        update(line, side == kComp ? kTables.kind[beyond][s.CompCount + 1][s.HumanCount]
                                   : kTables.kind[beyond][s.CompCount][s.HumanCount + 1]);
    }
    if constexpr (kExact) {
        const int stone = static_cast<int>(StoneOf(SideAt(side)));
        for (int i = 0, n = borderCount_[cell]; i < n; ++i) {
            const int line = borderLines_[cell][i];
            const TLineState& s = lineTable_[line];
            const int beyond = (lineBeyond_[line] | stone) & OverlineSides();
            update(line, kTables.kind[beyond][s.CompCount][s.HumanCount]);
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
    return MaxValue(value, scan);
}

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
    const std::uint16_t top = MaxValue(value, scan);
    if (top > 0) {
        bool legal = false;
        ForEachAbove(value, 0, scan, top - 1, [&](int q) {
            if (!legal && !Forbidden(q, kindsOf(q))) legal = true;
        });
        if (legal) return top;
    }
    std::int32_t best = kWorstScore;
    for (int q = 0; q < cells; ++q) {
        if (q == skip || board_[q] != kEmptyCell || value[q] <= best || value[q] == top) continue;
        if (!Forbidden(q, kindsOf(q))) best = value[q];
    }
    if (top == 0 && best == kWorstScore) {
        for (int q = 0; q < cells && best == kWorstScore; ++q)
            if (q != skip && board_[q] == kEmptyCell && !Forbidden(q, kindsOf(q))) best = 0;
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
    if (kinds[comp ? kCompFourKind : kHumanFourKind] != 0) return true;
    const int blockedFour = comp ? kCompBlockedFourKind : kHumanBlockedFourKind;
    const int blocked = comp ? kCompBlockedKind : kHumanBlockedKind;
    const int two = comp ? kEmptyKind + 2 : kEmptyKind - 2;
    const int three = comp ? kEmptyKind + 3 : kEmptyKind - 3;
    return kinds[two] + kinds[three] + kinds[blocked] + kinds[blockedFour] < 2 &&
           kinds[blockedFour] == 0;
}

template <class G, TWinRule R>
bool TPosition<G, R>::BlackKeepsALegalCell() const {
    // A white stone only ends black's lines, so a cell that no black shape reaches stays legal;
    // with two of them one is left whatever cell white takes.
    int found = 0;
    for (int q = 0, cells = CellCount(); q < cells && found < 2; ++q)
        found += board_[q] == kEmptyCell && SurelyLegalForBlack(cellKindCount_[q]);
    return found == 2;
}

template <class G, TWinRule R>
bool TPosition<G, R>::IsLegalCell(int cell, TSide side) const {
    if (board_[cell] != kEmptyCell) return false;
    return !(kRenju && side == black_ && Forbidden(cell));
}

// Windows. Below the top a level's score is read only by the level above, which compares the
// trial it belongs to with its best trial so far. Let F be a level's score as the literal search
// gives it. If the trial of one of its candidates ends the game, F is the value of the first
// such candidate in slot order, whatever the other trials score; whether a trial ends the game
// needs no search (the kinds of the cell's lines tell), so a level asks this of every candidate
// before it tries any. Otherwise F = max(-25000, s_1, ..., s_n) over the trial scores, in which
// the order of the trials does not matter.
//
// A level is called with a window (low, high] and returns an r such that
//   r = F if low < F <= high,   r <= low if F <= low,   r > high if F > high.
// It keeps a running best b, starting at b0 = max(-25000, low), raises it to every trial score
// above it and stops as soon as b > high. The trial of a candidate of value v, taken while the
// best is b, gives the answer's level the window (p, q] with
//   q = A(v - b - 1),  p = A(v - high - 1),  A(k) = the largest a with R(a) <= k
// (R grows with its argument; A is kept to 32 bits, which no score leaves, so that clamping
// changes no comparison below), and scores t = v - R(r') from the answer's r'. Let a be the
// answer's exact score and s = v - R(a) the trial's exact score:
//   - p < a <= q: r' = a and t = s.
//   - a > q: r' > q, so R(r') >= v - b and R(a) >= v - b: both t and s are at most b, and
//     neither raises b. In particular s = b raises nothing, as in the literal search, where a
//     later trial must be strictly better and an earlier slot keeps a tie.
//   - a <= p: r' <= p, so R(r') <= R(p) <= v - high - 1: both t and s exceed high, b becomes t
//     and the level stops with b > high, and F >= s > high.
// So b is max(b0, the exact scores of the trials so far) until the level stops, which it does
// only with b > high and F > high. A level that runs through all its trials met no score above
// high, so F <= high (unless -25000 > high, and then b0 > high returns before any trial), and
// ends with b = max(-25000, low, s_1, ..., s_n) = max(low, F): F when F > low, low when F <= low.
// The contract holds. The clip at -25000 is part of it: b never starts below -25000, and a trial
// whose q lies below every score its answer can have is not played at all, as a > q is certain
// (a Depth-0 answer is at least 0, a deeper one at least -25000).
//
// The top level is called with an open window, low below and high above every score. Its cell
// must be the first slot in slot order whose trial reaches the best score (cell 0 when no trial
// beats -25000), yet it too tries the promising trials first: a trial of a slot before the best
// one's wins a tie, so it is searched for a score of at least b, q = A(v - b), and taken on a
// score equal to b; a trial of a later slot (or any trial while none has beaten -25000) must
// beat b, as above. By the same argument the top's score and cell are exactly the literal ones.
template <class G, TWinRule R>
template <bool kTop>
typename TPosition<G, R>::TMove TPosition<G, R>::Level(int depth, int side, std::int32_t low,
                                                       std::int32_t high) {
    Candidates c;
    SelectCandidates(side, c);
    const std::uint16_t* value = cellValue_[side];
    // Promising trials first, so that later ones meet a narrower window; equal values keep slot
    // order. A trial's key is its value, then the slot reversed, so keys differ.
    int keys[5];
    int count = 0;
    for (int slot = 1; slot <= 5; ++slot) {
        if (c.score[slot] == kWorstScore) continue;
        const int cell = c.cell[slot];
        if (StoneEndsGame(cell, side)) return {static_cast<TIndex>(cell), value[cell]};
        const int key = value[cell] << 3 | (7 - slot);
        int j = count++;
        for (; j > 0 && keys[j - 1] < key; --j) keys[j] = keys[j - 1];
        keys[j] = key;
    }
    TMove best{0, kTop ? kWorstScore : std::max(kWorstScore, low)};
    if (best.Score > high) return best;
    int slots[5];
    for (int i = 0; i < count; ++i) slots[i] = 7 - (keys[i] & 7);
    constexpr int kNoSlot = 6;
    int bestSlot = kNoSlot;  // the slot of the top's best trial
    // A Depth-0 answer is a cell's value, at least 0, unless black under renju has no legal
    // cell left after the trial, which two cells that no white stone can make forbidden rule
    // out.
    bool answerMayBeWorst = false;
    if constexpr (kRenju)
        answerMayBeWorst =
            depth == 1 && (side ^ 1) == static_cast<int>(black_) && !BlackKeepsALegalCell();
    const std::int32_t lowestAnswer = depth == 1 && !answerMayBeWorst ? 0 : kWorstScore;
    for (int i = 0; i < count; ++i) {
        const int cell = c.cell[slots[i]];
        const std::int32_t v = value[cell];
        const bool winsTie = kTop && bestSlot != kNoSlot && slots[i] < bestSlot;
        std::int32_t score = v;
        if (depth > 0) {
            const std::int32_t beats =
                AnswerBoundFor(std::int64_t{v} - best.Score - (winsTie ? 0 : 1), side);
            if (beats < lowestAnswer) continue;
            std::int32_t answer;
            if (depth == 1) {
                answer = LeafAnswerAfter(cell, side);
            } else {
                const std::int32_t passes = AnswerBoundFor(std::int64_t{v} - high - 1, side);
                TrialUndo undo;
                PlaceTrial(cell, side, undo);
                answer = Level<false>(depth - 1, side ^ 1, passes, beats).Score;
                TakeBackTrial(undo);
            }
            score = v - Discount(answer, side);
        }
        if (score > best.Score || (winsTie && score == best.Score)) {
            best = {static_cast<TIndex>(cell), score};
            bestSlot = slots[i];
            if (score > high) break;
        }
    }
    return best;
}

template <class G, TWinRule R>
typename TPosition<G, R>::TMove TPosition<G, R>::SearchMove(int depth, TSide side) {
    return Level<true>(depth, static_cast<int>(side), kOpenLow, kOpenHigh);
}

template <class G, TWinRule R>
typename TPosition<G, R>::TMove TPosition<G, R>::ComputerMove(int depth) {
    TMove result = SearchMove(depth, TSide::sdComputer);
    if (!IsLegalCell(result.Cell, TSide::sdComputer)) {
        Candidates c;
        SelectCandidates(kComp, c);
        for (int slot = 1; slot <= 5; ++slot) {
            if (c.score[slot] != kWorstScore) {
                result.Cell = c.cell[slot];
                break;
            }
        }
    }
    PlaceStone(result.Cell, TSide::sdComputer);
    return result;
}

template <class G, TWinRule R>
bool TPosition<G, R>::CheckInvariants() const {
    // Plain pointers: this runs after every stone in unoptimised builds.
    if (!consistent_) return false;
    const int cells = CellCount(), lines = LineCount();
    const TCellCode* board = board_.data();
    const TLineState* table = lineTable_.data();
    if (table[0] != TLineState{0, 0, 0}) return false;
    int totals[kKindCount] = {};
    for (int line = 1; line <= lines; ++line) {
        int comp = 0, human = 0;
        for (int k = 0; k < 5; ++k) {
            const TCellCode code = board[lineCells_[line][k]];
            comp += code == kComputerStone;
            human += code == kHumanStone;
        }
        const TLineState& s = table[line];
        if (s.CompCount != comp || s.HumanCount != human) return false;
        if (s.Dead != (comp != 0 && human != 0 ? 1 : 0)) return false;
        int beyond = 0;
        if constexpr (kExact) {
            beyond = Beyond(line);
            if (lineBeyond_[line] != beyond) return false;
        }
        if constexpr (kRenju) {
            for (int cell = 0; cell < cells; ++cell) {
                const auto want = board_[cell] == kEmptyCell ? Renju::TRenjuBoard::kEmpty
                                  : static_cast<int>(board_[cell]) == blackCode_
                                      ? Renju::TRenjuBoard::kBlack
                                      : Renju::TRenjuBoard::kWhite;
                if (renju_.At(cell) != want) return false;
            }
        }
        const int kind = lineKind_[line];
        if (kind != KindOf(comp, human, beyond)) return false;
        ++totals[kind];
    }
    for (int kind = 0; kind < kKindCount; ++kind)
        if (totals[kind] != kindCount_[kind]) return false;
    for (int cell = 0; cell < kScanCells; ++cell) {
        const std::uint16_t comp = cellValue_[kComp][cell], human = cellValue_[kHuman][cell];
        if (cell >= cells || board[cell] != kEmptyCell) {
            if (comp != 0 || human != 0) return false;
            continue;
        }
        std::uint8_t row[kKindCount] = {};
        std::uint32_t value[2] = {0, 0};
        const std::uint16_t* list = cellLines_[cell].data();
        for (int i = 0, n = cellLineCount_[cell]; i < n; ++i) {
            const int kind = lineKind_[list[i]];
            const int m = row[kind]++;
            value[kComp] += kTables.term[kComp][kind][m];
            value[kHuman] += kTables.term[kHuman][kind][m];
        }
        for (int kind = 0; kind < kKindCount; ++kind)
            if (row[kind] != cellKindCount_[cell][kind]) return false;
        if (comp != static_cast<std::uint16_t>(value[kComp]) ||
            human != static_cast<std::uint16_t>(value[kHuman]))
            return false;
    }
    return true;
}

}  // namespace Engine
