// The tournament search's solvers on positions built by hand, and its moves through the real
// program: deadlines kept and memory within INFO max_memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/Renju.h"
#include "search/TournamentSearch.h"
#include "support/ChildProcess.h"

namespace {

constexpr int kSide = 15;

// Under AddressSanitizer the process's memory is the sanitizer's, and the search is many times
// slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct Stone {
    int x, y, colour;
};

int Cell(int x, int y) {
    return y * kSide + x;
}

void Lay(Search::TSearch& search, Search::TRule rule, const std::vector<Stone>& stones) {
    search.NewBoard(kSide, kSide, rule);
    for (const Stone& s : stones) search.Place(Cell(s.x, s.y), s.colour);
}

Search::TDeadlines Seconds(double s) {
    const auto end = Search::Clock::now() + std::chrono::duration_cast<Search::Clock::duration>(
                                                std::chrono::duration<double>(s));
    return {end, end};
}

// A closed three of colour 0 on row 2 and a split two on column 5: the four on 5,2 is a
// four-three, its block on 6,2, the open four on 5,3, a block, the five.
const std::vector<Stone> kFoursInFive = {{2, 2, 0}, {3, 2, 0}, {4, 2, 0}, {5, 4, 0},
                                         {5, 5, 0}, {1, 2, 1}, {5, 7, 1}};

// A four-three for colour 0 on 8,5 (row 5 closed by 4,5, column 8 open), and colour 1's closed
// three on column 9 that the block of the four on 9,5 turns into a four.
const std::vector<Stone> kFourThree = {{5, 5, 0}, {6, 5, 0}, {7, 5, 0},  {8, 6, 0},
                                       {8, 7, 0}, {4, 5, 1}, {12, 12, 1}};
std::vector<Stone> Defended() {
    std::vector<Stone> s = kFourThree;
    for (const Stone& t : {Stone{9, 6, 1}, Stone{9, 7, 1}, Stone{9, 8, 1}, Stone{9, 9, 0}})
        s.push_back(t);
    return s;
}

// Open twos on row 7 and column 9 that meet on 9,7: a double three there.
const std::vector<Stone> kDoubleThree = {{7, 7, 0}, {8, 7, 0},   {9, 8, 0},  {9, 9, 0},
                                         {2, 2, 1}, {12, 12, 1}, {2, 12, 1}, {12, 2, 1}};

// Colour 0 closed threes on row 5 and column 8 that meet on 8,5: a double four there.
const std::vector<Stone> kDoubleFour = {{5, 5, 0}, {6, 5, 0}, {7, 5, 0}, {8, 6, 0},
                                        {8, 7, 0}, {8, 8, 0}, {4, 5, 1}, {8, 9, 1}};

// kDoubleThree, and colour 1's closed three on the antidiagonal through 9,7: its four on 8,8 can
// only be stopped on 9,7.
std::vector<Stone> ThroughTheDoubleThree() {
    std::vector<Stone> s = kDoubleThree;
    for (const Stone& t : {Stone{10, 6, 1}, Stone{11, 5, 1}, Stone{12, 4, 1}, Stone{13, 3, 0}})
        s.push_back(t);
    return s;
}

std::vector<Stone> Swapped(std::vector<Stone> stones) {
    for (Stone& s : stones) s.colour = 1 - s.colour;
    return stones;
}

TEST(TournamentSearchTest, ContinuousFours) {
    struct Case {
        const char* name;
        Search::TRule rule;
        std::vector<Stone> stones;
        int attacker;
        int plies;  // 0: no win by fours
        std::vector<int> firsts;
    };
    const Case cases[] = {
        {"four-three after a four", Search::TRule::Freestyle, kFoursInFive, 0, 5, {Cell(5, 2)}},
        {"the same for colour 1",
         Search::TRule::Freestyle,
         Swapped(kFoursInFive),
         1,
         5,
         {Cell(5, 2)}},
        {"none for the other side", Search::TRule::Freestyle, kFoursInFive, 1, 0, {}},
        {"four-three", Search::TRule::ExactFive, kFourThree, 0, 5, {Cell(8, 5)}},
        {"four-three whose block makes a four", Search::TRule::Freestyle, Defended(), 0, 0, {}},
        {"double four", Search::TRule::Freestyle, kDoubleFour, 0, 3, {Cell(8, 5)}},
        {"white's double four", Search::TRule::Renju, Swapped(kDoubleFour), 1, 3, {Cell(8, 5)}},
        {"black's double four is forbidden", Search::TRule::Renju, kDoubleFour, 0, 0, {}},
        {"a four whose block is forbidden",
         Search::TRule::Renju,
         ThroughTheDoubleThree(),
         1,
         3,
         {Cell(8, 8)}},
        {"the same block allowed", Search::TRule::Freestyle, ThroughTheDoubleThree(), 1, 0, {}},
    };
    Search::TSearch search(1 << 20);
    for (const Case& c : cases) {
        Lay(search, c.rule, c.stones);
        int first = -1;
        EXPECT_EQ(search.SolveFours(c.attacker, 1000000, &first), c.plies) << c.name;
        if (c.plies > 0) {
            EXPECT_NE(std::find(c.firsts.begin(), c.firsts.end(), first), c.firsts.end())
                << c.name << ": " << first % kSide << "," << first / kSide;
        }
        // The move played says the same, at once.
        if (c.plies > 0) {
            const Search::TResult r = search.Think(c.attacker, Seconds(2));
            EXPECT_TRUE(r.forced) << c.name;
            EXPECT_EQ(Search::MatePlies(r.score), c.plies) << c.name;
        }
    }
}

