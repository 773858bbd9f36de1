#include "Engine.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "LineTerm.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Besides the module's arrays the engine keeps, up to date with every stone, what the search
// reads all the time: each line's kind (dead, or the difference of its counts), how many lines
// of each kind there are, and for every empty cell how many of its lines are of each kind and
// its value for both sides. A stone changes only the lines through it, so only the empty cells
// on those lines are touched. Every result stays exactly what the plain algorithm computes from
// `Board` and `LineTable`; the search skips only work whose outcome cannot change a result
// (see Level).

namespace Engine {

std::uint8_t SearchDepth = 1;

namespace {

TBoard board{};
TLineTable lineTable{};
TCellLines cellLines{};

// Line kinds: 0-10 a live line whose computer-minus-human difference is kind - 5, kDeadKind a
// dead line, kOddKind counters that valid play never produces.
constexpr int kHumanFiveKind = 0;
constexpr int kHumanFourKind = 1;
constexpr int kHumanThreeKind = 2;
constexpr int kHumanTwoKind = 3;
constexpr int kHumanOneKind = 4;
constexpr int kEmptyKind = 5;
constexpr int kCompOneKind = 6;
constexpr int kCompTwoKind = 7;
constexpr int kCompThreeKind = 8;
constexpr int kCompFourKind = 9;
constexpr int kCompFiveKind = 10;
constexpr int kDeadKind = 11;
constexpr int kOddKind = 12;
constexpr int kKindCount = 13;
constexpr int kMaxLinesPerCell = kCellLineSlots;
// A cell and the other cells on its lines: at most four more each way in each direction.
constexpr int kMaxReach = 1 + 4 * 8;

enum Side { kComp = 0, kHuman = 1 };
inline int SideOf(bool computer) {
    return computer ? kComp : kHuman;
}

std::uint8_t lineCells[kLineCount + 1][5];
std::uint8_t cellLineCount[kCellCount];
// Per cell: the cell itself, then every other cell on its lines, each once.
std::uint8_t reach[kCellCount][kMaxReach];
std::uint8_t reachCount[kCellCount];
std::uint8_t lineKind[kLineCount + 1];
int kindCount[kKindCount];  // lines of each kind on the board

// For empty cells only (an occupied cell's entries are stale and its values 0, rebuilt when it
// is emptied): lines through the cell by kind, and the cell's value for each side.
constexpr int kKindRow = 16;  // kKindCount rounded up, for whole-row copies
alignas(16) std::uint8_t cellKindCount[kCellCount][kKindRow];
alignas(64) std::uint16_t cellValue[2][kCellCount];

// addTerm[side][kind][n]: what the (n+1)-th line of that kind through a cell adds to the cell's
// value for the side, modulo 65536 (the growing weights make it depend on n).
std::uint16_t addTerm[2][kKindCount][kMaxLinesPerCell + 1];

int KindOf(int comp, int human) {
    if (comp != 0 && human != 0) return kDeadKind;
    int d = comp - human;
    if (d < -5 || d > 5) return kOddKind;
    return d + kEmptyKind;
}

std::uint8_t kindTable[6][6];

inline int KindOfLine(const TLineState& s) {
    if (s.CompCount <= 5 && s.HumanCount <= 5) return kindTable[s.CompCount][s.HumanCount];
    return KindOf(s.CompCount, s.HumanCount);
}

void BuildTables() {
    for (int c = 0; c <= 5; ++c)
        for (int h = 0; h <= 5; ++h) kindTable[c][h] = static_cast<std::uint8_t>(KindOf(c, h));
    for (int side = 0; side < 2; ++side) {
        for (int kind = 0; kind < kKindCount; ++kind) {
            const int d = side == kComp ? kind - kEmptyKind : kEmptyKind - kind;
            std::uint32_t own3 = WeightOwn3, own2 = WeightOwn2, opp3 = WeightOpp3;
            for (int n = 0; n <= kMaxLinesPerCell; ++n) {
                const std::uint32_t term = kind < kDeadKind ? LineTerm(d, own3, own2, opp3) : 0;
                addTerm[side][kind][n] = static_cast<std::uint16_t>(term);
            }
        }
    }
}

inline void CellAddKind(int cell, int kind) {
    int n = cellKindCount[cell][kind]++;
    cellValue[kComp][cell] += addTerm[kComp][kind][n];
    cellValue[kHuman][cell] += addTerm[kHuman][kind][n];
}

inline void CellRemoveKind(int cell, int kind) {
    int n = --cellKindCount[cell][kind];
    cellValue[kComp][cell] -= addTerm[kComp][kind][n];
    cellValue[kHuman][cell] -= addTerm[kHuman][kind][n];
}

void RebuildCell(int cell) {
    std::fill(std::begin(cellKindCount[cell]), std::end(cellKindCount[cell]), 0);
    cellValue[kComp][cell] = 0;
    cellValue[kHuman][cell] = 0;
    for (int i = 0; i < cellLineCount[cell]; ++i) CellAddKind(cell, lineKind[cellLines[cell][i]]);
}

// A line's counters changed: move it to its new kind and tell the empty cells on it.
inline void Reclassify(int line) {
    int oldKind = lineKind[line];
    int newKind = KindOfLine(lineTable[line]);
    if (oldKind == newKind) return;
    lineKind[line] = static_cast<std::uint8_t>(newKind);
    --kindCount[oldKind];
    ++kindCount[newKind];
    for (std::uint8_t cell : lineCells[line]) {
        if (board[cell] != kEmptyCell) continue;
        CellRemoveKind(cell, oldKind);
        CellAddKind(cell, newKind);
    }
}

inline int FiveCount() {
    return kindCount[kHumanFiveKind] + kindCount[kCompFiveKind];
}

inline int FourKind(int side) {
    return side == kComp ? kCompFourKind : kHumanFourKind;
}

// How many of the empty cell's lines the side's stone would kill: the live lines that hold only
// the other side's stones.
inline int LinesKilled(const std::uint8_t* kinds, int side) {
    return side == kComp ? kinds[kHumanOneKind] + kinds[kHumanTwoKind] + kinds[kHumanThreeKind] +
                               kinds[kHumanFourKind]
                         : kinds[kCompOneKind] + kinds[kCompTwoKind] + kinds[kCompThreeKind] +
                               kinds[kCompFourKind];
}
inline int LiveCount() {
    return kLineCount - kindCount[kDeadKind] - kindCount[kOddKind];
}

// Whether GameState would be non-zero after the side puts a stone on the empty cell: a five
// already stands, the stone completes one, or it kills the last live lines.
inline bool StoneEndsGame(int cell, int side) {
    if (FiveCount() != 0) return true;
    const std::uint8_t* kinds = cellKindCount[cell];
    return kinds[FourKind(side)] != 0 || LiveCount() == LinesKilled(kinds, side);
}

// Whether no empty cell can end the game for the side: no five, no line with four of the
// side's stones, and more live lines than one stone can kill.
inline bool NoStoneEndsGame(int side) {
    return FiveCount() == 0 && kindCount[FourKind(side)] == 0 && LiveCount() > kMaxLinesPerCell;
}

void Place(int cell, bool computer) {
    board[cell] = computer ? kComputerStone : kHumanStone;
    cellValue[kComp][cell] = 0;
    cellValue[kHuman][cell] = 0;
    const std::uint16_t* lines = cellLines[cell].data();
    for (int i = 0, n = cellLineCount[cell]; i < n; ++i) {
        TLineState& s = lineTable[lines[i]];
        if (computer)
            ++s.CompCount;
        else
            ++s.HumanCount;
        if (s.CompCount != 0 && s.HumanCount != 0) s.Dead = 1;
        Reclassify(lines[i]);
    }
}

void Remove(int cell, bool computer) {
    const std::uint16_t* lines = cellLines[cell].data();
    // The cell still counts as occupied here, so only the other empty cells are updated; its
    // own entries are rebuilt afterwards.
    for (int i = 0, n = cellLineCount[cell]; i < n; ++i) {
        TLineState& s = lineTable[lines[i]];
        if (computer)
            --s.CompCount;
        else
            --s.HumanCount;
        if (s.CompCount == 0 || s.HumanCount == 0) s.Dead = 0;
        Reclassify(lines[i]);
    }
    board[cell] = kEmptyCell;
    RebuildCell(cell);
}

// EvaluateCell straight from the line table, for occupied cells.
std::uint16_t LiteralEvaluate(int cell, bool computer) {
    std::uint32_t own3 = WeightOwn3, own2 = WeightOwn2, opp3 = WeightOpp3, total = 0;
    for (std::uint16_t line : cellLines[cell]) {
        if (line == 0) break;
        const TLineState& s = lineTable[line];
        if (s.Dead != 0) continue;
        const int d = computer ? s.CompCount - s.HumanCount : s.HumanCount - s.CompCount;
        total += LineTerm(d, own3, own2, opp3);
    }
    return static_cast<std::uint16_t>(total);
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

// The highest of the 256 values of a 32-byte aligned array.
inline std::uint16_t MaxValue(const std::uint16_t* v) {
#if defined(__SSE2__)
    // Signed maxima of values shifted by 0x8000 order them as unsigned.
    const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
    __m128i m0 = bias, m1 = bias;
    for (int cell = 0; cell < kCellCount; cell += 16) {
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
    for (int cell = 0; cell < kCellCount; ++cell) best = std::max(best, v[cell]);
    return best;
#endif
}

// The five candidate slots of one level; index 0 is unused so that slots keep their numbers.
// A slot that received no cell keeps kWorstScore (every cell value is at least 0).
struct Candidates {
    std::uint8_t cell[6];
    std::int32_t score[6];
};

inline int WeakestOfThree(const Candidates& c) {
    int w = 3;
    if (c.score[4] < c.score[w]) w = 4;
    if (c.score[5] < c.score[w]) w = 5;
    return w;
}

inline int WeakestOfTwo(const Candidates& c) {
    return c.score[2] < c.score[1] ? 2 : 1;
}

// Calls hit(cell) in ascending order for every cell from `from` on whose value is above `bar`,
// which hit may raise (so the compare mask of a block is only a superset, checked again).
template <typename Hit>
inline void ForEachAbove(const std::uint16_t* value, int from, const std::int32_t& bar, Hit hit) {
    constexpr int kBlock = 16;
    int cell = from;
    for (; cell < kCellCount && cell % kBlock != 0; ++cell)
        if (value[cell] > bar) hit(cell);
    for (; cell < kCellCount; cell += kBlock) {
        for (unsigned mask = AboveMask(value + cell, static_cast<std::uint16_t>(bar)); mask != 0;
             mask &= mask - 1) {
            const int i = std::countr_zero(mask);
            if (value[cell + i] > bar) hit(cell + i);
        }
    }
}

// The two selection passes. Occupied cells have value 0 in cellValue, so once the slots of a
// pass are full (the weakest score is then at least 0) they can never enter and the scan needs
// no board test.
void SelectCandidates(int side, Candidates& c) {
    const std::uint16_t* own = cellValue[side];
    const std::uint16_t* other = cellValue[side ^ 1];
    for (int slot = 1; slot <= 5; ++slot) c.score[slot] = kWorstScore, c.cell[slot] = 0;

    // First pass: slots 5, 4, 3 take the first three empty cells, later cells replace the
    // weakest slot when strictly better.
    int freeSlot = 5;
    int cell = 0;
    for (; cell < kCellCount && freeSlot > 2; ++cell) {
        if (board[cell] != kEmptyCell) continue;
        c.cell[freeSlot] = static_cast<std::uint8_t>(cell);
        c.score[freeSlot] = own[cell];
        --freeSlot;
    }
    if (freeSlot == 2) {
        int weak = WeakestOfThree(c);
        std::int32_t bar = c.score[weak];
        ForEachAbove(own, cell, bar, [&](int better) {
            c.cell[weak] = static_cast<std::uint8_t>(better);
            c.score[weak] = own[better];
            weak = WeakestOfThree(c);
            bar = c.score[weak];
        });
    }

    // Second pass: the other side's best cells outside slots 3-5 go to slots 2 and 1. With
    // fewer than three empty cells all of them are in slots 3-5 and nothing is stored.
    auto taken = [&c](int at) {
        return (c.score[3] != kWorstScore && c.cell[3] == at) ||
               (c.score[4] != kWorstScore && c.cell[4] == at) ||
               (c.score[5] != kWorstScore && c.cell[5] == at);
    };
    for (cell = 0; cell < kCellCount && freeSlot > 0; ++cell) {
        if (board[cell] != kEmptyCell || taken(cell)) continue;
        c.cell[freeSlot] = static_cast<std::uint8_t>(cell);
        c.score[freeSlot] = other[cell];
        --freeSlot;
    }
    if (freeSlot == 0) {
        int weak = WeakestOfTwo(c);
        std::int32_t bar = c.score[weak];
        ForEachAbove(other, cell, bar, [&](int better) {
            if (taken(better)) return;
            c.cell[weak] = static_cast<std::uint8_t>(better);
            c.score[weak] = other[better];
            weak = WeakestOfTwo(c);
            bar = c.score[weak];
        });
    }
}

// What a trial stone changes, saved before it is placed so that taking it back is a copy: the
// counters and kinds of its lines, the kind totals, and the kind rows and values of the cell
// and of every cell on its lines.
struct TrialUndo {
    int cell;
    TLineState lines[kMaxLinesPerCell];
    std::uint8_t kinds[kMaxLinesPerCell];
    int kindTotals[kKindCount];
    std::uint8_t rows[kMaxReach][kKindRow];
    std::uint16_t values[2][kMaxReach];
};

void PlaceTrial(int cell, int side, TrialUndo& u) {
    u.cell = cell;
    const std::uint16_t* lines = cellLines[cell].data();
    for (int i = 0, n = cellLineCount[cell]; i < n; ++i) {
        u.lines[i] = lineTable[lines[i]];
        u.kinds[i] = lineKind[lines[i]];
    }
    std::copy_n(kindCount, kKindCount, u.kindTotals);
    for (int i = 0, n = reachCount[cell]; i < n; ++i) {
        const int q = reach[cell][i];
        std::copy_n(cellKindCount[q], kKindRow, u.rows[i]);
        u.values[kComp][i] = cellValue[kComp][q];
        u.values[kHuman][i] = cellValue[kHuman][q];
    }
    Place(cell, side == kComp);
}

void TakeBackTrial(const TrialUndo& u) {
    const int cell = u.cell;
    board[cell] = kEmptyCell;
    const std::uint16_t* lines = cellLines[cell].data();
    for (int i = 0, n = cellLineCount[cell]; i < n; ++i) {
        lineTable[lines[i]] = u.lines[i];
        lineKind[lines[i]] = u.kinds[i];
    }
    std::copy_n(u.kindTotals, kKindCount, kindCount);
    for (int i = 0, n = reachCount[cell]; i < n; ++i) {
        const int q = reach[cell][i];
        std::copy_n(u.rows[i], kKindRow, cellKindCount[q]);
        cellValue[kComp][q] = u.values[kComp][i];
        cellValue[kHuman][q] = u.values[kHuman][i];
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

inline std::int32_t Discount(std::int32_t answer, int side) {
    return DiscountReply(answer, side == kComp ? CompReplyFactor : HumanReplyFactor);
}

// The other side's best answer at Depth 0 after the side played the empty `cell`, which must
// not end the game. This is most of the search (four in five trials sit right above a Depth-0
// level). When no stone can end the game after it, that answer is the other side's highest
// cell value (slots 3-5 hold a cell of the highest value and every trial scores its own value),
// so only the values of the empty cells on the cell's lines are worked out, in local rows.
std::int32_t LevelScore(int depth, int side, std::int32_t low, std::int32_t high);

std::int32_t LeafAnswerAfter(int cell, int side) {
    const int other = side ^ 1;
    const std::uint8_t* kinds = cellKindCount[cell];
    // The game could end at the answer: a four of the other side survives the stone, or few
    // live lines are left. The literal level then decides.
    const int otherFour = FourKind(other);
    if (kindCount[otherFour] != kinds[otherFour] ||
        LiveCount() - LinesKilled(kinds, side) <= kMaxLinesPerCell) {
        TrialUndo undo;
        PlaceTrial(cell, side, undo);
        const std::int32_t answer = NoStoneEndsGame(other)
                                        ? MaxValue(cellValue[other])
                                        : LevelScore(0, other, kOpenLow, kOpenHigh);
        TakeBackTrial(undo);
        return answer;
    }

    alignas(32) std::uint16_t value[kCellCount];
    std::copy_n(cellValue[other], kCellCount, value);
    value[cell] = 0;
    std::uint8_t rows[kMaxReach][kKindRow];
    std::uint8_t rowOf[kCellCount];  // written, and read, only for the cells in reach
    for (int i = 1, n = reachCount[cell]; i < n; ++i) {
        const int q = reach[cell][i];
        rowOf[q] = static_cast<std::uint8_t>(i);
        std::copy_n(cellKindCount[q], kKindRow, rows[i]);
    }
    const std::uint16_t* lines = cellLines[cell].data();
    const std::uint16_t(*term)[kMaxLinesPerCell + 1] = addTerm[other];
    for (int i = 0, n = cellLineCount[cell]; i < n; ++i) {
        const int line = lines[i];
        const TLineState& s = lineTable[line];
        const int oldKind = lineKind[line];
        const int newKind = side == kComp ? kindTable[s.CompCount + 1][s.HumanCount]
                                          : kindTable[s.CompCount][s.HumanCount + 1];
        if (oldKind == newKind) continue;
        for (std::uint8_t q : lineCells[line]) {
            if (q == cell || board[q] != kEmptyCell) continue;
            std::uint8_t* row = rows[rowOf[q]];
            value[q] = static_cast<std::uint16_t>(value[q] - term[oldKind][--row[oldKind]] +
                                                  term[newKind][row[newKind]++]);
        }
    }
    return MaxValue(value);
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
// The top level is called with an open window, low below and high above every score, and tries
// its slots in slot order, raising its best cell and score only on a strictly better trial; by
// the above its score is exactly the literal one, and so is its cell: the first slot whose trial
// reaches the best score, or cell 0 when no trial beats -25000.

template <bool kTop>
TMoveScore Level(int depth, int side, std::int32_t low, std::int32_t high) {
    Candidates c;
    SelectCandidates(side, c);
    int slots[5];
    int count = 0;
    for (int slot = 1; slot <= 5; ++slot) {
        if (c.score[slot] == kWorstScore) continue;
        const int cell = c.cell[slot];
        if (StoneEndsGame(cell, side))
            return {static_cast<std::uint8_t>(cell), cellValue[side][cell]};
        slots[count++] = slot;
    }
    TMoveScore best{0, kTop ? kWorstScore : std::max(kWorstScore, low)};
    if (best.Score > high) return best;
    const std::uint16_t* value = cellValue[side];
    if (!kTop) {
        // Promising trials first, so that later ones meet a narrower window.
        for (int i = 1; i < count; ++i)
            for (int j = i; j > 0 && value[c.cell[slots[j]]] > value[c.cell[slots[j - 1]]]; --j)
                std::swap(slots[j], slots[j - 1]);
    }
    const std::int32_t lowestAnswer = depth == 1 ? 0 : kWorstScore;
    for (int i = 0; i < count; ++i) {
        const int cell = c.cell[slots[i]];
        const std::int32_t v = value[cell];
        std::int32_t score = v;
        if (depth > 0) {
            const std::int32_t beats = AnswerBoundFor(std::int64_t{v} - best.Score - 1, side);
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
        if (score > best.Score) {
            best = {static_cast<std::uint8_t>(cell), score};
            if (score > high) break;
        }
    }
    return best;
}

std::int32_t LevelScore(int depth, int side, std::int32_t low, std::int32_t high) {
    return Level<false>(depth, side, low, high).Score;
}

}  // namespace

const TBoard& Board = board;
const TLineTable& LineTable = lineTable;
const TCellLines& CellLines = cellLines;

void AddCellLine(std::uint16_t Cell, std::uint16_t Line) {
    for (std::uint16_t& slot : cellLines[Cell]) {
        if (slot == 0) {
            slot = Line;
            return;
        }
    }
    // "Ошибка." in code page 866: the engine's only message.
    static const char kMessage[] = "\x8E\xE8\xA8\xA1\xAA\xA0\x2E\n";
    std::fwrite(kMessage, 1, sizeof kMessage - 1, stdout);
    std::fflush(stdout);
    std::exit(EXIT_FAILURE);
}

void ResetBoard() {
    static bool tablesBuilt = false;
    if (!tablesBuilt) BuildTables();
    board.fill(kEmptyCell);
    for (auto& list : cellLines) list.fill(0);

    int line = 1;
    auto addLine = [&line](auto cellOf) {
        for (int k = 0; k < 5; ++k) {
            const int cell = cellOf(k);
            AddCellLine(static_cast<std::uint16_t>(cell), static_cast<std::uint16_t>(line));
            lineCells[line][k] = static_cast<std::uint8_t>(cell);
        }
        lineTable[line] = {0, 0, 0};
        ++line;
    };
    for (int r = 0; r <= 15; ++r)
        for (int c = 0; c <= 11; ++c) addLine([=](int k) { return r * 16 + c + k; });
    for (int c = 0; c <= 15; ++c)
        for (int r = 0; r <= 11; ++r) addLine([=](int k) { return (r + k) * 16 + c; });
    for (int r = 0; r <= 11; ++r)
        for (int c = 0; c <= 11; ++c) addLine([=](int k) { return (r + k) * 16 + c + k; });
    for (int c = 15; c >= 4; --c)
        for (int r = 0; r <= 11; ++r) addLine([=](int k) { return (r + k) * 16 + c - k; });

    std::fill(std::begin(lineKind), std::end(lineKind), static_cast<std::uint8_t>(kEmptyKind));
    std::fill(std::begin(kindCount), std::end(kindCount), 0);
    kindCount[kEmptyKind] = kLineCount;
    for (int cell = 0; cell < kCellCount; ++cell) {
        cellLineCount[cell] =
            static_cast<std::uint8_t>(std::count_if(cellLines[cell].begin(), cellLines[cell].end(),
                                                    [](std::uint16_t l) { return l != 0; }));
        RebuildCell(cell);
    }
    if (!tablesBuilt) {
        // The lines never change, and so neither do the cells each cell reaches through them.
        for (int cell = 0; cell < kCellCount; ++cell) {
            bool seen[kCellCount] = {};
            int n = 0;
            seen[cell] = true;
            reach[cell][n++] = static_cast<std::uint8_t>(cell);
            for (int i = 0; i < cellLineCount[cell]; ++i) {
                for (std::uint8_t q : lineCells[cellLines[cell][i]]) {
                    if (seen[q]) continue;
                    seen[q] = true;
                    reach[cell][n++] = q;
                }
            }
            reachCount[cell] = static_cast<std::uint8_t>(n);
        }
        tablesBuilt = true;
    }
}

void PlaceStone(std::uint8_t Cell, bool Computer) {
    Place(Cell, Computer);
}

void RemoveStone(std::uint8_t Cell, bool Computer) {
    Remove(Cell, Computer);
}

bool IsEmptyCell(std::uint8_t Cell) {
    return board[Cell] == kEmptyCell;
}

std::uint8_t GameState() {
    if (FiveCount() != 0) {
        // The lowest-numbered five decides.
        for (int line = 1; line <= kLineCount; ++line) {
            const TLineState& s = lineTable[line];
            if (s.Dead != 0) continue;
            if (s.CompCount == 5) return kComputerFive;
            if (s.HumanCount == 5) return kHumanFive;
        }
    }
    return LiveCount() == 0 ? kAllLinesDead : kGameGoesOn;
}

std::uint16_t EvaluateCell(std::uint16_t Cell, bool Computer) {
    // The kept values are those of empty cells; an occupied cell (outside the contract) is
    // scored from the table as it stands.
    if (board[Cell] != kEmptyCell) return LiteralEvaluate(Cell, Computer);
    return cellValue[SideOf(Computer)][Cell];
}

std::int32_t DiscountReply(std::int32_t Score, std::int64_t Factor) {
    // Level scores need 57 bits for the product, any 32-bit score 72; >> on a negative value
    // rounds towards minus infinity.
    return static_cast<std::int32_t>(
        (static_cast<__int128>(Score) * Factor + (__int128{1} << 39)) >> 40);
}

std::int32_t LargestAnswerDiscountedAtMost(std::int64_t Limit, std::int64_t Factor) {
    return AnswerBound(Limit, Factor);
}

TMoveScore SearchMove(std::uint8_t Depth, bool Computer) {
    if (SearchDepth == 0) return {0, kWorstScore};
    return Level<true>(Depth, SideOf(Computer), kOpenLow, kOpenHigh);
}

std::uint8_t ComputerMove() {
    std::uint8_t cell = SearchMove(SearchDepth, true).Cell;
    if (board[cell] != kEmptyCell) {
        Candidates c;
        SelectCandidates(kComp, c);
        for (int slot = 1; slot <= 5; ++slot) {
            if (c.score[slot] != kWorstScore) {
                cell = c.cell[slot];
                break;
            }
        }
    }
    Place(cell, true);
    return cell;
}

}  // namespace Engine
