/*
 * Plays five in a row by plain bookkeeping: each possible line of five has a count of either
 * side's stones, and the game state, the value of a cell and the search are all worked out from
 * these counts. ResetBoard numbers the lines and links the cells to them; PlaceStone and
 * RemoveStone then keep the board, the counts and the Renju board in step. ComputerMove runs
 * SearchMove, which tries the cells chosen by SelectCandidates on the one shared board and calls
 * itself for the answer, so each trial stone must be taken back before the next.
 */
#include "reference/BoardEngine.h"

#include <bitset>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/LineTerm.h"

namespace Engine {

namespace {

// Bound for every board size, so that the set of taken cells in SelectCandidates can have a fixed
// size and needs no allocation.
constexpr int kMaxCells = kMaxBoardSide * kMaxBoardSide;

}  // namespace

// Under the other rules renju_ stays disengaged, and the methods below take an engaged renju_ as
// the sign that black has forbidden points.
template <typename TCell>
TBoardEngine<TCell>::TBoardEngine(int width, int height, TWinRule rule, bool computerIsBlack)
    : width_(width),
      height_(height),
      rule_(rule),
      computerIsBlack_(computerIsBlack),
      blackCode_(rule != wrRenju   ? TCellCode::ccEmpty
                 : computerIsBlack ? TCellCode::ccComputer
                                   : TCellCode::ccHuman) {
    if (rule == wrRenju) renju_.emplace(Renju::TSize{.width = width, .height = height});
    assert(width >= kMinBoardSide && width <= kMaxBoardSide);
    assert(height >= kMinBoardSide && height <= kMaxBoardSide);
    // The highest cell index must fit in TCell: 16 x 16 gives 255, the last value of std::uint8_t.
    assert(width * height - 1 <= std::numeric_limits<TCell>::max());
    // Counts the possible starts by direction: rows, columns, then both diagonals. For 16 x 16
    // that is 16 * 12 + 16 * 12 + 2 * 12 * 12 = 672.
    lineCount_ = height * (width - 4) + width * (height - 4) + 2 * (width - 4) * (height - 4);
    board_.resize(static_cast<std::size_t>(width * height));
    // One entry more than there are lines, because line number 0 marks an unused slot in a cell's
    // list.
    lineTable_.resize(static_cast<std::size_t>(lineCount_ + 1));
    cellLines_.resize(board_.size());
    lineCells_.resize(lineTable_.size());
    ResetBoard();
}

// Takes the first zero slot, so the rising numbers from ResetBoard leave each list sorted with its
// zeros at the end. A cell can hold any of five places in a line in each of four directions, hence
// at most 20 lines.
template <typename TCell>
void TBoardEngine<TCell>::AddCellLine(int cell, int line) {
    for (std::uint16_t& slot : cellLines_[static_cast<std::size_t>(cell)]) {
        if (slot == 0) {
            slot = static_cast<std::uint16_t>(line);
            return;
        }
    }
    std::fputs("literal engine: a cell lies on more than 20 lines\n", stderr);
    std::abort();
}

template <typename TCell>
void TBoardEngine<TCell>::ResetBoard() {
    const int w = width_, h = height_;
    std::fill(board_.begin(), board_.end(), TCellCode::ccEmpty);
    // The lists must be zeroed before addLine fills them again, since AddCellLine would otherwise
    // append behind the old numbers and run out of slots.
    for (TCellList& list : cellLines_) list.fill(0);
    if (renju_) *renju_ = Renju::TRenjuBoard(Renju::TSize{.width = w, .height = h});

    int line = 1;
    // A line from (row, column) in direction (dr, dc); the families and loops keep the order
    // of the 16 x 16 numbering.
    auto addLine = [&](int row, int column, int dr, int dc) {
        // The column needs its own check: on a board 16 wide, row 2 column 16 would give index 48,
        // which is row 3 column 0.
        auto cellAt = [&](int k) {
            const int r = row + k * dr, c = column + k * dc;
            return r >= 0 && r < h && c >= 0 && c < w ? r * w + c : -1;
        };
        std::array<int, 7>& cells = lineCells_[static_cast<std::size_t>(line)];
        for (int k = -1; k <= 5; ++k) cells[static_cast<std::size_t>(k + 1)] = cellAt(k);
        for (int k = 0; k < 5; ++k) AddCellLine(cellAt(k), line);
        lineTable_[static_cast<std::size_t>(line)] = {0, 0, 0};
        ++line;
    };
    for (int r = 0; r < h; ++r)
        for (int c = 0; c <= w - 5; ++c) addLine(r, c, 0, 1);
    for (int c = 0; c < w; ++c)
        for (int r = 0; r <= h - 5; ++r) addLine(r, c, 1, 0);
    for (int r = 0; r <= h - 5; ++r)
        for (int c = 0; c <= w - 5; ++c) addLine(r, c, 1, 1);
    // These lines run down and to the left, so the start column is at least 4, from where the
    // fifth cell lies in column 0.
    for (int c = w - 1; c >= 4; --c)
        for (int r = 0; r <= h - 5; ++r) addLine(r, c, 1, -1);
    assert(line == lineCount_ + 1);
}

template <typename TCell>
void TBoardEngine<TCell>::PlaceStone(TCell Cell, bool Computer) {
    assert(Cell < board_.size() && board_[Cell] == TCellCode::ccEmpty);
    board_[Cell] = Computer ? TCellCode::ccComputer : TCellCode::ccHuman;
    if (renju_)
        renju_->Set(Cell, board_[Cell] == blackCode_ ? Renju::TRenjuBoard::kBlack
                                                     : Renju::TRenjuBoard::kWhite);
    for (std::uint16_t line : cellLines_[Cell]) {
        if (line == 0) continue;
        TLineState& s = lineTable_[line];
        if (Computer)
            ++s.CompCount;
        else
            ++s.HumanCount;
        // Dead is set exactly while both sides have a stone in the line; RemoveStone relies on
        // this to undo it.
        if (s.CompCount != 0 && s.HumanCount != 0) s.Dead = 1;
    }
}

template <typename TCell>
void TBoardEngine<TCell>::RemoveStone(TCell Cell, bool Computer) {
    assert(Cell < board_.size() &&
           board_[Cell] == (Computer ? TCellCode::ccComputer : TCellCode::ccHuman));
    board_[Cell] = TCellCode::ccEmpty;
    if (renju_) renju_->Set(Cell, Renju::TRenjuBoard::kEmpty);
    for (std::uint16_t line : cellLines_[Cell]) {
        if (line == 0) continue;
        TLineState& s = lineTable_[line];
        if (Computer)
            --s.CompCount;
        else
            --s.HumanCount;
        // The line comes back to life once one side has left it: counts 2 and 1 become 2 and 0,
        // while 2 and 2 become 2 and 1 and stay dead.
        if (s.CompCount == 0 || s.HumanCount == 0) s.Dead = 0;
    }
}

// Whether the full line of `code` stones continues with a stone of the same side at either end.
template <typename TCell>
bool TBoardEngine<TCell>::ContinuesWith(int line, TCellCode code) const {
    const std::array<int, 7>& cells = lineCells_[static_cast<std::size_t>(line)];
    return (cells[0] >= 0 && board_[static_cast<std::size_t>(cells[0])] == code) ||
           (cells[6] >= 0 && board_[static_cast<std::size_t>(cells[6])] == code);
}

// Scans all lines afresh. A winning five returns at once, even if live lines were seen before it;
// otherwise one line that is neither dead nor full keeps the game going.
template <typename TCell>
TGameState TBoardEngine<TCell>::GameState() const {
    bool live = false;
    for (int line = 1; line <= lineCount_; ++line) {
        const TLineState& s = lineTable_[static_cast<std::size_t>(line)];
        if (s.Dead != 0) continue;
        if (s.CompCount == 5 || s.HumanCount == 5) {
            const TCellCode code = s.CompCount == 5 ? TCellCode::ccComputer : TCellCode::ccHuman;
            if (!ExactFor(code) || !ContinuesWith(line, code))
                return code == TCellCode::ccComputer ? TGameState::gsComputerFive
                                                     : TGameState::gsHumanFive;
            continue;  // part of a longer row: full, and won by nobody
        }
        live = true;
    }
    return live ? TGameState::gsGoesOn : TGameState::gsAllLinesDead;
}

// Adds up one term for each line through the cell that can still matter. The stone itself is not
// on the board yet, so the counts are those before the move.
template <typename TCell>
std::uint16_t TBoardEngine<TCell>::EvaluateCell(TCell Cell, bool Computer) const {
    std::uint32_t own3 = WeightOwn3, own2 = WeightOwn2, opp3 = WeightOpp3, total = 0;
    for (std::uint16_t line : cellLines_[Cell]) {
        if (line == 0) break;
        const TLineState& s = lineTable_[line];
        if (s.Dead != 0) continue;
        // In a line that is not dead at most one count is non-zero, so the sign tells whose stones
        // they are: three computer stones give 3 for the computer and -3 for the human.
        const int d = Computer ? s.CompCount - s.HumanCount : s.HumanCount - s.CompCount;
        // With exactly five, stones of one side next to the same side's stone beyond the line
        // can only ever make a longer row: the line is as good as dead for both sides.
        if (d != 0) {
            const TCellCode code = s.CompCount != 0 ? TCellCode::ccComputer : TCellCode::ccHuman;
            if (ExactFor(code) && ContinuesWith(line, code)) continue;
        }
        total += LineTerm(d, own3, own2, opp3);
    }
    return static_cast<std::uint16_t>(total);
}

template <typename TCell>
bool TBoardEngine<TCell>::IsLegalCell(TCell Cell, bool Computer) const {
    if (!IsEmptyCell(Cell)) return false;
    if (!renju_ || Computer != computerIsBlack_) return true;
    return !renju_->IsForbidden(Cell);
}

// Slots fill downwards from 5, and freeSlot carries on from the first pass into the second. Slots
// 3-5 end up with scores for the side to move, slots 1 and 2 with scores for its opponent, so the
// two groups are not comparable.
template <typename TCell>
void TBoardEngine<TCell>::SelectCandidates(bool computer, Candidates& c) const {
    const int cells = CellCount();
    std::bitset<kMaxCells> taken;
    // Black plays every trial of its own level, and white's level blocks black's best cells:
    // either way a forbidden point is no cell for black. Tested only for a cell that would
    // enter a slot, which is the same as leaving it out of the scan.
    const bool blackMoves = renju_ && computer == computerIsBlack_;
    auto forbidden = [this](TCell cell) { return renju_->IsForbidden(cell); };

    // First pass, the side to move: slots 5, 4, 3 take the first three empty cells; a later
    // cell replaces the lowest-numbered weakest slot only when strictly better.
    for (int slot = 3; slot <= 5; ++slot) c.slot[slot] = {0, kWorstScore};
    // While slots are free, weakSlot names the one that is filled last. It still holds
    // kWorstScore, so any cell value passes the comparison below.
    int freeSlot = 5, weakSlot = 3;
    auto weakestOfThree = [&c] {
        int w = 3;
        if (c.slot[4].Score < c.slot[w].Score) w = 4;
        if (c.slot[5].Score < c.slot[w].Score) w = 5;
        return w;
    };
    for (int cell = 0; cell < cells; ++cell) {
        const auto index = static_cast<TCell>(cell);
        if (!IsEmptyCell(index)) continue;
        const std::int32_t v = EvaluateCell(index, computer);
        if (v <= c.slot[weakSlot].Score) continue;
        if (blackMoves && forbidden(index)) continue;
        if (freeSlot > 2) {
            c.slot[freeSlot--] = {index, v};
            if (freeSlot == 2) weakSlot = weakestOfThree();
        } else {
            // The cell pushed out is open again to the second pass, where it may still enter as
            // one of the opponent's best.
            taken.reset(c.slot[weakSlot].Cell);
            c.slot[weakSlot] = {index, v};
            weakSlot = weakestOfThree();
        }
        taken.set(static_cast<std::size_t>(cell));
    }

    // Second pass, the other side's best cells outside slots 3-5, into slots 2 and 1.
    for (int slot = 1; slot <= 2; ++slot) c.slot[slot] = {0, kWorstScore};
    weakSlot = 1;
    auto weakestOfTwo = [&c] { return c.slot[2].Score < c.slot[1].Score ? 2 : 1; };
    for (int cell = 0; cell < cells; ++cell) {
        const auto index = static_cast<TCell>(cell);
        if (!IsEmptyCell(index) || taken.test(static_cast<std::size_t>(cell))) continue;
        const std::int32_t v = EvaluateCell(index, !computer);
        if (v <= c.slot[weakSlot].Score) continue;
        if (renju_ && forbidden(index)) continue;  // black moves here, or white blocks black
        if (freeSlot > 0) {
            c.slot[freeSlot--] = {index, v};
            if (freeSlot == 0) weakSlot = weakestOfTwo();
        } else {
            c.slot[weakSlot] = {index, v};
            weakSlot = weakestOfTwo();
        }
    }
}

// A stone's score is its own value less the discounted score of the best answer, found by the same
// method for the other side. With Depth 1 up to five trials each get up to five answers, and those
// at Depth 0 count by value alone.
template <typename TCell>
typename TBoardEngine<TCell>::TMove TBoardEngine<TCell>::SearchMove(std::uint8_t Depth,
                                                                    bool Computer) {
    TMove best{0, kWorstScore};
    if (SearchDepth == 0) return best;
    Candidates c;
    SelectCandidates(Computer, c);
    const std::int64_t factor = Computer ? CompReplyFactor : HumanReplyFactor;
    for (int slot = 1; slot <= 5; ++slot) {
        // Every cell value is at least 0, so a slot still at kWorstScore received no cell.
        if (c.slot[slot].Score == kWorstScore) continue;
        const TCell cell = c.slot[slot].Cell;
        // Valued again for the side to move, because slots 1 and 2 hold the opponent's scores, and
        // before PlaceStone, because the cell must be empty.
        const std::int32_t v = EvaluateCell(cell, Computer);
        PlaceStone(cell, Computer);
        if (GameState() != TGameState::gsGoesOn) {
            RemoveStone(cell, Computer);
            return {cell, v};
        }
        std::int32_t s = v;
        if (Depth > 0) {
            const std::uint8_t deeper = static_cast<std::uint8_t>(Depth - 1);
            s = v - DiscountReply(SearchMove(deeper, !Computer).Score, factor);
        }
        RemoveStone(cell, Computer);
        // Only a strictly better score replaces the best, so among equals the lowest slot wins.
        if (s > best.Score) best = {cell, s};
    }
    return best;
}

template <typename TCell>
TCell TBoardEngine<TCell>::ComputerMove() {
    assert(GameState() == TGameState::gsGoesOn && SearchDepth >= 1);
    TCell cell = SearchMove(SearchDepth, true).Cell;
    // If no trial scored above kWorstScore, the search names cell 0, which may be occupied. The
    // position is unchanged after the search, so the candidates can simply be picked again.
    if (!IsLegalCell(cell, true)) {
        Candidates c;
        SelectCandidates(true, c);
        for (int slot = 1; slot <= 5; ++slot) {
            if (c.slot[slot].Score != kWorstScore) {
                cell = c.slot[slot].Cell;
                break;
            }
        }
    }
    PlaceStone(cell, true);
    return cell;
}

// The member definitions are in this source file, so a further cell type needs its own
// instantiation here and its extern declaration in the header.
template class TBoardEngine<std::uint8_t>;
template class TBoardEngine<std::uint16_t>;

}  // namespace Engine