TEST(TournamentSearchTest, FoursAndThrees) {
    Search::TSearch search(1 << 20);
    // A double three wins in five plies; black may not play it under renju, white may.
    Lay(search, Search::TRule::Freestyle, kDoubleThree);
    EXPECT_EQ(search.SolveFours(0, 1000000), 0);
    Search::TResult r = search.Think(0, Seconds(2));
    EXPECT_EQ(r.cell, Cell(9, 7));
    EXPECT_EQ(Search::MatePlies(r.score), 5);
    Lay(search, Search::TRule::Renju, Swapped(kDoubleThree));
    r = search.Think(1, Seconds(2));
    EXPECT_EQ(r.cell, Cell(9, 7));
    EXPECT_EQ(Search::MatePlies(r.score), 5);
    Lay(search, Search::TRule::Renju, kDoubleThree);
    EXPECT_FALSE(search.Legal(Cell(9, 7), 0));
    r = search.Think(0, Seconds(0.3));
    EXPECT_NE(r.cell, Cell(9, 7));
}

TEST(TournamentSearchTest, BlackLegalityAsTheDetector) {
    // Random renju middle games: every cell's verdict matches the engine's detector.
    std::mt19937 rng(7);
    Search::TSearch search(1 << 20);
    int forbidden = 0;
    for (int game = 0; game < 60; ++game) {
        search.NewBoard(kSide, kSide, Search::TRule::Renju);
        Renju::TRenjuBoard board(Renju::TSize{kSide, kSide});
        const int stones = 20 + game % 40;
        for (int i = 0; i < stones; ++i) {
            const int x = 3 + static_cast<int>(rng() % 9), y = 3 + static_cast<int>(rng() % 9);
            if (search.StoneAt(Cell(x, y)) >= 0) continue;
            const int colour = static_cast<int>(rng() % 2);
            search.Place(Cell(x, y), colour);
            board.Set(Cell(x, y),
                      colour == 0 ? Renju::TRenjuBoard::kBlack : Renju::TRenjuBoard::kWhite);
        }
        for (int cell = 0; cell < kSide * kSide; ++cell) {
            if (search.StoneAt(cell) >= 0) continue;
            const bool expected = !board.IsForbidden(cell);
            forbidden += !expected;
            ASSERT_EQ(search.Legal(cell, 0), expected) << "game " << game << " cell " << cell;
            ASSERT_TRUE(search.Legal(cell, 1));
        }
    }
    EXPECT_GT(forbidden, 20);
}

// The real program.
struct Brain : testprocess::ChildProcess {
    explicit Brain(std::vector<std::string> args = {})
        : ChildProcess(PBRAIN_PENTIX_PATH, std::move(args), 60000) {}

    long PeakKiB() const {
        std::ifstream status("/proc/" + std::to_string(Pid()) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
        return -1;
    }
};

// A renju middle game on the largest board, where no side has a win by fours at hand.
std::string MiddleGame() {
    std::string s = "RECTSTART 22,22\nINFO rule 4\nBOARD\n";
    const int stones[][2] = {{11, 11}, {12, 12}, {10, 12}, {12, 10}, {10, 10}, {11, 13},
                             {13, 11}, {9, 11},  {11, 9},  {13, 13}, {9, 13},  {14, 12}};
    for (int i = 0; i < 12; ++i)
        s += std::to_string(stones[i][0]) + "," + std::to_string(stones[i][1]) + "," +
             (i % 2 ? "2" : "1") + "\n";
    return s + "DONE\n";
}

TEST(TournamentSearchTest, AnswersWithinTheTurn) {
    // The search stops at its deadline; the margin here is generous, the figures are the
    // benchmark's.
    for (int turn : {100, 400}) {
        Brain brain({"--messages"});
        const std::string game = MiddleGame();
        const std::size_t done = game.rfind("DONE");
        ASSERT_TRUE(
            brain.Send("INFO timeout_turn " + std::to_string(turn) + "\n" + game.substr(0, done)));
        EXPECT_EQ(brain.Receive(), "OK");
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(brain.Send("DONE\n"));
        std::optional<std::string> line;
        int depth = 0;
        while ((line = brain.Receive()) && line->starts_with("MESSAGE depth "))
            depth = std::stoi(line->substr(14));
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(line.has_value());
        EXPECT_NE(line->find(','), std::string::npos) << *line;
        EXPECT_LT(took, std::chrono::milliseconds(2 * turn)) << "turn " << turn;
        if (!kSanitized) {
            EXPECT_GE(depth, 2) << "turn " << turn;
        }
    }
}

TEST(TournamentSearchTest, MemoryWithinMaxMemory) {
    if (kSanitized) GTEST_SKIP() << "the sanitizer's own memory";
    constexpr long kMiB = 1024;  // in KiB
    struct Case {
        std::string info;
        long most;  // KiB
    };
    const Case cases[] = {
        {"", 64 * kMiB + 16 * kMiB},  // the default table
        {"INFO max_memory 20971520\n", 20 * kMiB + 4 * kMiB},
        {"INFO max_memory 10485760\n", 10 * kMiB + 4 * kMiB},
    };
    for (const Case& c : cases) {
        Brain brain;
        ASSERT_TRUE(brain.Send("START 20\nINFO timeout_turn 200\n" + c.info));
        EXPECT_EQ(brain.Receive(), "OK");
        for (const char* turn : {"TURN 10,10", "TURN 11,11", "TURN 9,12"})
            EXPECT_TRUE(brain.Ask(turn).has_value());
        const long peak = brain.PeakKiB();
        EXPECT_GT(peak, 0);
        EXPECT_LE(peak, c.most) << c.info;
    }
}

}  // namespace
