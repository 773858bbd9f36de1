// The engine against the literal reference: the same position, values, game states and search
// results after any sequence of operations, on many random positions.

#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "reference/EngineReference.h"
#include "reference/Positions.h"

namespace {

using Positions::Position;
using Positions::RandomPositions;

// Both engines keep one position in state shared by the whole program, so each position is loaded
// into both before anything is compared, and the tests below then work on that pair.
void SetUpBoth(const Position& p) {
    Positions::SetUpEngine(p.stones);
    Positions::SetUpReference(p.stones);
}

// Callers pass cells from 0 to 255, as the cast to eight bits would fold 256 onto cell 0.
void PlaceBoth(int cell, bool computer) {
    Engine::PlaceStone(static_cast<std::uint8_t>(cell), computer);
    Reference::PlaceStone(static_cast<std::uint8_t>(cell), computer);
}

// The side must be the one the stone was placed with, because the line counters are kept per side;
// the random games therefore store it with each cell.
void RemoveBoth(int cell, bool computer) {
    Engine::RemoveStone(static_cast<std::uint8_t>(cell), computer);
    Reference::RemoveStone(static_cast<std::uint8_t>(cell), computer);
}

// Board, counters, game state and every empty cell's two values agree.
::testing::AssertionResult SameState() {
    // The raw tables are compared before the values derived from them, so a failure names the
    // earliest difference rather than one of its consequences.
    if (Engine::Board != Reference::Board())
        return ::testing::AssertionFailure() << "Board differs";
    if (Engine::LineTable != Reference::LineTable())
        return ::testing::AssertionFailure() << "LineTable differs";
    if (Engine::CellLines != Reference::CellLines())
        return ::testing::AssertionFailure() << "CellLines differs";
    if (Engine::GameState() != Reference::GameState())
        return ::testing::AssertionFailure()
               << "GameState " << int(Engine::GameState()) << " != " << int(Reference::GameState());
    for (int cell = 0; cell < 256; ++cell) {
        // The boards are already known to be equal here, so the reference's answer about an empty
        // cell holds for both engines.
        if (!Reference::IsEmptyCell(static_cast<std::uint8_t>(cell))) continue;
        for (bool computer : {true, false}) {
            const auto c = static_cast<std::uint16_t>(cell);
            if (Engine::EvaluateCell(c, computer) != Reference::EvaluateCell(c, computer))
                return ::testing::AssertionFailure()
                       << "EvaluateCell(" << cell << ", " << computer << ") "
                       << Engine::EvaluateCell(c, computer)
                       << " != " << Reference::EvaluateCell(c, computer);
        }
    }
    return ::testing::AssertionSuccess();
}

// Counters recounted from the board, line by line.
::testing::AssertionResult CountersMatchBoard() {
    // Entry 0 stays zero because no line has that number, so the comparison at the end also
    // requires the engine's entry 0 to be untouched.
    Engine::TLineTable recount{};
    for (int cell = 0; cell < 256; ++cell) {
        for (std::uint16_t line : Engine::CellLines[cell]) {
            // Lines are numbered from 1 and a zero ends a cell's list. Corner cell 0, for example,
            // lies on three lines only: one along the row, one down the column and one diagonal.
            if (line == 0) break;
            if (Engine::Board[cell] == Engine::TCellCode::ccComputer) ++recount[line].CompCount;
            if (Engine::Board[cell] == Engine::TCellCode::ccHuman) ++recount[line].HumanCount;
        }
    }
    // Dead follows from the present counts alone: 3 and 1 is dead, and after the single stone is
    // taken back 3 and 0 is live again. A flag left set by a take-back would show up here.
    for (auto& s : recount) s.Dead = s.CompCount != 0 && s.HumanCount != 0;
    if (recount != Engine::LineTable) return ::testing::AssertionFailure() << "counters differ";
    return ::testing::AssertionSuccess();
}

TEST(FastVersusReference, ValuesAndStatesOnRandomPositions) {
    for (const Position& p : RandomPositions(300, 1)) {
        SetUpBoth(p);
        ASSERT_TRUE(SameState()) << p.stones.size() << " stones";
    }
}

TEST(FastVersusReference, SearchAtEveryDepth) {
    struct Batch {
        int depth, positions;
    };
    // Depths 4 and 5 cost the reference about 30 and 150 ms a call.
    const Batch batches[] = {{0, 150}, {1, 150}, {2, 90}, {3, 45}, {4, 12}, {5, 3}};
    // Each batch takes the next seed, from 100 for depth 0 to 105 for depth 5, so the depths do
    // not share one set of positions.
    std::uint32_t seed = 100;
    // With two sides per position, depth 4 makes 24 reference calls and depth 5 makes 6, which at
    // the times above is about 0.7 and 0.9 seconds.
    for (const Batch& b : batches) {
        for (const Position& p : RandomPositions(b.positions, seed++)) {
            SetUpBoth(p);
            for (bool computer : {true, false}) {
                const auto depth = static_cast<std::uint8_t>(b.depth);
                const Engine::TMoveScore fast = Engine::SearchMove(depth, computer);
                const Engine::TMoveScore literal = Reference::SearchMove(depth, computer);
                ASSERT_EQ(fast, literal) << "depth " << b.depth << ", computer " << computer << ", "
                                         << p.stones.size() << " stones";
                // There is no new setup between the two sides, so the second search starts from
                // whatever the first left behind; trial stones not taken back would show here.
                ASSERT_TRUE(SameState());
            }
        }
    }
}

TEST(FastVersusReference, SearchInEndgames) {
    // Few live lines and few empty cells: trials that kill the last live lines, levels with
    // fewer than five candidates.
    for (const Position& p : RandomPositions(300, 500, false, true)) {
        SetUpBoth(p);
        for (bool computer : {true, false}) {
            // All eight searches, four depths for each side, run on one setup, so each relies on
            // the one before it having restored the position.
            for (int depth = 1; depth <= 4; ++depth) {
                const auto d = static_cast<std::uint8_t>(depth);
                ASSERT_EQ(Engine::SearchMove(d, computer), Reference::SearchMove(d, computer))
                    << "depth " << depth << ", computer " << computer << ", " << p.stones.size()
                    << " stones";
            }
        }
    }
}

TEST(FastVersusReference, SearchOnFinishedPositions) {
    // Outside the search's use, but the literal result is defined: the first trial ends the
    // game at once (or, on a full board, nothing is tried).
    int finished = 0;
    for (const Position& p : RandomPositions(120, 900, true)) {
        SetUpBoth(p);
        // The comparison adds 0 or 1, and the reference decides, so the engine under test does not
        // vouch for its own positions.
        finished += Reference::GameState() != Engine::TGameState::gsGoesOn;
        for (bool computer : {true, false}) {
            for (int depth = 0; depth <= 2; ++depth) {
                const auto d = static_cast<std::uint8_t>(depth);
                ASSERT_EQ(Engine::SearchMove(d, computer), Reference::SearchMove(d, computer))
                    << "depth " << depth << ", computer " << computer;
            }
        }
    }
    // Not every generated position has to be finished. This bound keeps the test from passing on
    // ordinary positions: at least 31 of the 120 must have ended.
    EXPECT_GT(finished, 30);
}

TEST(FastVersusReference, SearchOnTheMiddleGamesAtSkillFive) {
    for (std::string_view game : Positions::MiddleGames()) {
        SetUpBoth({Positions::Parse(game)});
        // Only the computer's side is searched, which keeps this to one costly depth 5 reference
        // call per game.
        EXPECT_EQ(Engine::SearchMove(5, true), Reference::SearchMove(5, true)) << game;
    }
}

TEST(FastVersusReference, SearchWhereItsShortcutsDecide) {
    // Positions where a search that skips work would go wrong first: levels with several
    // trials that end the game, ties between trials at the edge of a level's window, scores at
    // -25000 and near the top of the range. Each at depths 1-4 for both sides to move.
    struct Case {
        const char* what;
        // Column letter and row number, with A1 as cell 0 and E1 as cell 4. Capitals are the
        // computer's stones, small letters the person's.
        const char* moves;
    };
    // In the first case the computer has three fours: E1 completes the first, E16 the second, and
    // P3 or P8 the third, which makes four winning cells, 4, 244, 47 and 127.
    const Case cases[] = {
        {"slot 1 (P3) and slots 3-5 complete a computer five; the person can block only one",
         "A1 B1 C1 D1 A16 B16 C16 D16 P4 P5 P6 P7 h8 j10 k12"},
        {"only the last slot, cell 4, completes a five", "A1 B1 C1 D1 h8 i8 j8"},
        {"the person's stone at L8 makes two cells of three fours: every computer answer scores "
         "below -25000 and the person's result is 73226",
         "o7 n8 m9 j12 i13 l7 l8 l9 l12 l13 I9 H14 h8 L6 J8"},
        {"every computer trial leaves the person a cell of three fours: (0, -25000)",
         "I4 D9 I9 I13 N8 I8 e4 f4 g4 h4 d5 d6 d7 d8 e5 f6 g7 h8 j13 k13 l13 m13 n9 n10 n11 n12 "
         "m12 l11 k10 j9"},
        {"top trials of different values tie; the earlier slot wins",
         "K15 l15 k14 J13 l13 K13 M12 K12 j12 m11"},
        {"top trials of different values tie at depth 1",
         "A6 a7 B7 d14 M11 l10 D7 D8 d13 C6 k9 C5"},
        {"top trials of different values tie at depth 3", "C1 H3 G3 g6 E13 k7 L8 j8"},
        {"a deeper level's best lands on its window's edge", "G3 m15 G2 h4 I4 h6"},
        {"a deeper level's best lands on its window's edge", "p10 O9 o11 I7 h7 C13"},
        {"a deeper level's best lands on its window's edge", "h14 I14 i15 H16 i16 H15"},
    };
    for (const Case& c : cases) {
        SetUpBoth({Positions::Parse(c.moves)});
        // A mistyped move list could give a finished game, where the first trial ends the search
        // and the shortcut in question is never reached.
        ASSERT_EQ(Reference::GameState(), Engine::TGameState::gsGoesOn) << c.what;
        for (bool computer : {true, false}) {
            for (int depth = 1; depth <= 4; ++depth) {
                const auto d = static_cast<std::uint8_t>(depth);
                ASSERT_EQ(Engine::SearchMove(d, computer), Reference::SearchMove(d, computer))
                    << c.what << ": depth " << depth << ", computer " << computer;
                ASSERT_TRUE(SameState()) << c.what;
            }
        }
    }
}

TEST(FastVersusReference, RandomGamesKeepEverythingInStep) {
    // Whole games: random stones for both sides, computer moves at skill 1 and 2, and take-backs
    // in any order; after every step the engine equals the reference and a recount.
    std::mt19937 rng(7);
    for (int game = 0; game < 30; ++game) {
        Engine::ResetBoard();
        Reference::ResetBoard();
        // Even games play at skill 1, odd games at skill 2.
        Engine::SearchDepth = Reference::SearchDepth = static_cast<std::uint8_t>(1 + game % 2);
        std::vector<Positions::Stone> played;
        for (int step = 0; step < 120 && Engine::GameState() == Engine::TGameState::gsGoesOn;
             ++step) {
            // Of ten values, 0-1 take a stone back, 2-4 let the engine move, 5-6 place a random
            // computer stone and 7-9 a random human one. With nothing to take back, 0-1 fall
            // through to an engine move.
            const unsigned action = rng() % 10;
            if (action < 2 && !played.empty()) {
                // Any stone may go, not just the latest, so the counters must come out right
                // whatever the order of removal.
                const std::size_t i = rng() % played.size();
                RemoveBoth(played[i].cell, played[i].computer);
                played.erase(played.begin() + static_cast<std::ptrdiff_t>(i));
            } else if (action < 5) {
                const std::uint8_t cell = Engine::ComputerMove();
                // ComputerMove also places its stone, so this call is what keeps the reference's
                // board in step, and neither branch line may place the stone again.
                ASSERT_EQ(Reference::ComputerMove(), cell) << "game " << game << " step " << step;
                played.push_back({cell, true});
            } else {
                int cell;
                // The loop ends because a step adds at most one stone: before the last of 120
                // steps at most 119 of the 256 cells are taken.
                do cell = static_cast<int>(rng() % 256);
                while (!Engine::IsEmptyCell(static_cast<std::uint8_t>(cell)));
                const bool computer = action < 7;
                PlaceBoth(cell, computer);
                played.push_back({static_cast<std::uint8_t>(cell), computer});
            }
            ASSERT_TRUE(SameState()) << "game " << game << " step " << step;
            // The recount does not use the reference, so it also catches a counter error that both
            // engines make alike.
            ASSERT_TRUE(CountersMatchBoard()) << "game " << game << " step " << step;
        }
    }
    // SearchDepth outlives the test, so both engines go back to 1 for whatever runs next.
    Engine::SearchDepth = Reference::SearchDepth = 1;
}

}  // namespace
