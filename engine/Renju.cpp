#include "engine/Renju.h"

#include <atomic>
#include <bit>
#include <cassert>

namespace Renju {

namespace {

// Steps to the next cell along a row, a column and the two diagonals of the padded grid.
template <int kStride>
constexpr std::array<int, 4> kSteps = {1, kStride, kStride + 1, kStride - 1};

// Fixed random keys: per grid cell one for a black stone, one for a white stone and one that
// names the cell asked about.
template <std::size_t kCount>
constexpr std::array<std::uint64_t, kCount> RandomKeys(std::uint64_t seed) {
    std::array<std::uint64_t, kCount> keys{};
    for (std::uint64_t& key : keys) {
        std::uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        key = z ^ (z >> 31);
    }
    return keys;
}

constexpr int kGridCells = (kMaxSide + 10) * (kMaxSide + 10);

// Set bits in each 11-bit value.
constexpr std::array<std::uint8_t, 2048> kBits = [] {
    std::array<std::uint8_t, 2048> bits{};
    for (int v = 1; v < 2048; ++v)
        bits[static_cast<std::size_t>(v)] =
            static_cast<std::uint8_t>(bits[static_cast<std::size_t>(v >> 1)] + (v & 1));
    return bits;
}();
constexpr auto kBlackKeys = RandomKeys<kGridCells>(1);
constexpr auto kWhiteKeys = RandomKeys<kGridCells>(2);
constexpr auto kCellKeys = RandomKeys<kGridCells>(3);

}  // namespace

std::uint64_t TRenjuBoard::StoneKey(int at, std::uint8_t stone) {
    static_assert(kStride * kStride == kGridCells);
    return stone == kBlack   ? kBlackKeys[static_cast<std::size_t>(at)]
           : stone == kWhite ? kWhiteKeys[static_cast<std::size_t>(at)]
                             : 0;
}

std::uint64_t TRenjuBoard::CellKey(int at) {
    return kCellKeys[static_cast<std::size_t>(at)];
}

void TRenjuBoard::KeepVerdicts() {
    if (!verdicts_) verdicts_ = std::make_shared<std::array<Verdict, kVerdicts>>();
}

void TRenjuBoard::Keep(std::uint64_t key, TJudgement kind) {
    if (verdicts_) (*verdicts_)[key % kVerdicts] = {key, kind};
}

void TRenjuBoard::Clear() {
    for (int cell = 0; cell < width_ * height_; ++cell) grid_[Index(cell)] = kEmpty;
    hash_ = 0;
    rows_ = {}, columns_ = {}, diagonals_ = {}, antidiagonals_ = {};
    stopRows_ = {}, stopColumns_ = {}, stopDiagonals_ = {}, stopAntidiagonals_ = {};
    for (int at = 0; at < kStride * kStride; ++at)
        if (grid_[static_cast<std::size_t>(at)] == kWall) FlipStop(at);
}

void TRenjuBoard::FlipStop(int at) {
    const int x = at % kStride, y = at / kStride, diagonal = x - y + kStride, anti = x + y;
    stopRows_[static_cast<std::size_t>(y)] ^= 1u << x;
    stopColumns_[static_cast<std::size_t>(x)] ^= 1u << y;
    stopDiagonals_[static_cast<std::size_t>(diagonal)] ^= 1u << x;
    stopAntidiagonals_[static_cast<std::size_t>(anti)] ^= 1u << x;
}

void TRenjuBoard::FlipBlack(int at) {
    const int x = at % kStride, y = at / kStride, diagonal = x - y + kStride, anti = x + y;
    rows_[static_cast<std::size_t>(y)] ^= 1u << x;
    columns_[static_cast<std::size_t>(x)] ^= 1u << y;
    diagonals_[static_cast<std::size_t>(diagonal)] ^= 1u << x;
    antidiagonals_[static_cast<std::size_t>(anti)] ^= 1u << x;
}

TRenjuBoard::TRenjuBoard(TSize size) : width_(size.width), height_(size.height) {
    assert(width_ >= kMinSide && width_ <= kMaxSide && height_ >= kMinSide && height_ <= kMaxSide);
    grid_.fill(kWall);
    Clear();
}

TRenjuBoard::TRenjuBoard(const TBoardView& view)
    : TRenjuBoard(TSize{.width = view.width, .height = view.height}) {
    for (int cell = 0; cell < view.width * view.height; ++cell) {
        const std::uint8_t code = view.cells[cell];
        Set(cell, code == 0 ? kEmpty : code == view.black ? kBlack : kWhite);
    }
}

// The eleven cells of a line centred on `at`, five each way (the walls reach that far).
TRenjuBoard::TLine TRenjuBoard::LineThrough(int at, int step) const {
    TLine line;
    for (int i = 0; i < kLineCells; ++i) line[i] = grid_[at + (i - kCentre) * step];
    return line;
}

namespace {

// The unbroken row of black stones through index i of a line: its first and last index. A row
// that reaches an end of the line may run on beyond it, but the line is long enough for every
// row through its centre of up to six stones.
void RowAt(const std::array<std::uint8_t, 11>& line, int i, int& low, int& high) {
    low = high = i;
    while (low > 0 && line[low - 1] == TRenjuBoard::kBlack) --low;
    while (high < 10 && line[high + 1] == TRenjuBoard::kBlack) ++high;
}

}  // namespace

// How many different fours through the line's black centre there are: 0, 1 or 2. Each is told
// by its four stones, so that a straight four (one four, two ways to a five) counts once and
// two fours in one line (such as X.XXX.X through its middle) count twice.
int TRenjuBoard::Fours(TLine line) {
    unsigned found[2] = {0, 0};
    int count = 0;
    for (int sign : {-1, 1}) {
        for (int k = 1; k <= 4; ++k) {
            const int q = kCentre + sign * k;
            if (line[q] == kBlack) continue;
            if (line[q] != kEmpty) break;  // no five reaches past a white stone or the edge
            line[q] = kBlack;
            int low, high;
            RowAt(line, q, low, high);
            line[q] = kEmpty;
            if (low > kCentre || high < kCentre || high - low + 1 != 5) continue;
            const unsigned stones = ((1u << (high + 1)) - (1u << low)) & ~(1u << q);
            if (count > 0 && found[0] == stones) continue;
            found[count++] = stones;
            if (count == 2) return 2;
        }
    }
    return count;
}

// The offsets from the centre of the empty cells that turn the line into a straight four
// through its black centre: an unbroken row of exactly four whose two ends are empty and each
// complete a five (not an overline). Returns how many there are.
int TRenjuBoard::ThreeCompletions(TLine line, int (&offsets)[6]) {
    int count = 0;
    for (int sign : {-1, 1}) {
        for (int k = 1; k <= 3; ++k) {
            const int q = kCentre + sign * k;
            if (line[q] == kBlack) continue;
            if (line[q] != kEmpty) break;
            line[q] = kBlack;
            int low, high;
            RowAt(line, kCentre, low, high);
            line[q] = kEmpty;
            // The row lies within 2-8, so both ends and the cells past them are on the line.
            if (high - low + 1 == 4 && line[low - 1] == kEmpty && line[high + 1] == kEmpty &&
                line[low - 2] != kBlack && line[high + 2] != kBlack)
                offsets[count++] = sign * k;
        }
    }
    return count;
}

// Only a cell with black stones near it in two directions, or many in one, can be forbidden:
// a three needs two more black stones within three cells, a four three within four, two fours
// in one line four within four, an overline five within five. White stones and the edge end
// the count, since no row passes them.
TRenjuBoard::TLineMasks TRenjuBoard::LineMasks(int at) const {
    const int x = at % kStride, y = at / kStride, diagonal = x - y + kStride, anti = x + y;
    const std::size_t lines[4] = {static_cast<std::size_t>(y), static_cast<std::size_t>(x),
                                  static_cast<std::size_t>(diagonal),
                                  static_cast<std::size_t>(anti)};
    const TBitLines* black[4] = {&rows_, &columns_, &diagonals_, &antidiagonals_};
    const TBitLines* stop[4] = {&stopRows_, &stopColumns_, &stopDiagonals_, &stopAntidiagonals_};
    const int along[4] = {x, y, x, x};
    TLineMasks masks;
    for (int d = 0; d < 4; ++d) {
        masks.stones[d] = ((*black[d])[lines[d]] >> (along[d] - 5)) & 0x7FFu & ~0x20u;
        masks.stops[d] = ((*stop[d])[lines[d]] >> (along[d] - 5)) & 0x7FFu;
    }
    return masks;
}

unsigned TRenjuBoard::BusyDirections(const TLineMasks& masks) {
    // The black stones up to the first white stone or wall on each side.
    int busy = 0;
    unsigned mask = 0;
    for (int d = 0; d < 4; ++d) {
        const std::uint32_t stones = masks.stones[d], stops = masks.stops[d];
        // Cells open on each side: up to the nearest stop, at most five.
        const int right = std::countr_zero((stops >> 6) | 0x20u);
        const std::uint32_t left = stops & 0x1Fu;
        const int leftOpen = left == 0 ? 5 : std::countl_zero(left << 27);
        const std::uint32_t open = (((1u << right) - 1) << 6) | ((0x1Fu << (5 - leftOpen)) & 0x1Fu);
        const int near = kBits[stones & open & 0x3DEu], far = kBits[stones & open];
        if (near >= 2) mask |= 1u << d, ++busy;
        if (near >= 4 || far >= 5) mask |= 0x10;
    }
    return busy >= 2 || (mask & 0x10) != 0 ? mask : 0;
}

namespace {

// What a black stone makes in one direction, by the other ten cells of its line (five each way):
// bits 0-1 its row (kFive, kOverline or 0), bits 2-3 how many fours, bits 4-9 the cells that
// would make a straight four of a three (offsets -1, -2, -3, +1, +2, +3 from the stone).
constexpr std::uint16_t kFive = 1, kOverline = 2;

// The ten cells as a base-3 number, digit i for the i-th cell from the left (the stone's own cell
// left out): 1 black, 2 white or wall. kTernary[m] is the number with a 1 where m has its bits.
constexpr std::array<std::uint16_t, 1024> kTernary = [] {
    std::array<std::uint16_t, 1024> t{};
    for (int m = 0; m < 1024; ++m) {
        int value = 0;
        for (int i = 0, power = 1; i < 10; ++i, power *= 3)
            if ((m >> i) & 1) value += power;
        t[static_cast<std::size_t>(m)] = static_cast<std::uint16_t>(value);
    }
    return t;
}();

// Ten of a line's eleven bits, the centre left out.
inline std::uint32_t Ten(std::uint32_t eleven) {
    return (eleven & 0x1Fu) | ((eleven >> 6) << 5);
}

}  // namespace

namespace {
std::atomic<bool> tablesMade{false};
}  // namespace

bool TRenjuBoard::Prepared() {
    return tablesMade.load(std::memory_order_acquire);
}

const std::array<std::uint16_t, TRenjuBoard::kLinePatterns>& TRenjuBoard::LineVerdicts() {
    static const std::array<std::uint16_t, kLinePatterns> verdicts = [] {
        std::array<std::uint16_t, kLinePatterns> v{};
        for (int index = 0; index < kLinePatterns; ++index) {
            TLine line;
            for (int i = 0, rest = index; i < kLineCells; ++i) {
                if (i == kCentre) {
                    line[static_cast<std::size_t>(i)] = kBlack;
                    continue;
                }
                const int digit = rest % 3;
                rest /= 3;
                line[static_cast<std::size_t>(i)] = digit == 0   ? std::uint8_t{kEmpty}
                                                    : digit == 1 ? std::uint8_t{kBlack}
                                                                 : kWall;
            }
            int low, high;
            RowAt(line, kCentre, low, high);
            const int row = high - low + 1;
            std::uint16_t verdict = row == 5 ? kFive : row > 5 ? kOverline : 0;
            verdict = static_cast<std::uint16_t>(verdict | Fours(line) << 2);
            int offsets[6];
            const int count = ThreeCompletions(line, offsets);
            for (int i = 0; i < count; ++i) {
                const int o = offsets[i];
                verdict =
                    static_cast<std::uint16_t>(verdict | 1u << (4 + (o < 0 ? -o - 1 : o + 2)));
            }
            v[static_cast<std::size_t>(index)] = verdict;
        }
        tablesMade.store(true, std::memory_order_release);
        return v;
    }();
    return verdicts;
}

TRenjuBoard::TJudgement TRenjuBoard::JudgeAt(int at) {
    const std::uint64_t key = (hash_ ^ CellKey(at)) | 1;  // never 0, the mark of no verdict
    if (verdicts_) {
        const Verdict& kept = (*verdicts_)[key % kVerdicts];
        if (kept.key == key) return kept.kind;
    }
    const TLineMasks masks = LineMasks(at);
    const std::uint32_t(&stones)[4] = masks.stones;
    const std::uint32_t(&stops)[4] = masks.stops;
    // Only directions with two more black stones near the cell can hold its threes and fours
    // (and a five needs four of them in one direction).
    if (BusyDirections(masks) == 0) return TJudgement::kLegal;
    const std::array<std::uint16_t, kLinePatterns>& table = LineVerdicts();
    std::uint16_t line[4];
    bool overline = false;
    int fours = 0;
    for (int d = 0; d < 4; ++d) {
        line[d] = table[kTernary[Ten(stones[d])] + 2u * kTernary[Ten(stops[d])]];
        if ((line[d] & 3u) == kFive) {
            Keep(key, TJudgement::kFive);
            return TJudgement::kFive;  // the five wins, whatever else the stone makes
        }
        overline = overline || (line[d] & 3u) == kOverline;
        fours += static_cast<int>((line[d] >> 2) & 3u);
    }
    TJudgement result = TJudgement::kLegal;
    if (overline) {
        result = TJudgement::kOverline;
    } else if (fours >= 2) {
        result = TJudgement::kDoubleFour;
    } else {
        // A direction with a four holds no three; the recursive test only where two directions
        // hold the shape of a three at all.
        unsigned completions[4];
        int shapes = 0;
        for (int d = 0; d < 4; ++d) {
            completions[d] = ((line[d] >> 2) & 3u) != 0 ? 0 : (line[d] >> 4) & 0x3Fu;
            shapes += completions[d] != 0;
        }
        if (shapes >= 2) {
            grid_[at] = kBlack;
            hash_ ^= StoneKey(at, kBlack);
            FlipBlack(at);
            int threes = 0;
            for (int d = 0; d < 4 && shapes >= 2 && threes < 2; ++d) {
                if (completions[d] == 0) continue;
                bool real = false;
                for (int bit = 0; bit < 6 && !real; ++bit) {
                    if ((completions[d] >> bit & 1u) == 0) continue;
                    // The bits of the last direction run against its step (x falls as y rises).
                    const int offset = (bit < 3 ? -(bit + 1) : bit - 2) * (d == 3 ? -1 : 1);
                    // A stone that makes a five there (in any direction) makes no straight
                    // four of the three, and neither does a forbidden one.
                    real = JudgeAt(at + offset * kSteps<kStride>[d]) == TJudgement::kLegal;
                }
                threes += real;
                // A direction without a real three leaves one fewer to find.
                if (!real) --shapes;
            }
            grid_[at] = kEmpty;
            hash_ ^= StoneKey(at, kBlack);
            FlipBlack(at);
            if (threes >= 2) result = TJudgement::kDoubleThree;
        }
    }
    Keep(key, result);
    return result;
}

TForbidden TRenjuBoard::Forbidden(int cell) {
    assert(cell >= 0 && cell < width_ * height_ && At(cell) == kEmpty);
    switch (JudgeAt(Index(cell))) {
        case TJudgement::kOverline:
            return TForbidden::fbOverline;
        case TJudgement::kDoubleFour:
            return TForbidden::fbDoubleFour;
        case TJudgement::kDoubleThree:
            return TForbidden::fbDoubleThree;
        default:
            return TForbidden::fbNone;
    }
}

bool TRenjuBoard::MakesFive(int cell) {
    assert(cell >= 0 && cell < width_ * height_ && At(cell) == kEmpty);
    const int at = Index(cell);
    grid_[at] = kBlack;
    bool five = false;
    for (int step : kSteps<kStride>) {
        int low, high;
        RowAt(LineThrough(at, step), kCentre, low, high);
        five = five || high - low + 1 == 5;
    }
    grid_[at] = kEmpty;
    return five;
}

TForbidden ForbiddenKind(const TBoardView& board, int cell) {
    TRenjuBoard position(board);
    return position.Forbidden(cell);
}

}  // namespace Renju
