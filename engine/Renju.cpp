#include "Renju.h"

#include <cassert>

namespace Renju {

namespace {

// Steps to the next cell along a row, a column and the two diagonals of the padded grid.
template <int kStride>
constexpr std::array<int, 4> kSteps = {1, kStride, kStride + 1, kStride - 1};

}  // namespace

TRenjuBoard::TRenjuBoard(int width, int height) : width_(width), height_(height) {
    assert(width >= kMinSide && width <= kMaxSide && height >= kMinSide && height <= kMaxSide);
    grid_.fill(kWall);
    for (int cell = 0; cell < width * height; ++cell) grid_[Index(cell)] = kEmpty;
}

TRenjuBoard::TRenjuBoard(const TBoardView& view) : TRenjuBoard(view.width, view.height) {
    for (int cell = 0; cell < view.width * view.height; ++cell) {
        const std::uint8_t code = view.cells[cell];
        Set(cell, code == 0 ? kEmpty : code == view.black ? kBlack : kWhite);
    }
}

// Black stones in an unbroken row through the black stone at `at`.
int TRenjuBoard::Run(int at, int step) const {
    int n = 1;
    for (int q = at + step; grid_[q] == kBlack; q += step) ++n;
    for (int q = at - step; grid_[q] == kBlack; q -= step) ++n;
    return n;
}

// How many different fours through the black stone at `at` lie in this direction: 0, 1 or 2.
// Each is told by its four stones, so that a straight four (one four, two ways to a five) counts
// once and two fours in one line (such as X.XXX.X through its middle) count twice.
int TRenjuBoard::FoursThrough(int at, int step) {
    unsigned found[2] = {0, 0};
    int count = 0;
    for (int sign : {-1, 1}) {
        for (int k = 1; k <= 4; ++k) {
            const int q = at + sign * k * step;
            if (grid_[q] == kBlack) continue;
            if (grid_[q] != kEmpty) break;  // no five reaches past a white stone or the edge
            grid_[q] = kBlack;
            int low = 0, high = 0;  // the row through q, as offsets from `at`
            for (int p = q - step; grid_[p] == kBlack; p -= step) --low;
            for (int p = q + step; grid_[p] == kBlack; p += step) ++high;
            grid_[q] = kEmpty;
            const int offset = sign * k;
            low += offset, high += offset;
            if (low > 0 || high < 0 || high - low + 1 != 5) continue;
            unsigned stones = 0;
            for (int o = low; o <= high; ++o)
                if (o != offset) stones |= 1u << (o + 4);
            if (count > 0 && found[0] == stones) continue;
            found[count++] = stones;
            if (count == 2) return 2;
        }
    }
    return count;
}

// Whether the black stones at `at` and on both sides of it form an unbroken row of exactly four
// whose two ends are empty and each completes a five (not an overline).
bool TRenjuBoard::StraightFourThrough(int at, int step) const {
    int low = at, high = at;
    while (grid_[low - step] == kBlack) low -= step;
    while (grid_[high + step] == kBlack) high += step;
    if ((high - low) / step + 1 != 4) return false;
    return grid_[low - step] == kEmpty && grid_[high + step] == kEmpty &&
           grid_[low - 2 * step] != kBlack && grid_[high + 2 * step] != kBlack;
}

// Whether the black stone at `at` makes a three in this direction: a stone on an empty cell
// nearby turns the row into a straight four through `at`, and (when `real`) that stone is not
// forbidden itself.
bool TRenjuBoard::ThreeThrough(int at, int step, bool real) {
    for (int sign : {-1, 1}) {
        for (int k = 1; k <= 3; ++k) {
            const int q = at + sign * k * step;
            if (grid_[q] == kBlack) continue;
            if (grid_[q] != kEmpty) break;
            grid_[q] = kBlack;
            const bool straight = StraightFourThrough(at, step);
            grid_[q] = kEmpty;
            if (straight && (!real || ForbiddenAt(q) == TForbidden::fbNone)) return true;
        }
    }
    return false;
}

// Only a cell with black stones near it in two directions, or many in one, can be forbidden:
// a three needs two more black stones within three cells, a four three within four, two fours
// in one line four within four, an overline five within five. White stones and the edge end
// the count, since no row passes them.
unsigned TRenjuBoard::BusyDirections(int at) const {
    int busy = 0;
    unsigned mask = 0;
    for (int d = 0; d < 4; ++d) {
        const int step = kSteps<kStride>[d];
        int near = 0, far = 0;
        for (int sign : {-1, 1}) {
            for (int k = 1; k <= 5; ++k) {
                const std::uint8_t code = grid_[at + sign * k * step];
                if (code == kBlack) {
                    near += k <= 4;
                    ++far;
                } else if (code != kEmpty) {
                    break;
                }
            }
        }
        if (near >= 2) mask |= 1u << d, ++busy;
        if (near >= 4 || far >= 5) mask |= 0x10;
    }
    return busy >= 2 || (mask & 0x10) != 0 ? mask : 0;
}

TForbidden TRenjuBoard::ForbiddenAt(int at) {
    // Only directions with two more black stones near the cell can hold its threes and fours.
    const unsigned busy = BusyDirections(at);
    if (busy == 0) return TForbidden::fbNone;
    grid_[at] = kBlack;
    TForbidden result = TForbidden::fbNone;
    bool overline = false;
    for (int step : kSteps<kStride>) {
        const int run = Run(at, step);
        if (run == 5) {
            grid_[at] = kEmpty;
            return TForbidden::fbNone;  // the five wins, whatever else the stone makes
        }
        overline = overline || run > 5;
    }
    int fours = 0;
    bool maybeThree[4] = {};
    int threes = 0;
    if (overline) {
        result = TForbidden::fbOverline;
    } else {
        for (int d = 0; d < 4; ++d) {
            if ((busy & (1u << d)) == 0) continue;
            const int n = FoursThrough(at, kSteps<kStride>[d]);
            fours += n;
            maybeThree[d] = n == 0;
        }
        if (fours >= 2) {
            result = TForbidden::fbDoubleFour;
        } else {
            // The recursive test only where two directions hold the shape of a three at all.
            int shapes = 0;
            for (int d = 0; d < 4; ++d) {
                maybeThree[d] = maybeThree[d] && ThreeThrough(at, kSteps<kStride>[d], false);
                shapes += maybeThree[d];
            }
            for (int d = 0; d < 4 && shapes >= 2 && threes < 2; ++d)
                if (maybeThree[d] && ThreeThrough(at, kSteps<kStride>[d], true)) ++threes;
            if (threes >= 2) result = TForbidden::fbDoubleThree;
        }
    }
    grid_[at] = kEmpty;
    return result;
}

TForbidden TRenjuBoard::Forbidden(int cell) {
    assert(cell >= 0 && cell < width_ * height_ && At(cell) == kEmpty);
    return ForbiddenAt(Index(cell));
}

bool TRenjuBoard::MakesFive(int cell) {
    assert(cell >= 0 && cell < width_ * height_ && At(cell) == kEmpty);
    const int at = Index(cell);
    grid_[at] = kBlack;
    bool five = false;
    for (int step : kSteps<kStride>) five = five || Run(at, step) == 5;
    grid_[at] = kEmpty;
    return five;
}

TForbidden ForbiddenKind(const TBoardView& board, int cell) {
    TRenjuBoard position(board);
    return position.Forbidden(cell);
}

}  // namespace Renju
