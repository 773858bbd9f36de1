// What tournament managers ask of the real pbrain-pentix: boards of every size, the exact-five
// rule, rules it refuses, boards where no line can be won, unknown blocks, time limits, MESSAGE
// lines and over-long input. Each transcript is fed to the program whole; where it plays, its
// moves are compared with the engine's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "brain/Protocol.h"
#include "engine/Renju.h"
#include "reference/BoardEngine.h"
#include "support/ChildProcess.h"

namespace {

// The program's whole output for `input` on its standard input; "<hang>" when it has not
// exited within a minute. By default at skill 5, the game's own search.
std::string RunBrain(const std::string& input, std::vector<std::string> args = {"--skill", "5"}) {
    testprocess::ChildProcess brain(PBRAIN_PENTIX_PATH, std::move(args), 60000);
    EXPECT_TRUE(brain.Started());
    EXPECT_TRUE(brain.Send(input));
    const testprocess::ChildProcess::Exit exit = brain.Wait();
    if (!exit.finished) return "<hang>";
    EXPECT_EQ(exit.code, 0) << "signal " << exit.signal;
    return exit.rest;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Xy(int cell, int width) {
    return std::to_string(cell % width) + "," + std::to_string(cell / width);
}

struct Shape {
    int width, height;
    std::string Start() const {
        return width == height
                   ? "START " + std::to_string(width) + "\n"
                   : "RECTSTART " + std::to_string(width) + "," + std::to_string(height) + "\n";
    }
};

// The move "x,y" as a cell, or -1 when the text is no move on the board.
int CellOfMove(const std::string& move, const Shape& s) {
    int x = -1, y = -1;
    char comma = 0, rest = 0;
    std::istringstream in(move);
    if (!(in >> x >> comma >> y) || comma != ',' || (in >> rest)) return -1;
    if (x < 0 || x >= s.width || y < 0 || y >= s.height) return -1;
    return y * s.width + x;
}

// Every line of five holds one cell of each value of (x + 2y) mod 5, in all four directions: the
// brain's stones on 0 and the opponent's on 1 kill every line and leave three cells in five empty.
std::string DeadBoard(const Shape& s) {
    std::string block = "BOARD\n";
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if ((x + 2 * y) % 5 < 2)
                block += std::to_string(x) + "," + std::to_string(y) + "," +
                         ((x + 2 * y) % 5 == 0 ? "1" : "2") + "\n";
    return block + "DONE\n";
}

TEST(TournamentTest, PlaysOnWhenNoLineCanBeWon) {
    // The whole rest of the game on a dead board: every answer is a move on an empty cell, the
    // lowest one (every cell is worth 0), until the opponent fills the last cell.
    for (Shape s : {Shape{16, 16}, Shape{15, 15}, Shape{20, 20}, Shape{7, 19}}) {
        for (int rule : {0, 1}) {
            std::vector<bool> taken(static_cast<std::size_t>(s.width * s.height));
            for (int y = 0; y < s.height; ++y)
                for (int x = 0; x < s.width; ++x)
                    taken[static_cast<std::size_t>(y * s.width + x)] = (x + 2 * y) % 5 < 2;
            std::string input =
                s.Start() + "INFO rule " + std::to_string(rule) + "\n" + DeadBoard(s);
            std::vector<std::string> expected = {"OK"};
            // The brain takes the lowest empty cell, the opponent the highest.
            auto left = [&taken] { return std::count(taken.begin(), taken.end(), false); };
            while (true) {
                const auto lowest = std::find(taken.begin(), taken.end(), false) - taken.begin();
                expected.push_back(Xy(static_cast<int>(lowest), s.width));
                taken[static_cast<std::size_t>(lowest)] = true;
                if (left() == 0) break;
                const auto highest = taken.rend() - std::find(taken.rbegin(), taken.rend(), false);
                input += "TURN " + Xy(static_cast<int>(highest - 1), s.width) + "\n";
                taken[static_cast<std::size_t>(highest - 1)] = true;
                if (left() == 0) {
                    expected.push_back("ERROR that move ends the game");  // no cell is left
                    break;
                }
            }
            EXPECT_EQ(Lines(RunBrain(input)), expected) << s.width << "x" << s.height;
        }
    }
}

TEST(TournamentTest, OverlinesUnderEachRule) {
    // On 15 x 15. Stones of a side on a row, as BOARD lines.
    auto row = [](int who, int y, const std::vector<int>& columns) {
        std::string lines;
        for (int x : columns)
            lines += std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(who) + "\n";
        return lines;
    };
    const std::string others = "1,1,1\n13,13,2\n1,13,1\n13,1,2\n";
    for (int rule : {0, 1}) {
        const std::string start = "START 15\nINFO rule " + std::to_string(rule) + "\n";
        // The brain's own six stands: a win under five or more, nothing under exactly five.
        std::vector<std::string> out =
            Lines(RunBrain(start + "BOARD\n" + row(1, 7, {3, 4, 5, 6, 7, 8}) + others +
                               "2,7,2\n9,3,2\nDONE\n" + "TURN 0,14\n",
                           {"--skill", "2"}));
        ASSERT_EQ(out.size(), 3u);
        if (rule == 0) {
            EXPECT_EQ(out[1], "ERROR the game is over in that position");
        } else {
            EXPECT_GE(CellOfMove(out[1], {15, 15}), 0) << out[1];
        }
        EXPECT_GE(CellOfMove(out[2], {15, 15}), 0) << out[2];

        // The opponent has two places for a six (rows 7 and 11, the gap at column 7) or two
        // for exactly five (closed fours); the brain takes at most one, the opponent the other.
        for (bool six : {true, false}) {
            const std::string board =
                start + "BOARD\n" +
                (six ? row(2, 7, {3, 4, 5, 6, 8}) + row(2, 11, {3, 4, 5, 6, 8})
                     : row(2, 7, {3, 4, 5, 6}) + row(2, 11, {3, 4, 5, 6}) + "2,7,1\n2,11,1\n") +
                others + "DONE\n";
            const std::vector<std::string> first = Lines(RunBrain(board, {"--skill", "2"}));
            ASSERT_EQ(first.size(), 2u);
            const std::string gap = first[1] == "7,7" ? "7,11" : "7,7";
            out = Lines(RunBrain(board + "TURN " + gap + "\nTURN 0,14\n", {"--skill", "2"}));
            ASSERT_EQ(out.size(), 4u);
            if (six && rule == 1) {
                EXPECT_GE(CellOfMove(out[2], {15, 15}), 0) << "six: " << out[2];
            } else {
                EXPECT_EQ(out[2], "ERROR that move ends the game") << six << " " << rule;
            }
            EXPECT_GE(CellOfMove(out[3], {15, 15}), 0) << out[3];
        }
    }
}

// A position as BOARD lines in the order given: (x, y, who), who 1 the brain's, 2 the opponent's.
struct Placed {
    int x, y, who;
};
std::string Block(const std::vector<Placed>& stones) {
    std::string lines = "BOARD\n";
    for (const Placed& p : stones)
        lines +=
            std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.who) + "\n";
    return lines + "DONE\n";
}

// Whether black may play the empty cell of `stones` on a 15 x 15 board, black being `blackWho`.
bool LegalForBlack(const std::vector<Placed>& stones, int blackWho, int cell) {
    std::vector<std::uint8_t> cells(15 * 15, 0);
    for (const Placed& p : stones)
        cells[static_cast<std::size_t>(p.y * 15 + p.x)] = static_cast<std::uint8_t>(p.who);
    if (cells[static_cast<std::size_t>(cell)] != 0) return false;
    return !Renju::IsForbidden({15, 15, cells.data(), static_cast<std::uint8_t>(blackWho)}, cell);
}

TEST(TournamentTest, RenjuBlackNeverTakesTheWinningLookingForbiddenPoint) {
    // The brain is black (its stone opens each block), and each position has one cell that wins
    // or all but wins under five or more, forbidden under renju: the gap of XXXX.X (six), the
    // meeting point of two closed fours, the meeting point of two open threes. White's stones
    // stand far off, but for those that close the fours.
    const std::vector<Placed> corners = {{0, 0, 2}, {14, 0, 2}, {0, 14, 2}, {14, 14, 2}};
    struct Case {
        const char* name;
        std::vector<Placed> stones;
    };
    const Case cases[] = {
        {"overline", {{3, 7, 1}, {4, 7, 1}, {5, 7, 1}, {6, 7, 1}, {8, 7, 1}, {2, 7, 2}}},
        {"double four",
         {{7, 4, 1},
          {7, 5, 1},
          {7, 6, 1},
          {8, 7, 1},
          {9, 7, 1},
          {10, 7, 1},
          {7, 3, 2},
          {11, 7, 2}}},
        {"double three", {{5, 7, 1}, {6, 7, 1}, {7, 5, 1}, {7, 6, 1}}},
    };
    const int point = 7 * 15 + 7;
    for (const Case& c : cases) {
        std::vector<Placed> stones = c.stones;
        stones.insert(stones.end(), corners.begin(), corners.end());
        ASSERT_FALSE(LegalForBlack(stones, 1, point)) << c.name;
        for (int rule : {0, 4}) {
            const std::vector<std::string> out = Lines(
                RunBrain("START 15\nINFO rule " + std::to_string(rule) + "\n" + Block(stones)));
            ASSERT_EQ(out.size(), 2u) << c.name;
            const int move = CellOfMove(out[1], {15, 15});
            if (rule == 0) {
                EXPECT_EQ(move, point) << c.name << " under five or more";
            } else {
                EXPECT_NE(move, point) << c.name;
                EXPECT_TRUE(LegalForBlack(stones, 1, move)) << c.name << ": " << out[1];
            }
        }
    }
}

TEST(TournamentTest, RenjuColoursComeFromTheCountsOfABoardBlock) {
    // The brain's XXXX.X in a row: as white the brain wins with the six at 7,7; as black that
    // gap is an overline and forbidden. After BOARD the brain is to move, so it is black with as
    // many stones as the opponent and white with one fewer, whichever stone the block lists
    // first; only counts that fit neither leave the order to decide.
    const std::vector<Placed> own = {{3, 7, 1}, {4, 7, 1}, {5, 7, 1}, {6, 7, 1}, {8, 7, 1}};
    const std::vector<Placed> five = {{2, 7, 2}, {0, 0, 2}, {14, 0, 2}, {0, 14, 2}, {14, 14, 2}};
    std::vector<Placed> six = five;
    six.push_back({14, 7, 2});
    const std::vector<Placed> three(five.begin(), five.begin() + 3);
    struct Case {
        const char* name;
        const std::vector<Placed>& theirs;
        bool brainFirst;  // the block lists the brain's stones first
        bool brainBlack;
    } const cases[] = {
        {"as many stones, the opponent's listed first", five, false, true},
        {"as many stones, the brain's listed first", five, true, true},
        {"the opponent one more, the brain's listed first", six, true, false},
        {"the brain two more, its own listed first", three, true, true},
        {"the brain two more, the opponent's listed first", three, false, false},
    };
    for (const Case& c : cases) {
        std::vector<Placed> stones = c.brainFirst ? own : c.theirs;
        const std::vector<Placed>& rest = c.brainFirst ? c.theirs : own;
        stones.insert(stones.end(), rest.begin(), rest.end());
        const std::vector<std::string> out =
            Lines(RunBrain("START 15\nINFO rule 4\n" + Block(stones) + "TURN 1,1\n"));
        ASSERT_EQ(out.size(), 3u) << c.name;
        if (c.brainBlack) {
            const int move = CellOfMove(out[1], {15, 15});
            EXPECT_TRUE(move >= 0 && LegalForBlack(stones, 1, move)) << c.name << ": " << out[1];
            EXPECT_NE(CellOfMove(out[2], {15, 15}), -1) << c.name << ": " << out[2];
        } else {
            EXPECT_EQ(out[1], "7,7") << c.name;  // six wins for white: the game is over
            EXPECT_EQ(out[2], "ERROR the game is over") << c.name;
        }
    }
}

TEST(TournamentTest, RenjuBlackWithoutALegalCell) {
    // 6 x 6, the brain black: rows XXX.XX between rows OOOXOO, so that every gap of a black row
    // makes six. With no other cell empty the brain still answers, on a gap, after a MESSAGE
    // saying why, so that the manager judges the foul at once; with two more empty cells (A2
    // and F2, legal for black) it takes one, and when the opponent takes the other the brain
    // answers so again.
    auto board = [](std::vector<std::string> rows) {
        std::vector<Placed> own, theirs;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                if (c == 'X') own.push_back({x, y, 1});
                if (c == 'O') theirs.push_back({x, y, 2});
            }
        own.insert(own.end(), theirs.begin(), theirs.end());
        return Block(own);
    };
    const std::string start = "START 6\nINFO rule 4\n";
    const std::string noMove = "MESSAGE no legal move: every empty cell is forbidden for black";
    auto isGap = [](const std::string& move) {
        return move == "3,0" || move == "3,2" || move == "3,4";
    };
    std::vector<std::string> out = Lines(
        RunBrain(start + board({"XXX.XX", "OOOXOO", "XXX.XX", "OOOXOO", "XXX.XX", "OOOXOO"})));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1], noMove);
    EXPECT_TRUE(isGap(out[2])) << out[2];
    const std::string twoFree = board({"XXX.XX", ".OOXO.", "XXX.XX", "OOOXOO", "XXX.XX", "OOOXOO"});
    out = Lines(RunBrain(start + twoFree));
    ASSERT_EQ(out.size(), 2u);
    ASSERT_TRUE(out[1] == "0,1" || out[1] == "5,1") << out[1];
    const std::string other = out[1] == "0,1" ? "5,1" : "0,1";
    out = Lines(RunBrain(start + twoFree + "TURN " + other + "\n"));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[2], noMove);
    EXPECT_TRUE(isGap(out[3])) << out[3];
}

