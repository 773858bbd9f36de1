#pragma once

// What every part of the engine shares: the codes of cells, sides and game states, a line's
// counters, the weights of the cell evaluation and the search's reply factors.

#include <cstdint>

namespace Engine {

// What a cell holds. The values are those stored in `Board` (and shown to tests and tools).
enum class TCellCode : std::uint8_t { ccEmpty = 0, ccComputer = 1, ccHuman = 2 };

// The side a stone or a move belongs to; also the index of the side's value arrays.
enum class TSide : std::uint8_t { sdComputer = 0, sdHuman = 1 };

// The result of GameState.
enum class TGameState : std::uint8_t {
    gsGoesOn = 0,
    gsComputerFive = 1,
    gsHumanFive = 2,
    gsAllLinesDead = 255
};

// What counts as a win; the values are the protocol's rule numbers.
enum TWinRule : std::uint8_t {
    wrFiveOrMore = 0,   // five or more in a row
    wrExactlyFive = 1,  // exactly five; a row of six or more wins for nobody
    // Renju: black, the side that moved first, wins with exactly five only and may not play its
    // forbidden points (Renju.h); white wins with five or more and may play anywhere.
    wrRenju = 4
};

constexpr TSide SideOf(bool computer) {
    return computer ? TSide::sdComputer : TSide::sdHuman;
}
constexpr TSide OtherSide(TSide side) {
    return side == TSide::sdComputer ? TSide::sdHuman : TSide::sdComputer;
}
constexpr TCellCode StoneOf(TSide side) {
    return side == TSide::sdComputer ? TCellCode::ccComputer : TCellCode::ccHuman;
}

// The computer's skill, its search depth: 1 ("Dumb") to 5 ("Guru"), in the window and the brain.
inline constexpr int kMinSkill = 1;
inline constexpr int kMaxSkill = 5;

inline constexpr int kMinBoardSide = 5;
inline constexpr int kMaxBoardSide = 22;
inline constexpr int kCellLineSlots = 20;  // no cell lies on more than 20 lines

// Lines of five on a board of that size, in the four directions.
constexpr int LineCountOf(int width, int height) {
    return height * (width - 4) + width * (height - 4) + 2 * (width - 4) * (height - 4);
}

// One line: how many of its five cells hold a stone of each side. `Dead` is 1 exactly when
// both counts are non-zero, so that neither side can complete the line any more.
struct TLineState {
    std::uint8_t CompCount;
    std::uint8_t HumanCount;
    std::uint8_t Dead;
    friend bool operator==(const TLineState&, const TLineState&) = default;
};

// The result of one search level: a cell and the score of playing it.
template <typename TCell>
struct TCellScore {
    TCell Cell;
    std::int32_t Score;
    friend bool operator==(const TCellScore&, const TCellScore&) = default;
};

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

// R = ReplyFactor * Score rounded to the nearest integer, exactly, for any 32-bit score and a
// factor of CompReplyFactor or HumanReplyFactor.
std::int32_t DiscountReply(std::int32_t Score, std::int64_t Factor);

// The exact inverse of that rounding: the largest 32-bit answer A with DiscountReply(A, Factor)
// <= Limit, or the lowest 32-bit value when even its discount is above Limit. The search uses it
// to tell a deeper level when its answer can no longer change a trial's outcome.
std::int32_t LargestAnswerDiscountedAtMost(std::int64_t Limit, std::int64_t Factor);

}  // namespace Engine
