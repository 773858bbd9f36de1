#include "Engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Besides the module's arrays the engine keeps, up to date with every stone, what the search
// reads all the time: each line's kind (dead, or the difference of its counts), how many lines
// of each kind there are, and for every empty cell how many of its lines are of each kind and
// its value for both sides. A stone changes only the lines through it, so only the empty cells
// on those lines are touched. Every result stays exactly what the plain algorithm computes from
// `Board` and `LineTable`.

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
constexpr int kCompFourKind = 9;
constexpr int kCompFiveKind = 10;
constexpr int kDeadKind = 11;
constexpr int kOddKind = 12;
constexpr int kKindCount = 13;
constexpr int kMaxLinesPerCell = kCellLineSlots;

enum Side { kComp = 0, kHuman = 1 };
inline int SideOf(bool computer) {
    return computer ? kComp : kHuman;
}

std::uint8_t lineCells[kLineCount + 1][5];
std::uint8_t cellLineCount[kCellCount];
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
    return d + 5;
}

std::uint8_t kindTable[6][6];

inline int KindOfLine(const TLineState& s) {
    if (s.CompCount <= 5 && s.HumanCount <= 5) return kindTable[s.CompCount][s.HumanCount];
    return KindOf(s.CompCount, s.HumanCount);
}

// What one live line whose difference, from the evaluated side's point of view, is d adds to
// the value; the growing amounts advance as they are used.
std::uint32_t LineTerm(int d, std::uint32_t& own3, std::uint32_t& own2, std::uint32_t& opp3) {
    std::uint32_t term = 0;
    switch (d) {
        case 4:
            return WeightOwn4;
        case 3:
            term = own3, own3 *= 2;
            return term;
        case 2:
            term = own2, own2 *= 2;
            return term;
        case 1:
            return WeightOwn1;
        case 0:
            return WeightEmpty;
        case -1:
            return WeightOpp1;
        case -2:
            return WeightOpp2;
        case -3:
            term = opp3, opp3 *= 3;
            return term;
        case -4:
            return WeightOpp4;
        default:
            return 0;  // only on an occupied cell
    }
}

