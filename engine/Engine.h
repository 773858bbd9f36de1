#pragma once

// The game engine: the position of the one game in progress, the table of every run of five
// cells ("line") with its stone counters, the scoring of empty cells and the computer's move
// search. Module state and free functions, used from one thread; no operation allocates.
//
// Cells are numbered 0-255, cell = row * 16 + column, row 0 at the top, column 0 at the left.
// `Computer` arguments are true for the computer's side and false for the person's.

#include <array>
#include <cstdint>

namespace Engine {

// Codes held in `Board`.
inline constexpr std::uint8_t kEmptyCell = 0;
inline constexpr std::uint8_t kComputerStone = 1;
inline constexpr std::uint8_t kHumanStone = 2;

// Codes returned by `GameState`.
inline constexpr std::uint8_t kGameGoesOn = 0;
inline constexpr std::uint8_t kComputerFive = 1;
inline constexpr std::uint8_t kHumanFive = 2;
inline constexpr std::uint8_t kAllLinesDead = 255;

inline constexpr int kCellCount = 256;
inline constexpr int kLineCount = 672;     // lines are numbered 1-672
inline constexpr int kCellLineSlots = 20;  // no cell lies on more than 20 lines

// One line: how many of its five cells hold a stone of each side. `Dead` is 1 exactly when
// both counts are non-zero, so that neither side can complete the line any more.
struct TLineState {
    std::uint8_t CompCount;
    std::uint8_t HumanCount;
    std::uint8_t Dead;
    friend bool operator==(const TLineState&, const TLineState&) = default;
};

using TBoard = std::array<std::uint8_t, kCellCount>;
// Indexed by line number; entry 0 is no line and stays all zero.
using TLineTable = std::array<TLineState, kLineCount + 1>;
// Per cell the numbers of the lines through it, ascending from the first slot without gaps,
// the remaining slots 0. Slot n (1-20) is element n - 1.
using TCellLines = std::array<std::array<std::uint16_t, kCellLineSlots>, kCellCount>;

// Read-only views of the module's arrays; only the operations below change them.
extern const TBoard& Board;
extern const TLineTable& LineTable;
extern const TCellLines& CellLines;

// The nine weights of a line through an evaluated cell, by the difference d between the
// evaluated side's stones and the other side's stones in it (dead lines add nothing).
inline constexpr std::uint16_t WeightOwn4 = 15000;  // d = +4
inline constexpr std::uint16_t WeightOwn3 = 2500;   // d = +3, doubles after each use in a call
inline constexpr std::uint16_t WeightOwn2 = 80;     // d = +2, doubles after each use in a call
inline constexpr std::uint16_t WeightOwn1 = 40;     // d = +1
inline constexpr std::uint16_t WeightEmpty = 4;     // d = 0
inline constexpr std::uint16_t WeightOpp4 = 3000;   // d = -4
inline constexpr std::uint16_t WeightOpp3 = 400;    // d = -3, triples after each use in a call
inline constexpr std::uint16_t WeightOpp2 = 100;    // d = -2
inline constexpr std::uint16_t WeightOpp1 = 4;      // d = -1

// The share of the other side's best answer that a move's score loses, as numerators over
// 2^40: 0.79 and 0.71 rounded to 40 significant bits. These exact values are part of the
// search's results (0.79 * 50 would round to 40, this factor gives 39).
inline constexpr std::int64_t CompReplyFactor = 868614185943;   // the computer is to move
inline constexpr std::int64_t HumanReplyFactor = 780653255721;  // the person is to move

// Lowest score a search level reports.
inline constexpr std::int32_t kWorstScore = -25000;

// The result of one search level: a cell and the score of playing it.
struct TMoveScore {
    std::uint8_t Cell;
    std::int32_t Score;
    friend bool operator==(const TMoveScore&, const TMoveScore&) = default;
};

// Depth of the top search level, 1 (weakest) to 5. Callers keep it in that range.
extern std::uint8_t SearchDepth;

// Empties the board and rebuilds the line table. Must run before any other operation.
void ResetBoard();

// Appends `Line` to the list of `Cell`. Used by ResetBoard. A full list is an internal
// consistency error: it writes one line to standard output and ends the process with
// exit code 1.
void AddCellLine(std::uint16_t Cell, std::uint16_t Line);

// Puts a stone of the side on `Cell` and updates every line through it. Precondition: the
// cell is empty.
void PlaceStone(std::uint8_t Cell, bool Computer);

// Takes the stone of the side off `Cell` and updates every line through it. Precondition: the
// cell holds a stone of exactly that side.
void RemoveStone(std::uint8_t Cell, bool Computer);

bool IsEmptyCell(std::uint8_t Cell);

// kGameGoesOn, kComputerFive, kHumanFive (the lowest-numbered five decides) or kAllLinesDead
// when no line can be completed any more, even with empty cells left.
std::uint8_t GameState();

// Heuristic value, modulo 65536, of a stone of the side on the empty `Cell`: one weight per live
// line through the cell, with the growth of WeightOwn3, WeightOwn2 and WeightOpp3 restarting
// at every call.
std::uint16_t EvaluateCell(std::uint16_t Cell, bool Computer);

// R = ReplyFactor * Score rounded to the nearest integer, exactly, for any 32-bit score and a
// factor of CompReplyFactor or HumanReplyFactor.
std::int32_t DiscountReply(std::int32_t Score, std::int64_t Factor);

// The exact inverse of that rounding: the largest 32-bit answer A with DiscountReply(A, Factor)
// <= Limit, or the lowest 32-bit value when even its discount is above Limit. The search uses it
// to tell a deeper level when its answer can no longer change a trial's outcome.
std::int32_t LargestAnswerDiscountedAtMost(std::int64_t Limit, std::int64_t Factor);

// One level of the look-ahead for the side to move: tries the side's three best cells and the
// other side's two best, each scored by its value minus the discounted best answer `Depth`
// levels deeper; a trial that ends the game is taken at once with its own value. Leaves
// `Board` and `LineTable` as it found them. Returns (0, -25000) when SearchDepth is 0.
TMoveScore SearchMove(std::uint8_t Depth, bool Computer);

// Searches at SearchDepth, places the computer's stone and returns its cell. Should the search
// name an occupied cell (cell 0 when no trial beats -25000), the first trial's cell in slot
// order is played instead. Preconditions: GameState() is kGameGoesOn and SearchDepth >= 1.
std::uint8_t ComputerMove();

}  // namespace Engine
