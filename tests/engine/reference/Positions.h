#pragma once

// Fixed positions shared by the engine tests and the benchmarks, written as move lists in the
// move-list notation (column letter A-P, row 1-16): an upper-case letter is a computer stone,
// a lower-case letter a person's stone, e.g. "H8 i9".

#include <cstdint>
#include <string_view>
#include <vector>

namespace Positions {

struct Stone {
    std::uint8_t cell;
    bool computer;
};

// Parses a move list; aborts on a malformed token (the lists are fixed test data).
std::vector<Stone> Parse(std::string_view moves);

// Middle-game positions of 20 to 60 stones from engine self-play, the game still going on.
const std::vector<std::string_view>& MiddleGames();

// A position as the stones placed on an empty board, in order.
struct Position {
    std::vector<Stone> stones;
};

// Random positions of four kinds, in turn: sparse play near the centre, games where a stone goes
// next to an earlier one, dense boards with many fours and dead lines, and endgames where few
// live lines are left. With `ended` the game need not go on in them; with `endgamesOnly` all are
// of the last kind. The same count and seed give the same positions. Uses the engine's board.
std::vector<Position> RandomPositions(int count, std::uint32_t seed, bool ended = false,
                                      bool endgamesOnly = false);

// ResetBoard, then the stones in order, on the fast engine and on the reference.
void SetUpEngine(const std::vector<Stone>& stones);
void SetUpReference(const std::vector<Stone>& stones);

}  // namespace Positions