void BuildTables() {
    for (int c = 0; c <= 5; ++c)
        for (int h = 0; h <= 5; ++h) kindTable[c][h] = static_cast<std::uint8_t>(KindOf(c, h));
    for (int side = 0; side < 2; ++side) {
        for (int kind = 0; kind < kKindCount; ++kind) {
            const int d = side == kComp ? kind - 5 : 5 - kind;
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
    return side == kComp ? kinds[1] + kinds[2] + kinds[3] + kinds[4]
                         : kinds[6] + kinds[7] + kinds[8] + kinds[9];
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
// which hit may raise. Blocks of 16 cells whose highest value does not beat the bar are passed
// over whole; this test vectorises, and most blocks fail it once the slots hold good cells.
template <typename Hit>
inline void ForEachAbove(const std::uint16_t* value, int from, const std::int32_t& bar, Hit hit) {
    constexpr int kBlock = 16;
    int cell = from;
    for (; cell < kCellCount && cell % kBlock != 0; ++cell)
        if (value[cell] > bar) hit(cell);
    for (; cell < kCellCount; cell += kBlock) {
        std::uint16_t highest = 0;
        for (int i = 0; i < kBlock; ++i) highest = std::max(highest, value[cell + i]);
        if (highest <= bar) continue;
        for (int i = 0; i < kBlock; ++i)
            if (value[cell + i] > bar) hit(cell + i);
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
    auto taken = [&c](int cell) {
        return (c.score[3] != kWorstScore && c.cell[3] == cell) ||
               (c.score[4] != kWorstScore && c.cell[4] == cell) ||
               (c.score[5] != kWorstScore && c.cell[5] == cell);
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

std::int32_t LevelScore(int depth, int side);

inline std::uint16_t MaxValue(const std::uint16_t* v) {
    std::uint16_t best = 0;
    for (int cell = 0; cell < kCellCount; ++cell) best = std::max(best, v[cell]);
    return best;
}

// The score of a level with Depth 0 for the side. When no candidate can end the game every
// trial scores its own value, and the best of them is the side's best cell value overall
// (slots 3-5 always hold a cell of the highest value), so the candidates need not be chosen.
std::int32_t LeafScore(int side) {
    if (NoStoneEndsGame(side)) return MaxValue(cellValue[side]);
    return LevelScore(0, side);
}

// LeafScore(other side) as it would be after the side played the empty `cell`, which must not
// end the game. This is most of the search (four in five trials sit right above a Depth-0
// level), so instead of a full PlaceStone and RemoveStone only the other side's values of the
// empty cells on the cell's lines are brought forward, read, and put back.
std::int32_t LeafScoreAfter(int cell, int side) {
    const int other = side ^ 1;
    const std::uint8_t* kinds = cellKindCount[cell];
    // NoStoneEndsGame(other) after the stone: there is no five (the caller checked), the other
    // side's fours through the cell are dead, and so are the other lines the stone kills.
    const int otherFour = FourKind(other);
    if (kindCount[otherFour] != kinds[otherFour] ||
        LiveCount() - LinesKilled(kinds, side) <= kMaxLinesPerCell) {
        Place(cell, side == kComp);
        const std::int32_t score = LeafScore(other);
        Remove(cell, side == kComp);
        return score;
    }

    std::uint16_t* value = cellValue[other];
    struct Saved {
        std::uint8_t cell;
        std::uint16_t value;
        std::uint8_t counts[kKindRow];
    };
    Saved saved[4 * 8];  // the empty cells on the lines through a cell, at most 8 per direction
    int savedCount = 0;
    std::uint64_t touched[4] = {};

    const std::uint16_t valueOfCell = value[cell];
    value[cell] = 0;
    const std::uint16_t* lines = cellLines[cell].data();
    for (int i = 0, n = cellLineCount[cell]; i < n; ++i) {
        const int line = lines[i];
        const TLineState& s = lineTable[line];
        const int oldKind = lineKind[line];
        const int newKind = side == kComp ? KindOf(s.CompCount + 1, s.HumanCount)
                                          : KindOf(s.CompCount, s.HumanCount + 1);
        if (oldKind == newKind) continue;
        for (std::uint8_t q : lineCells[line]) {
            if (q == cell || board[q] != kEmptyCell) continue;
            std::uint64_t& word = touched[q >> 6];
            const std::uint64_t bit = std::uint64_t{1} << (q & 63);
            if ((word & bit) == 0) {
                word |= bit;
                Saved& sv = saved[savedCount++];
                sv.cell = q;
                sv.value = value[q];
                std::copy_n(cellKindCount[q], kKindRow, sv.counts);
            }
            int count = --cellKindCount[q][oldKind];
            value[q] -= addTerm[other][oldKind][count];
            count = cellKindCount[q][newKind]++;
            value[q] += addTerm[other][newKind][count];
        }
    }
    const std::int32_t score = MaxValue(value);
    for (int i = 0; i < savedCount; ++i) {
        value[saved[i].cell] = saved[i].value;
        std::copy_n(saved[i].counts, kKindRow, cellKindCount[saved[i].cell]);
    }
    value[cell] = valueOfCell;
    return score;
}

// One level exactly as SearchMove, reporting the cell too.
TMoveScore Level(int depth, int side) {
    Candidates c;
    SelectCandidates(side, c);
    const std::int64_t factor = side == kComp ? CompReplyFactor : HumanReplyFactor;
    TMoveScore best{0, kWorstScore};
    for (int slot = 1; slot <= 5; ++slot) {
        if (c.score[slot] == kWorstScore) continue;
        const int cell = c.cell[slot];
        const std::int32_t value = cellValue[side][cell];
        if (StoneEndsGame(cell, side)) return {static_cast<std::uint8_t>(cell), value};
        std::int32_t score = value;
        if (depth == 1) {
            score = value - DiscountReply(LeafScoreAfter(cell, side), factor);
        } else if (depth > 1) {
            Place(cell, side == kComp);
            const std::int32_t answer = Level(depth - 1, side ^ 1).Score;
            Remove(cell, side == kComp);
            score = value - DiscountReply(answer, factor);
        }
        if (score > best.Score) best = {static_cast<std::uint8_t>(cell), score};
    }
    return best;
}

std::int32_t LevelScore(int depth, int side) {
    return Level(depth, side).Score;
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
    if (!tablesBuilt) {
        BuildTables();
        tablesBuilt = true;
    }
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

    std::fill(std::begin(lineKind), std::end(lineKind), static_cast<std::uint8_t>(KindOf(0, 0)));
    std::fill(std::begin(kindCount), std::end(kindCount), 0);
    kindCount[KindOf(0, 0)] = kLineCount;
    for (int cell = 0; cell < kCellCount; ++cell) {
        cellLineCount[cell] =
            static_cast<std::uint8_t>(std::count_if(cellLines[cell].begin(), cellLines[cell].end(),
                                                    [](std::uint16_t l) { return l != 0; }));
        RebuildCell(cell);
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
    // The exact product needs 57 bits; >> on a negative value rounds towards minus infinity.
    return static_cast<std::int32_t>((Score * Factor + (std::int64_t{1} << 39)) >> 40);
}

TMoveScore SearchMove(std::uint8_t Depth, bool Computer) {
    if (SearchDepth == 0) return {0, kWorstScore};
    return Level(Depth, SideOf(Computer));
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
