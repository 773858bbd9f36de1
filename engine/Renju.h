#pragma once

// Black's forbidden moves under the international renju rules, on boards of 5 to 22 cells a
// side. Terms, for black's stones in one of the four directions:
//   five     an unbroken row of exactly five; black wins with it, and a move that makes one is
//            never forbidden, whatever else it makes;
//   overline an unbroken row of six or more;
//   four     four stones of a row that one more stone turns into a five;
//   straight four  an unbroken row of four that becomes a five in two different ways;
//   three    three stones of a row that one more stone turns into a straight four, where
//            that stone makes no five in any direction and is not itself forbidden (so the
//            test recurses).
// A black move is forbidden when it makes an overline, two or more fours (also two in one
// line) or two or more threes, and no five. White has no forbidden moves.
//
// The detector knows nothing of the engine: it reads plain cell codes.

#include <array>
#include <cstdint>
#include <memory>

namespace Renju {

inline constexpr int kMinSide = 5;
inline constexpr int kMaxSide = 22;

enum class TForbidden : std::uint8_t {
    fbNone,         // black may play here
    fbOverline,     // six or more in a row
    fbDoubleFour,   // two fours or more
    fbDoubleThree,  // two threes or more
};

// A board's sides, named so that they cannot change places unseen.
struct TSize {
    int width;
    int height;
};

// A position as the caller holds it: width * height cell codes, row by row, row 0 first; 0 an
// empty cell, `black` a black stone, any other code a white one.
struct TBoardView {
    int width;
    int height;
    const std::uint8_t* cells;
    std::uint8_t black;
};

// A position of its own for repeated tests: kept up to date stone by stone (a few bit
// operations each), it answers for a cell far from black stones at the cost of a few look-ups.
class TRenjuBoard {
  public:
    enum TStone : std::uint8_t { kEmpty = 0, kBlack = 1, kWhite = 2 };

    // An empty board. Precondition: both sides within kMinSide-kMaxSide.
    explicit TRenjuBoard(TSize size);
    explicit TRenjuBoard(const TBoardView& view);

    int Width() const { return width_; }
    int Height() const { return height_; }
    TStone At(int cell) const { return static_cast<TStone>(grid_[Index(cell)]); }
    void Set(int cell, TStone stone) {
        const int at = Index(cell);
        hash_ ^= StoneKey(at, grid_[at]) ^ StoneKey(at, stone);
        if ((grid_[at] == kBlack) != (stone == kBlack)) FlipBlack(at);
        if ((grid_[at] == kWhite) != (stone == kWhite)) FlipStop(at);
        grid_[at] = stone;
    }

    // Makes the tables that every test reads, which takes a few milliseconds once per process;
    // the first test does it otherwise.
    static void Prepare() { LineVerdicts(); }
    // Whether the tables are made.
    static bool Prepared();

    // Keeps the verdicts of full tests, by position and cell, so that a position met again (in
    // a search, where the same cells are asked about over and over) costs a look-up. Copies
    // share the table: a verdict depends on nothing but the position and the cell. Positions
    // are told apart by 63-bit keys of their stones, so two that share a key (odds of about one
    // in 2^63 for each look-up) are the only way to a wrong verdict.
    void KeepVerdicts();
    // Empties the board.
    void Clear();

    // What a black stone on the empty cell would be. Precondition: the cell is empty. Leaves
    // the position as it found it.
    TForbidden Forbidden(int cell);
    bool IsForbidden(int cell) { return Forbidden(cell) != TForbidden::fbNone; }
    // Whether a black stone on the empty cell makes an unbroken row of exactly five.
    bool MakesFive(int cell);

  private:
    // Rows and columns padded by walls five deep, so that no scan needs a bounds test.
    static constexpr int kPad = 5;
    static constexpr int kStride = kMaxSide + 2 * kPad;
    static constexpr std::uint8_t kWall = 3;

    int Index(int cell) const { return (cell / width_ + kPad) * kStride + cell % width_ + kPad; }
    static constexpr int kLineCells = 11;
    static constexpr int kCentre = 5;
    using TLine = std::array<std::uint8_t, kLineCells>;
    TLine LineThrough(int at, int step) const;
    static int Fours(TLine line);
    static int ThreeCompletions(TLine line, int (&offsets)[6]);
    // What a black stone on the empty `at` makes, a five told apart from the other legal
    // moves: the stone that turns a three into a straight four may make neither a five nor a
    // forbidden shape.
    enum class TJudgement : std::uint8_t { kLegal, kFive, kOverline, kDoubleFour, kDoubleThree };
    TJudgement JudgeAt(int at);
    // The black stones and the stops (white stones, walls) on the eleven cells of each
    // direction's line centred on the empty `at`, as bits 0-10.
    struct TLineMasks {
        std::uint32_t stones[4];
        std::uint32_t stops[4];
    };
    TLineMasks LineMasks(int at) const;
    // Bit d set for each direction with two or more black stones within four cells of the
    // centre before a stop (bit 4 for one that may hold an overline or two fours), or 0 when no
    // forbidden shape can pass through it.
    static unsigned BusyDirections(const TLineMasks& masks);
    // What a black stone makes in one direction, for every pattern of the other ten cells of
    // its line, made at the first call.
    static constexpr int kLinePatterns = 59049;  // 3^10
    static const std::array<std::uint16_t, kLinePatterns>& LineVerdicts();

    static std::uint64_t StoneKey(int at, std::uint8_t stone);
    static std::uint64_t CellKey(int at);
    void Keep(std::uint64_t key, TJudgement kind);
    // Adds or takes away a black stone, or a white stone or wall, in the bit rows.
    void FlipBlack(int at);
    void FlipStop(int at);

    struct Verdict {
        std::uint64_t key;  // position and cell; 0 for none
        TJudgement kind;
    };
    static constexpr int kVerdicts = 1 << 13;

    int width_, height_;
    std::array<std::uint8_t, std::size_t{kStride} * kStride> grid_;
    std::uint64_t hash_ = 0;  // of the stones on the board
    // Black stones as bits along each row, column and diagonal of the grid, by the column (by
    // the row for columns); diagonals are numbered x - y + kStride, antidiagonals x + y.
    using TBitLines = std::array<std::uint32_t, std::size_t{2} * kStride>;
    TBitLines rows_{}, columns_{}, diagonals_{}, antidiagonals_{};
    // The same for white stones and walls, which end every row.
    TBitLines stopRows_{}, stopColumns_{}, stopDiagonals_{}, stopAntidiagonals_{};
    std::shared_ptr<std::array<Verdict, kVerdicts>> verdicts_;
};

// One-off tests over a caller's position. Precondition: the cell is empty.
TForbidden ForbiddenKind(const TBoardView& board, int cell);
inline bool IsForbidden(const TBoardView& board, int cell) {
    return ForbiddenKind(board, cell) != TForbidden::fbNone;
}

}  // namespace Renju
