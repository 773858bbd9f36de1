/*
 * Parses move lists, holds the written middle games, generates seeded random positions and replays
 * stones on either engine. Throughout, a cell is one number from 0 to 255, row * 16 + column with
 * both counted from 0. The random generator plays on the fast engine's shared board, because it
 * needs that engine's answers on empty cells and game state. It overwrites what stood there and
 * leaves its last trial behind, so a caller sets up the engine again afterwards; both set-up
 * functions reset first and then place the stones in list order.
 */
#include "reference/Positions.h"

#include <cstdio>
#include <cstdlib>
#include <random>

#include "engine/Engine.h"
#include "reference/EngineReference.h"

namespace Positions {

// Spaces only separate, so "H8i9" reads like "H8 i9". H8 gives (8 - 1) * 16 + 7 = 119 for the
// computer, i9 gives 8 * 16 + 8 = 136 for the person. Repeated cells are not checked.
std::vector<Stone> Parse(std::string_view moves) {
    std::vector<Stone> stones;
    std::size_t i = 0;
    while (i < moves.size()) {
        if (moves[i] == ' ') {
            ++i;
            continue;
        }
        const char letter = moves[i++];
        const bool computer = letter >= 'A' && letter <= 'P';
        const bool human = letter >= 'a' && letter <= 'p';
        int row = 0;
        while (i < moves.size() && moves[i] >= '0' && moves[i] <= '9')
            row = row * 10 + (moves[i++] - '0');
        // A letter without digits leaves row at 0 and fails here, just as row 17 does.
        if ((!computer && !human) || row < 1 || row > 16) {
            std::fprintf(stderr, "bad move list: %.*s\n", static_cast<int>(moves.size()),
                         moves.data());
            std::abort();
        }
        const int column = computer ? letter - 'A' : letter - 'a';
        stones.push_back({static_cast<std::uint8_t>((row - 1) * 16 + column), computer});
    }
    return stones;
}

const std::vector<std::string_view>& MiddleGames() {
    static const std::vector<std::string_view> games = {
        "j5 I5 j6 J4 h6 K6 k5 H8 m3 L4 k4 L5 l3 I6 n1 M2 j7 I7 j9 J8",
        "H5 i6 J5 k6 J6 k5 K7 i5 I4 j3 K3 j8 I8 j4 L6 h6 I7 j7 G7 g6 E6 f7 E8 e7 D7 c8 H8 g8",
        "H5 i5 J6 h6 J4 j5 I6 g4 K5 l6 G5 i7 I4 j3 L5 k4 K7 k8 J8 f5 E6 f7 F8 j9 E7 e8 F6 h4 D6 "
        "g9",
        "h5 G6 h6 H7 i8 G7 i7 G5 g8 H8 i9 I6 i11 I10 h10 J8 j12 G9 g4 K13 j11 G11 k11 L11 j13 "
        "J10 j14 J15 h14 I13 i14 K14 h12 F14 k12 I12 h13 H11 h15 H16",
        "e5 E6 g7 F6 d6 F4 g5 D5 f5 G6 i6 H5 f7 E7 e9 F8 d8 C7 h7 J7 g8 J5 j6 E10 i5 I4 k2 K7 h3 "
        "G9 k6 L6 h10 K3 g4 J1 h9 H8 i10 J11 i9 I7 m7 F10",
        "g5 E5 f6 E7 f4 H6 e4 F8 h4 G4 j2 I3 e9 F3 d6 C6 i5 J6 i6 I7 k5 J5 j7 K8 g9 F9 e8 F7 h7 "
        "F10 f11 G6 g10 H9 h3 G12 i10 E12 c7 J10 h5 H1 f12 F13 d11 E11 e14 L8",
        "H5 h4 G6 f6 G5 f7 F8 f5 F4 h6 I5 g4 K5 j5 H3 g8 E6 i6 H7 k4 I4 j3 L3 i2 L5 l6 J6 k7 J8 "
        "l4 N4 e5 D4 j2 K2 n5 J4 j9 K3 l2 C5 g9 H9 g10 G11 l7 K8 i8 E3 b6 G1 i3",
        "H5 h6 G7 g5 I7 f6 E7 f7 I6 f8 F5 g4 F10 i8 G6 g8 H8 g9 H9 h10 J12 i4 H4 j7 G11 d8 C8 e4 "
        "C4 i13 J5 l5 K6 j6 J10 i9 I12 j13 K13 k4 J3 g12 L4 l12 K10 k12 I14 l9 L11 j11 L6 m12 N12 "
        "m10 N11 m14 L13 m13 M11 o11",
    };
    return games;
}

std::vector<Position> RandomPositions(int count, std::uint32_t seed, bool ended,
                                      bool endgamesOnly) {
    std::mt19937 rng(seed);
    std::vector<Position> positions;
    // With `ended` set this is true without asking the engine, so no stone or endgame is turned
    // down.
    auto goesOn = [ended] { return ended || Engine::GameState() == Engine::TGameState::gsGoesOn; };
    while (static_cast<int>(positions.size()) < count) {
        // The kind follows the number of positions kept, so a rejected endgame is tried again as
        // an endgame.
        const int kind = endgamesOnly ? 3 : static_cast<int>(positions.size()) % 4;
        Position p;
        Engine::ResetBoard();
        if (kind == 3) {
            // The inner draw picks the upper limit first, 12 or 40. Draws below may hit the same
            // cell twice, so this is the most holes there can be.
            const int holes = std::uniform_int_distribution<int>(1, rng() % 2 ? 12 : 40)(rng);
            const int changed = std::uniform_int_distribution<int>(0, 6)(rng);
            std::vector<bool> hole(256, false), flip(256, false);
            for (int i = 0; i < holes; ++i) hole[rng() % 256] = true;
            for (int i = 0; i < changed; ++i) flip[rng() % 256] = true;
            for (int cell = 0; cell < 256; ++cell) {
                if (hole[cell]) continue;
                // The pattern alone has no five; `!=` swaps the side on flipped cells, which can
                // revive a line or complete a five.
                const bool computer = ((cell % 16 + 2 * (cell / 16)) % 4 < 2) != flip[cell];
                Engine::PlaceStone(static_cast<std::uint8_t>(cell), computer);
                p.stones.push_back({static_cast<std::uint8_t>(cell), computer});
            }
            if (goesOn()) positions.push_back(p);
            continue;
        }
        const int stones = kind == 0   ? std::uniform_int_distribution<int>(1, 30)(rng)
                           : kind == 1 ? std::uniform_int_distribution<int>(20, 90)(rng)
                                       : std::uniform_int_distribution<int>(120, 250)(rng);
        bool computer = rng() & 1;
        int attempts = 0;
        // Refused cells count as attempts too, so a crowded board ends with fewer stones instead
        // of looping forever.
        while (static_cast<int>(p.stones.size()) < stones && attempts++ < 4000) {
            int cell;
            if (kind == 0) {
                cell = std::uniform_int_distribution<int>(4, 11)(rng) * 16 +
                       std::uniform_int_distribution<int>(4, 11)(rng);
            } else if (kind == 1 && !p.stones.empty()) {
                const int from = p.stones[rng() % p.stones.size()].cell;
                const int r = from / 16 + static_cast<int>(rng() % 3) - 1;
                const int c = from % 16 + static_cast<int>(rng() % 3) - 1;
                // Checked by row and column, since cell 15 plus one would wrap to the start of the
                // next row.
                if (r < 0 || r > 15 || c < 0 || c > 15) continue;
                cell = r * 16 + c;
            } else {
                cell = static_cast<int>(rng() % 256);
            }
            if (!Engine::IsEmptyCell(static_cast<std::uint8_t>(cell))) continue;
            Engine::PlaceStone(static_cast<std::uint8_t>(cell), computer);
            if (!goesOn()) {
                // Taken back for the same side, which then tries another cell.
                Engine::RemoveStone(static_cast<std::uint8_t>(cell), computer);
                continue;
            }
            p.stones.push_back({static_cast<std::uint8_t>(cell), computer});
            // On dense boards a side moves again about one time in four, which builds runs of its
            // stones.
            if (kind != 2 || rng() % 4 != 0) computer = !computer;
        }
        positions.push_back(p);
    }
    return positions;
}

void SetUpEngine(const std::vector<Stone>& stones) {
    Engine::ResetBoard();
    for (const Stone& s : stones) Engine::PlaceStone(s.cell, s.computer);
}

void SetUpReference(const std::vector<Stone>& stones) {
    Reference::ResetBoard();
    for (const Stone& s : stones) Reference::PlaceStone(s.cell, s.computer);
}

}  // namespace Positions