TEST(TournamentTest, RulesNotPlayedAreRefusedUntilOneIsGiven) {
    const std::string opening = RunBrain("START 15\nBEGIN\n", {"--skill", "2"}).substr(3);
    for (const char* rule : {"2", "3", "8", "5", "-1"}) {
        const std::string out = RunBrain(
            "START 15\nINFO rule " + std::string(rule) +
                "\nBEGIN\nTURN 7,7\nBOARD\n7,7,2\nDONE\nTAKEBACK 7,7\nINFO rule 0\nBEGIN\nEND\n",
            {"--skill", "2"});
        const std::string refusal = "ERROR unsupported rule " + std::string(rule) +
                                    ": only 0 (five or more), 1 (exactly five) and 4 (renju)\n";
        // The refused TURN and BOARD placed nothing: there is no stone to take back, and the
        // board is empty for BEGIN.
        EXPECT_EQ(out,
                  "OK\n" + refusal + refusal + refusal + "ERROR no stone on that cell\n" + opening)
            << rule;
    }
}

TEST(TournamentTest, EveryShapeAsTheEngine) {
    // Whole games on boards a manager uses, the opponent near the last stones: every reply is
    // the engine's own move on that board, on an empty cell.
    std::mt19937 rng(3);
    for (Shape s :
         {Shape{15, 15}, Shape{20, 20}, Shape{7, 19}, Shape{22, 22}, Shape{5, 5}, Shape{16, 16}}) {
        for (int rule : {0, 1}) {
            Engine::TBoardEngine<std::uint16_t> engine(s.width, s.height,
                                                       static_cast<Engine::TWinRule>(rule));
            engine.SearchDepth = 3;
            std::string input = s.Start() + "INFO rule " + std::to_string(rule) + "\nBEGIN\n";
            std::vector<std::string> expected = {"OK"};
            int last = engine.ComputerMove();
            expected.push_back(Xy(last, s.width));
            while (true) {
                int cell = -1;
                for (int tries = 0; tries < 200 && cell < 0; ++tries) {
                    const int x = last % s.width + static_cast<int>(rng() % 5) - 2;
                    const int y = last / s.width + static_cast<int>(rng() % 5) - 2;
                    if (x >= 0 && x < s.width && y >= 0 && y < s.height &&
                        engine.IsEmptyCell(static_cast<std::uint16_t>(y * s.width + x)))
                        cell = y * s.width + x;
                }
                for (int c = 0; c < engine.CellCount() && cell < 0; ++c)
                    if (engine.IsEmptyCell(static_cast<std::uint16_t>(c))) cell = c;
                if (cell < 0) break;
                input += "TURN " + Xy(cell, s.width) + "\n";
                engine.PlaceStone(static_cast<std::uint16_t>(cell), false);
                if (engine.GameState() != Engine::TGameState::gsGoesOn) {
                    // The opponent's five or the end of the board's lines: no engine move to
                    // compare, and the rest of a dead board is shown above.
                    break;
                }
                last = engine.ComputerMove();
                expected.push_back(Xy(last, s.width));
                if (engine.GameState() != Engine::TGameState::gsGoesOn) break;
            }
            const std::vector<std::string> out = Lines(RunBrain(input + "END\n", {"--skill", "3"}));
            ASSERT_GE(out.size(), expected.size()) << s.width << "x" << s.height;
            for (std::size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ(out[i], expected[i])
                    << s.width << "x" << s.height << ", rule " << rule << ", answer " << i;
            EXPECT_GT(expected.size(), 4u);
        }
    }
}

TEST(TournamentTest, UnknownBlocksAreAnsweredOnce) {
    EXPECT_EQ(RunBrain("START 15\nSWAP2BOARD\n7,7\n8,7\n9,9\nDONE\nSWAP2BOARD\nDONE\n"
                       "yxboard\n1,1,1\nDONE\nBEGIN\n"),
              "OK\nUNKNOWN SWAP2BOARD\nUNKNOWN SWAP2BOARD\nUNKNOWN YXBOARD\n" +
                  RunBrain("START 15\nBEGIN\n").substr(3));
}

TEST(TournamentTest, TimeLimits) {
    // An opening where skill 1 and skill 5 disagree, on 20 x 20.
    const std::string position =
        "RECTSTART 20,20\nBOARD\n6,9,2\n7,5,1\n8,6,2\n9,6,1\n9,7,2\n"
        "5,10,1\n5,5,2\nDONE\n";
    auto replyAt = [&](const std::string& info, int skill) {
        return RunBrain(info + position, {"--skill", std::to_string(skill)});
    };
    std::vector<std::string> bySkill;
    for (int skill = 1; skill <= 5; ++skill) bySkill.push_back(replyAt("", skill));
    ASSERT_NE(bySkill[0], bySkill[4]);
    // No time at all: skill 1 at once, whatever the skill.
    EXPECT_EQ(replyAt("INFO timeout_turn 0\n", 5), bySkill[0]);
    EXPECT_EQ(replyAt("INFO timeout_match 180000\nINFO time_left 0\n", 5), bySkill[0]);
    // Some time: the move of one of the skills up to the one asked for.
    for (const char* info : {"INFO timeout_turn 1\n", "INFO timeout_turn 1000\n",
                             "INFO timeout_match 1000\nINFO time_left 1000\n"}) {
        const std::string reply = replyAt(info, 5);
        EXPECT_NE(std::find(bySkill.begin(), bySkill.end(), reply), bySkill.end()) << info;
    }
    // No limit, or a limit of no use: the skill.
    EXPECT_EQ(replyAt("INFO timeout_match 0\nINFO time_left 0\nINFO timeout_turn -5\n", 5),
              bySkill[4]);
}

TEST(TournamentTest, TimeForAMove) {
    const double kNone = std::numeric_limits<double>::infinity();
    struct Case {
        Brain::TimeLimits limits;
        int empty;
        double skill;  // seconds
        double hard;   // seconds; the soft limit is 45 % of it
    };
    const Case cases[] = {
        {{}, 200, kNone, 0.920},                // nothing sent: as under a 1 s turn
        {{0, -1, -1}, 200, kNone, 0},           // at once (skills: depth 1)
        {{1000, -1, -1}, 200, 1.0 / 3, 0.920},  // 30 ms and 5 % under the turn
        {{50, -1, -1}, 200, 0.05 / 3, 0.0175},
        {{-1, 0, 0}, 200, kNone, 0.920},        // timeout_match 0 is no limit
        {{-1, 180000, -1}, 200, kNone, 0.920},  // no time_left yet
        {{-1, 180000, 0}, 200, 0, 0},
        {{-1, 180000, 50}, 200, 0.002, 0},  // 50 ms left: the margin takes it all
        // A share of the time left over the moves to come, or the turn, whichever is shorter.
        {{5000, 180000, 60000}, 200, 5.0 / 3, 59.950 / 40 * 2.5},
        {{5000, 180000, 60000}, 30, 5.0 / 3, 4.720},
        {{-1, 180000, 6000}, 30, 6.0 / 15, 5.950 / 12 * 2.5},
    };
    for (const Case& c : cases) {
        const std::string what =
            "turn " + std::to_string(c.limits.turn) + ", match " + std::to_string(c.limits.match) +
            ", left " + std::to_string(c.limits.left) + ", empty " + std::to_string(c.empty);
        EXPECT_DOUBLE_EQ(Brain::SkillBudget(c.limits, c.empty), c.skill) << what;
        const Brain::MoveBudget b = Brain::TournamentBudget(c.limits, c.empty);
        EXPECT_NEAR(b.hard, c.hard, 1e-9) << what;
        EXPECT_NEAR(b.soft, c.hard * 0.45, 1e-9) << what;
    }
}

TEST(TournamentTest, MessagesOnlyWhenAsked) {
    const std::string input = "START 15\nBEGIN\nTURN 1,13\nINFO timeout_turn 0\nTURN 13,1\n";
    const std::vector<std::string> plain = Lines(RunBrain(input));
    const std::vector<std::string> told = Lines(RunBrain(input, {"--skill", "5", "--messages"}));
    ASSERT_EQ(plain.size(), 4u);
    ASSERT_EQ(told.size(), 7u);
    EXPECT_EQ(told[0], "OK");
    for (std::size_t move = 1; move < plain.size(); ++move) {
        EXPECT_EQ(told[2 * move], plain[move]);
        EXPECT_TRUE(told[2 * move - 1].starts_with(move == 3 ? "MESSAGE depth 1 score "
                                                             : "MESSAGE depth 5 score "))
            << told[2 * move - 1];
    }
    // A dead board is no search.
    const std::string dead =
        RunBrain("START 15\n" + DeadBoard({15, 15}), {"--skill", "5", "--messages"});
    EXPECT_EQ(dead, "OK\nMESSAGE no line can be won: the most valued empty cell, 0\n2,0\n");
}

TEST(TournamentTest, LongLinesAndOddBytes) {
    const std::string megabyte(1 << 20, 'x');
    std::string block = "BOARD\n";
    // Each line a stone marked 3, 60 KB long: the block is short in lines, not in bytes.
    for (int i = 0; i < 200; ++i) block += "0,0," + std::string(60000, '0') + "3\n";
    const std::string out =
        RunBrain("START 16\n" + megabyte + "\nINFO skill " + megabyte + "\n" +  // over the limit
                     "BOARD\n" + megabyte + "\nDONE\n" +  // refused at its DONE
                     block + "DONE\n" +                   // too many bytes
                     std::string("\x01\xff\xfe\x00Q", 5) + std::string(100, 'Z') + " 1,1\n" +
                     "TURN\xff 1,1\nBEGIN\n",
                 {"--skill", "1"});
    EXPECT_EQ(out,
              "OK\nERROR line too long\nERROR line too long\nERROR line too long\n"
              "ERROR too many BOARD lines\nUNKNOWN ????Q" +
                  std::string(27, 'Z') + "\nUNKNOWN TURN?\n7,4\n");
}

}  // namespace
