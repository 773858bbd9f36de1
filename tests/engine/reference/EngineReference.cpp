#include "EngineReference.h"

#include <cstdio>
#include <cstdlib>

namespace Reference {

TBoard Board{};
TLineTable LineTable{};
TCellLines CellLines{};
std::uint8_t SearchDepth = 1;

namespace {

constexpr std::uint16_t WeightOwn4 = 15000;
constexpr std::uint16_t WeightOwn3 = 2500;
constexpr std::uint16_t WeightOwn2 = 80;
constexpr std::uint16_t WeightOwn1 = 40;
constexpr std::uint16_t WeightEmpty = 4;
constexpr std::uint16_t WeightOpp4 = 3000;
constexpr std::uint16_t WeightOpp3 = 400;
constexpr std::uint16_t WeightOpp2 = 100;
constexpr std::uint16_t WeightOpp1 = 4;

constexpr std::int64_t CompReplyFactor = 868614185943;
constexpr std::int64_t HumanReplyFactor = 780653255721;

// Slot n of a cell's list is CellLines[cell][n - 1].
std::uint16_t& Slot(std::uint16_t cell, int n) {
    return CellLines[cell][n - 1];
}

struct Slots {
    TMoveScore slot[6];  // slots 1-5
    bool filled[6];
    bool taken[256];
};

void FillCandidates(bool computer, Slots& s) {
    for (int i = 0; i <= 5; ++i) s.filled[i] = false;
    for (bool& t : s.taken) t = false;

    s.slot[3].Score = s.slot[4].Score = s.slot[5].Score = -25000;
    int freeSlot = 5;
    int weakSlot = 3;
    auto lowestOfThree = [&s] {
        int w = 3;
        for (int i = 4; i <= 5; ++i)
            if (s.slot[i].Score < s.slot[w].Score) w = i;
        return w;
    };
    for (int cell = 0; cell <= 255; ++cell) {
        if (!IsEmptyCell(static_cast<std::uint8_t>(cell))) continue;
        std::int32_t v = EvaluateCell(static_cast<std::uint16_t>(cell), computer);
        if (v > s.slot[weakSlot].Score) {
            if (freeSlot > 2) {
                s.slot[freeSlot] = {static_cast<std::uint8_t>(cell), v};
                s.filled[freeSlot] = true;
                --freeSlot;
                if (freeSlot == 2) weakSlot = lowestOfThree();
            } else {
                s.taken[s.slot[weakSlot].Cell] = false;
                s.slot[weakSlot] = {static_cast<std::uint8_t>(cell), v};
                weakSlot = lowestOfThree();
            }
            s.taken[cell] = true;
        }
    }

    s.slot[1].Score = s.slot[2].Score = -25000;
    weakSlot = 1;
    auto lowerOfTwo = [&s] { return s.slot[2].Score < s.slot[1].Score ? 2 : 1; };
    for (int cell = 0; cell <= 255; ++cell) {
        if (!IsEmptyCell(static_cast<std::uint8_t>(cell)) || s.taken[cell]) continue;
        std::int32_t v = EvaluateCell(static_cast<std::uint16_t>(cell), !computer);
        if (v > s.slot[weakSlot].Score) {
            if (freeSlot > 0) {
                s.slot[freeSlot] = {static_cast<std::uint8_t>(cell), v};
                s.filled[freeSlot] = true;
                --freeSlot;
                if (freeSlot == 0) weakSlot = lowerOfTwo();
            } else {
                s.slot[weakSlot] = {static_cast<std::uint8_t>(cell), v};
                weakSlot = lowerOfTwo();
            }
        }
    }
}

}  // namespace

void AddCellLine(std::uint16_t Cell, std::uint16_t Line) {
    for (int n = 1; n <= 20; ++n) {
        if (Slot(Cell, n) == 0) {
            Slot(Cell, n) = Line;
            return;
        }
    }
    std::fputs("\x8E\xE8\xA8\xA1\xAA\xA0\x2E\n", stdout);
    std::fflush(stdout);
    std::exit(EXIT_FAILURE);
}

void ResetBoard() {
    for (int cell = 0; cell <= 255; ++cell) Board[cell] = 0;
    for (int cell = 0; cell <= 255; ++cell)
        for (int n = 1; n <= 20; ++n) Slot(static_cast<std::uint16_t>(cell), n) = 0;
    int line = 1;
    auto makeLine = [&line](int c0, int c1, int c2, int c3, int c4) {
        for (int cell : {c0, c1, c2, c3, c4})
            AddCellLine(static_cast<std::uint16_t>(cell), static_cast<std::uint16_t>(line));
        LineTable[line].CompCount = 0;
        LineTable[line].HumanCount = 0;
        LineTable[line].Dead = 0;
        ++line;
    };
    for (int r = 0; r <= 15; ++r)
        for (int c = 0; c <= 11; ++c)
            makeLine(r * 16 + c, r * 16 + c + 1, r * 16 + c + 2, r * 16 + c + 3, r * 16 + c + 4);
    for (int c = 0; c <= 15; ++c)
        for (int r = 0; r <= 11; ++r)
            makeLine(r * 16 + c, (r + 1) * 16 + c, (r + 2) * 16 + c, (r + 3) * 16 + c,
                     (r + 4) * 16 + c);
    for (int r = 0; r <= 11; ++r)
        for (int c = 0; c <= 11; ++c)
            makeLine(r * 16 + c, (r + 1) * 16 + c + 1, (r + 2) * 16 + c + 2, (r + 3) * 16 + c + 3,
                     (r + 4) * 16 + c + 4);
    for (int c = 15; c >= 4; --c)
        for (int r = 0; r <= 11; ++r)
            makeLine(r * 16 + c, (r + 1) * 16 + c - 1, (r + 2) * 16 + c - 2, (r + 3) * 16 + c - 3,
                     (r + 4) * 16 + c - 4);
}

void PlaceStone(std::uint8_t Cell, bool Computer) {
    Board[Cell] = Computer ? 1 : 2;
    for (int n = 1; n <= 20; ++n) {
        std::uint16_t line = Slot(Cell, n);
        if (line == 0) continue;
        TLineState& s = LineTable[line];
        if (Computer)
            ++s.CompCount;
        else
            ++s.HumanCount;
        if (s.CompCount != 0 && s.HumanCount != 0) s.Dead = 1;
    }
}

void RemoveStone(std::uint8_t Cell, bool Computer) {
    Board[Cell] = 0;
    for (int n = 1; n <= 20; ++n) {
        std::uint16_t line = Slot(Cell, n);
        if (line == 0) continue;
        TLineState& s = LineTable[line];
        if (Computer)
            --s.CompCount;
        else
            --s.HumanCount;
        if (s.CompCount == 0 || s.HumanCount == 0) s.Dead = 0;
    }
}

bool IsEmptyCell(std::uint8_t Cell) {
    return Board[Cell] == 0;
}

std::uint8_t GameState() {
    bool liveSeen = false;
    for (int line = 1; line <= 672; ++line) {
        const TLineState& s = LineTable[line];
        if (s.Dead != 0) continue;
        liveSeen = true;
        if (s.CompCount == 5) return 1;
        if (s.HumanCount == 5) return 2;
    }
    return liveSeen ? 0 : 255;
}

std::uint16_t EvaluateCell(std::uint16_t Cell, bool Computer) {
    std::uint32_t ownThree = WeightOwn3, ownTwo = WeightOwn2, otherThree = WeightOpp3;
    std::uint32_t total = 0;
    for (int n = 1; n <= 20; ++n) {
        std::uint16_t line = Slot(Cell, n);
        if (line == 0) break;
        const TLineState& s = LineTable[line];
        if (s.Dead != 0) continue;
        int d = Computer ? s.CompCount - s.HumanCount : s.HumanCount - s.CompCount;
        switch (d) {
            case 4:
                total += WeightOwn4;
                break;
            case 3:
                total += ownThree;
                ownThree *= 2;
                break;
            case 2:
                total += ownTwo;
                ownTwo *= 2;
                break;
            case 1:
                total += WeightOwn1;
                break;
            case 0:
                total += WeightEmpty;
                break;
            case -1:
                total += WeightOpp1;
                break;
            case -2:
                total += WeightOpp2;
                break;
            case -3:
                total += otherThree;
                otherThree *= 3;
                break;
            case -4:
                total += WeightOpp4;
                break;
            default:
                break;
        }
    }
    return static_cast<std::uint16_t>(total % 65536);
}

TMoveScore SearchMove(std::uint8_t Depth, bool Computer) {
    std::uint8_t bestCell = 0;
    std::int32_t bestScore = -25000;
    if (SearchDepth == 0) return {bestCell, bestScore};

    Slots s;
    FillCandidates(Computer, s);

    const std::int64_t replyFactor = Computer ? CompReplyFactor : HumanReplyFactor;
    for (int slot = 1; slot <= 5; ++slot) {
        if (!s.filled[slot]) continue;
        const std::uint8_t c = s.slot[slot].Cell;
        const std::int32_t v = EvaluateCell(c, Computer);
        PlaceStone(c, Computer);
        if (GameState() != 0) {
            RemoveStone(c, Computer);
            return {c, v};
        }
        std::int32_t score;
        if (Depth == 0) {
            score = v;
        } else {
            TMoveScore answer = SearchMove(static_cast<std::uint8_t>(Depth - 1), !Computer);
            std::int64_t r = (answer.Score * replyFactor + (std::int64_t{1} << 39)) >> 40;
            score = v - static_cast<std::int32_t>(r);
        }
        RemoveStone(c, Computer);
        if (score > bestScore) {
            bestScore = score;
            bestCell = c;
        }
    }
    return {bestCell, bestScore};
}

std::uint8_t ComputerMove() {
    std::uint8_t cell = SearchMove(SearchDepth, true).Cell;
    if (!IsEmptyCell(cell)) {
        // The search named cell 0 while it is occupied: play the first trial instead.
        Slots s;
        FillCandidates(true, s);
        for (int slot = 1; slot <= 5; ++slot) {
            if (s.filled[slot]) {
                cell = s.slot[slot].Cell;
                break;
            }
        }
    }
    PlaceStone(cell, true);
    return cell;
}

}  // namespace Reference
